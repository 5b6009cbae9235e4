/*
 * Turns a --device path the transport finds no drive for into a refusal the user can act on. The
 * scan alone decides whether the device is accepted; the file system is asked afterwards, only to
 * explain the refusal.
 */
#include "cli/DeviceCheck.h"

#include <filesystem>
#include <system_error>

#include "cli/ExitCode.h"

namespace fwpak::cli {

namespace {

namespace fs = std::filesystem;

// What a path that is not a drive is instead, as the user would name it.
std::string WhatItIs(const fs::file_status& status) {
    switch (status.type()) {
        case fs::file_type::directory:
            return "a directory";
        case fs::file_type::regular:
            return "a regular file";
        case fs::file_type::block:
            return "a block device that is not one of this machine's CD/DVD drives";
        case fs::file_type::character:
            return "a character device that is not one of this machine's CD/DVD drives";
        default:
            break;
    }
    return "not one of this machine's CD/DVD drives";
}

}  // namespace

std::optional<DeviceRefusal> CheckNamedDevice(const std::string& device,
                                              drive::Transport& transport) {
    if (!transport.Scan().empty()) return std::nullopt;
    std::error_code error;
    const fs::file_status status = fs::status(device, error);
    // A status that could not be read, for example for lack of rights on a parent directory, also
    // fails `exists`; the message then carries that error's text.
    if (!fs::exists(status)) {
        std::string message =
            device + ": " +
            (error ? error.message()
                   : std::make_error_code(std::errc::no_such_file_or_directory).message());
        // rfind from position 0 matches only a prefix: "sim:D" gets the hint, "/dev/sim:D" does
        // not.
        if (device.rfind("sim:", 0) == 0) {
            message += " (a drive of a simulated machine is flashed with --sim MACHINE.json)";
        }
        return DeviceRefusal{message, kExitBadInput};
    }
    return DeviceRefusal{device + ": not an optical drive: " + WhatItIs(status), kExitBadInput};
}

}  // namespace fwpak::cli
