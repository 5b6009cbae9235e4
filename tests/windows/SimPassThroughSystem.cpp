#include "tests/windows/SimPassThroughSystem.h"

#include <algorithm>

#include "tests/windows/BlockLayout.h"

namespace fwpak::test {

using drive::windows::SystemControl;
using drive::windows::SystemHandle;
using drive::windows::SystemOpen;

namespace {
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kDriveFixed = 3;
}  // namespace

SystemOpen SimPassThroughSystem::OpenDevice(const std::string& path, uint32_t access,
                                            uint32_t shareMode) {
    opened.push_back({path, access, shareMode});
    // "\\.\X:"
    if (path.size() != 6 || path.compare(0, 4, "\\\\.\\") != 0 || path[5] != ':') {
        return {drive::windows::kNoDevice, kErrorFileNotFound};
    }
    const auto index = static_cast<std::size_t>(path[4] - 'D');
    if (path[4] < 'D' || index >= machine_.DriveCount()) {
        return {drive::windows::kNoDevice, kErrorFileNotFound};
    }
    const uint32_t openError = machine_.Drive(index).Config().openError;
    if (openError != 0) return {drive::windows::kNoDevice, openError};
    const SystemHandle handle = next_++;
    open_[handle] = index;
    return {handle, 0};
}

SystemControl SimPassThroughSystem::Control(SystemHandle handle, uint32_t code,
                                            std::span<uint8_t> block) {
    codes.push_back(code);
    blocks.emplace_back(block.begin(), block.end());
    const auto found = open_.find(handle);
    if (found == open_.end() || block.size() != kBlock.blockSize) {
        return {false, kErrorInvalidHandle};
    }

    drive::ScsiCommand command;
    std::copy_n(block.begin() + static_cast<long>(kBlock.cdb), 12, command.cdb.begin());
    command.direction =
        block[kDataInAt] == 1 ? drive::DataDirection::In : drive::DataDirection::Out;
    command.data = std::span<uint8_t>(ReadAt<uint8_t*>(block, kBlock.dataBuffer),
                                      ReadAt<uint32_t>(block, kTransferLengthAt));
    command.timeoutSeconds = static_cast<uint16_t>(ReadAt<uint32_t>(block, kTimeOutAt));
    const drive::CommandOutcome outcome = machine_.Drive(found->second).Execute(command);
    if (!outcome.delivered) return {false, outcome.errorCode};

    const auto sense = ReadAt<uint32_t>(block, kBlock.senseInfoOffset);
    if (outcome.senseKeyByte != 0 || outcome.asc != 0 || outcome.ascq != 0) {
        block[kScsiStatusAt] = drive::kStatusCheckCondition;
        block[sense] = 0x70;
        block[sense + 2] = outcome.senseKeyByte;
        block[sense + 12] = outcome.asc;
        block[sense + 13] = outcome.ascq;
    }
    return {true, 0};
}

void SimPassThroughSystem::CloseDevice(SystemHandle handle) {
    closed.push_back(handle);
    open_.erase(handle);
}

std::string SimPassThroughSystem::LogicalDriveStrings() {
    std::string list;
    for (const auto& root : otherRoots) list += root + '\0';
    for (std::size_t i = 0; i < machine_.DriveCount(); ++i) {
        list += std::string(1, drive::sim::SimMachine::LetterOf(i)) + ":\\" + '\0';
    }
    return list;
}

uint32_t SimPassThroughSystem::DriveType(const std::string& root) {
    const auto index = static_cast<std::size_t>(root.front() - 'D');
    if (root.front() >= 'D' && index < machine_.DriveCount()) return drive::windows::kDriveCdRom;
    return kDriveFixed;
}

}  // namespace fwpak::test
