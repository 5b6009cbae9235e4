#include "cli/DriveErrorNote.h"

#include "drive/SenseDecoding.h"

namespace fwpak::cli {

std::string DriveErrorNote(const std::string& message, const drive::Transport& transport) {
    const auto numbers = drive::ParseDriveErrorMessage(message);
    if (!numbers) return {};
    // The ASPI transport's status byte is its request's status, not the drive's.
    const drive::StatusKind kind =
        transport.PassThrough() ? drive::StatusKind::Scsi : drive::StatusKind::AspiRequest;
    const std::string errorText =
        numbers->errorCode != 0 ? transport.ErrorText(numbers->errorCode) : std::string();
    return drive::DescribeDriveError(*numbers, kind, errorText);
}

}  // namespace fwpak::cli
