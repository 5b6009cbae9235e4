// Flash profiles: the drive names its flash chip, the matching profile from the edition's table
// is written into the drive's download memory, and after the image download it is checked.
#include <algorithm>
#include <optional>

#include "app/BufferProtocol.h"
#include "app/Main.h"
#include "app/Texts.h"

namespace fwpak::app {

namespace {

const std::string kReadFlashIdFailure = "Read Flash ID> ";
const std::string kWriteProfileFailure = "Write Profile> ";
const std::string kReadProfileFailure = "Read Profile> ";
const char* const kComparedProfileError = "Compared profile error!";

constexpr std::size_t kEntrySize = 6;
constexpr uint32_t kCriticalHeaderSize = 4;  // identity, code length
constexpr uint32_t kProfileHeaderSize = 6;   // identity, variant, code length
// The block written when no entry names the chip: the short header alone, with length 0.
constexpr std::array<uint8_t, 4> kEmptyBlock{0xFF, 0xFF, 0x00, 0x00};
// Follows a code block of odd length, so the block's code part has even length.
constexpr uint8_t kFillByte = 0x00;

// Entries 2 and 7 use the code of the entry after them, so their length is not counted.
bool SharesNextEntrysCode(std::size_t entry) {
    return entry == 2 || entry == 7;
}

uint32_t CodeLength(std::span<const uint8_t> entry) {
    return (uint32_t{entry[2]} << 8) | entry[3];
}

}  // namespace

const profiles::ProfileTable& TFlashForm::ProfileTable() const {
    static const profiles::ProfileTable kNoProfiles{};
    return services_.edition.profileTable != nullptr ? *services_.edition.profileTable
                                                     : kNoProfiles;
}

// Stand-in code is the right shape but not the controllers' code: only the simulated drive may
// receive it.
bool TFlashForm::MaySendProfileCode() {
#ifdef FWPAK_TEST_ONLY_STAND_IN_CODE_TO_ANY_DRIVE
    // Only in the real-kernel test's own fwpak-cli (tests/qemu), never installed: its drives
    // are simulated drives behind a real kernel, which take the stand-in code as --sim's do.
    return true;
#endif
    if (!ProfileTable().standIn || services_.transport.Simulated()) return true;
    ShowMessage(StandInProfileRefusal);
    return false;
}

// A front-end that asked for a second yes may refuse the empty profile: the run ends before the
// profile write, so nothing that changes the drive is sent, and the flash counts as declined.
bool TFlashForm::EmptyProfileAgreed(const std::array<uint8_t, 4>& flashId) {
    if (!emptyProfileQuestion_ || emptyProfileQuestion_(flashId)) return true;
    lastFlash_ = FlashResult::Declined;
    return false;
}

bool TFlashForm::SetupFlashProfile(std::span<uint8_t> buffer) {
    Cdb = {protocol::kVendor, protocol::kReadFlashId, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!SendCommandBlock(kReadFlashIdFailure, drive::kDirectionIn, protocol::kFlashIdLength)) {
        return false;
    }
    std::array<uint8_t, 4> identity{};
    std::copy_n(IoBuffer.begin(), identity.size(), identity.begin());

    const profiles::ProfileTable& table = ProfileTable();
    std::optional<std::span<const uint8_t>> matched;
    uint32_t running = 0;
    for (std::size_t i = 0; i < table.EntryCount(); ++i) {
        const auto entry = table.directory.subspan(i * kEntrySize, kEntrySize);
        const bool sameChip = identity[0] == entry[0] && identity[1] == entry[1];
        const bool sameVariant = identity[2] == entry[4] && identity[3] == entry[5];
        if (sameChip && (CriticalMethod || (ProfileMethod && sameVariant))) {
            VerifyProfile = 1;
            matched = entry;
            break;
        }
        if (!SharesNextEntrysCode(i)) running += CodeLength(entry);
    }
    ProfileCodeOffset = running;

    if (matched) {
        const auto entry = *matched;
        const uint32_t codeLength = CodeLength(entry);
        const uint32_t header = CriticalMethod ? kCriticalHeaderSize : kProfileHeaderSize;
        const uint32_t blockSize = header + codeLength + (codeLength & 1);
        if (ProfileCodeOffset > table.codeArea.size() ||
            table.codeArea.size() - ProfileCodeOffset < codeLength) {
            ShowMessage(kWriteProfileFailure + "the profile table is damaged.");
            return false;
        }
        if (blockSize > buffer.size()) {
            return RefuseTransfer(kWriteProfileFailure, blockSize, buffer.size(),
                                  "the profile buffer");
        }
        buffer[0] = entry[0];
        buffer[1] = entry[1];
        if (header == kProfileHeaderSize) {
            buffer[2] = entry[4];
            buffer[3] = entry[5];
        }
        buffer[header - 2] = entry[2];
        buffer[header - 1] = entry[3];
        const auto code = table.codeArea.subspan(ProfileCodeOffset, codeLength);
        std::copy(code.begin(), code.end(), buffer.begin() + header);
        if (codeLength & 1) buffer[header + codeLength] = kFillByte;
        ProfileHeaderSize = header;
        profileCodeLength_ = codeLength;
        ProfileSize = blockSize;
        if (!MaySendProfileCode()) return false;
    } else {
        if (!EmptyProfileAgreed(identity)) return false;
        if (kEmptyBlock.size() > buffer.size()) {
            return RefuseTransfer(kWriteProfileFailure, kEmptyBlock.size(), buffer.size(),
                                  "the profile buffer");
        }
        std::copy(kEmptyBlock.begin(), kEmptyBlock.end(), buffer.begin());
        profileCodeLength_ = 0;
        ProfileSize = kEmptyBlock.size();
    }

    if (ProfileSize > TransferRoom()) {
        return RefuseTransfer(kWriteProfileFailure, ProfileSize, TransferRoom(), "the data buffer");
    }
    std::copy_n(buffer.begin(), ProfileSize, IoBuffer.begin());
    Cdb = protocol::BufferBlock(protocol::kWriteBuffer, protocol::kWriteMode,
                                CriticalMethod ? protocol::kCriticalProfileOffset : 0, ProfileSize,
                                protocol::kControlProfile);
    return SendCommandBlock(kWriteProfileFailure, drive::kDirectionOut, ProfileSize);
}

// Under ProfileMethod the kept copy's code is compared with the table; otherwise the drive reads
// the whole block back, header included.
bool TFlashForm::ReadVerifyProfile(std::span<const uint8_t> profile) {
    if (profile.size() < ProfileSize) return false;

    if (ProfileMethod) {
        const auto codeArea = ProfileTable().codeArea;
        const uint32_t length = profileCodeLength_;
        if (ProfileCodeOffset > codeArea.size() || codeArea.size() - ProfileCodeOffset < length ||
            ProfileHeaderSize + length > profile.size()) {
            return false;
        }
        return std::equal(codeArea.begin() + ProfileCodeOffset,
                          codeArea.begin() + ProfileCodeOffset + length,
                          profile.begin() + ProfileHeaderSize);
    }

    Cdb = protocol::BufferBlock(protocol::kReadBuffer, protocol::kReadMode,
                                protocol::kCriticalProfileOffset, ProfileSize,
                                protocol::kControlData);
    if (!SendCommandBlock(kReadProfileFailure, drive::kDirectionIn, ProfileSize)) return false;
    if (!std::equal(IoBuffer.begin(), IoBuffer.begin() + ProfileSize, profile.begin())) {
        ShowMessage(kComparedProfileError);
        return false;
    }
    return true;
}

}  // namespace fwpak::app
