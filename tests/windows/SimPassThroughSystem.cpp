/*
 * Plays the system side of pass-through I/O with two tables: open_ ties a handle to its drive,
 * access and share mode, and locks_ ties a drive to the handle that locked it. OpenDevice adds to
 * the first, and Control looks the handle up there, then either changes the lock or decodes the
 * block into a command, runs it on the simulated drive and writes the answer into the same block.
 * CloseDevice clears both entries. Opens, control codes and closes are recorded before they are
 * checked, so refused calls show up in the records too.
 */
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
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorNotLocked = 158;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kGenericRead = 0x80000000, kGenericWrite = 0x40000000;
constexpr uint32_t kShareRead = 1, kShareWrite = 2;
constexpr uint32_t kFsctlLockVolume = 0x00090018, kFsctlUnlockVolume = 0x0009001C;

// Access 0 neither reads nor writes, so such an open asks no sharing of the others.
bool Reads(uint32_t access) {
    return (access & kGenericRead) != 0;
}
bool Writes(uint32_t access) {
    return (access & kGenericWrite) != 0;
}
}  // namespace

// Both ways round: the new open's access must be shared by every open handle, and the new
// share mode must allow every open handle's access.
bool SimPassThroughSystem::SharesWithOpenHandles(std::size_t index, uint32_t access,
                                                 uint32_t shareMode) const {
    // Example: one handle has read and write access and shares both. A second open for reading
    // with shareMode 1 passes the first three tests but fails the last, as it does not allow the
    // first handle's writing.
    for (const auto& [handle, other] : open_) {
        if (other.index != index) continue;
        if (Reads(access) && (other.shareMode & kShareRead) == 0) return false;
        if (Writes(access) && (other.shareMode & kShareWrite) == 0) return false;
        if (Reads(other.access) && (shareMode & kShareRead) == 0) return false;
        if (Writes(other.access) && (shareMode & kShareWrite) == 0) return false;
    }
    return true;
}

SystemControl SimPassThroughSystem::Lock(SystemHandle handle, std::size_t index) {
    // This refuses a second lock by the same handle as well.
    if (locks_.contains(index)) return {false, kErrorAccessDenied};
    for (const auto& [other, opened] : open_) {
        if (other != handle && opened.index == index) return {false, kErrorAccessDenied};
    }
    locks_[index] = handle;
    return {true, 0};
}

SystemOpen SimPassThroughSystem::OpenDevice(const std::string& path, uint32_t access,
                                            uint32_t shareMode) {
    opened.push_back({path, access, shareMode});
    // "\\.\X:"
    if (path.size() != 6 || path.compare(0, 4, "\\\\.\\") != 0 || path[5] != ':') {
        return {drive::windows::kNoDevice, kErrorFileNotFound};
    }
    // 'D' gives 0 and 'E' gives 1. A letter below 'D' would wrap to a huge index, hence the
    // separate test on the letter.
    const auto index = static_cast<std::size_t>(path[4] - 'D');
    if (path[4] < 'D' || index >= machine_.DriveCount()) {
        return {drive::windows::kNoDevice, kErrorFileNotFound};
    }
    // The drive's configured error wins over lock and sharing errors, and no handle is made.
    const uint32_t openError = machine_.Drive(index).Config().openError;
    if (openError != 0) return {drive::windows::kNoDevice, openError};
    if (locks_.contains(index)) return {drive::windows::kNoDevice, kErrorAccessDenied};
    if (!SharesWithOpenHandles(index, access, shareMode)) {
        return {drive::windows::kNoDevice, kErrorSharingViolation};
    }
    // Numbers only go up, so a closed handle is not mistaken for a later one.
    const SystemHandle handle = next_++;
    open_[handle] = {index, access, shareMode};
    return {handle, 0};
}

SystemControl SimPassThroughSystem::Control(SystemHandle handle, uint32_t code,
                                            std::span<uint8_t> block) {
    codes.push_back(code);
    const auto found = open_.find(handle);
    if (found != open_.end() && code == kFsctlLockVolume) return Lock(handle, found->second.index);
    if (found != open_.end() && code == kFsctlUnlockVolume) {
        const auto lock = locks_.find(found->second.index);
        if (lock == locks_.end() || lock->second != handle) return {false, kErrorNotLocked};
        locks_.erase(lock);
        return {true, 0};
    }
    // Copied before the answer is written in, so the record keeps the request. Lock and unlock
    // requests on an open handle have already returned and leave no block here.
    blocks.emplace_back(block.begin(), block.end());
    if (found == open_.end() || block.size() != kBlock.blockSize) {
        return {false, kErrorInvalidHandle};
    }

    drive::ScsiCommand command;
    std::copy_n(block.begin() + static_cast<long>(kBlock.cdb), 12, command.cdb.begin());
    command.direction =
        block[kDataInAt] == 1 ? drive::DataDirection::In : drive::DataDirection::Out;
    // A view of the caller's own buffer, so no data has to be copied back afterwards.
    command.data = std::span<uint8_t>(ReadAt<uint8_t*>(block, kBlock.dataBuffer),
                                      ReadAt<uint32_t>(block, kTransferLengthAt));
    command.timeoutSeconds = static_cast<uint16_t>(ReadAt<uint32_t>(block, kTimeOutAt));
    drive::sim::SimDrive& drive = machine_.Drive(found->second.index);
    const drive::CommandOutcome outcome = drive.Execute(command);
    // An undelivered command fails the call itself and leaves the block untouched; a drive error
    // reported through sense data still returns success.
    if (!outcome.delivered) return {false, outcome.errorCode};
    // The driver tells how many bytes came in, as the simulated drive counts them.
    if (const auto transferred = drive.LastTransferredIn()) {
        WriteAt<uint32_t>(block, kTransferLengthAt, *transferred);
    }

    // The sense position comes from the request, not from kBlock.sense, so a wrong offset in the
    // block shows.
    const auto sense = ReadAt<uint32_t>(block, kBlock.senseInfoOffset);
    if (outcome.senseKeyByte != 0 || outcome.asc != 0 || outcome.ascq != 0) {
        block[kScsiStatusAt] = drive::kStatusCheckCondition;
        block[sense] = 0x70;
        block[sense + 2] = outcome.senseKeyByte;
        block[sense + 7] = 10;  // additional length: bytes 8-17
        block[sense + 12] = outcome.asc;
        block[sense + 13] = outcome.ascq;
    }
    return {true, 0};
}

void SimPassThroughSystem::CloseDevice(SystemHandle handle) {
    closed.push_back(handle);
    // Closing the locking handle ends its lock.
    const auto found = open_.find(handle);
    if (found != open_.end()) {
        const auto lock = locks_.find(found->second.index);
        // The lock goes first because its lookup needs the drive index held in the open_ entry.
        if (lock != locks_.end() && lock->second == handle) locks_.erase(lock);
        open_.erase(found);
    }
}

std::string SimPassThroughSystem::LogicalDriveStrings() {
    std::string list;
    // Each root carries its own terminating NUL inside the string: with the default otherRoots and
    // two drives, four roots of 3 + 1 characters make 16.
    for (const auto& root : otherRoots) list += root + '\0';
    for (std::size_t i = 0; i < machine_.DriveCount(); ++i) {
        list += std::string(1, drive::sim::SimMachine::LetterOf(i)) + ":\\" + '\0';
    }
    return list;
}

uint32_t SimPassThroughSystem::DriveType(const std::string& root) {
    // The root must not be empty, since front() needs a character.
    const auto index = static_cast<std::size_t>(root.front() - 'D');
    if (root.front() >= 'D' && index < machine_.DriveCount()) return drive::windows::kDriveCdRom;
    return kDriveFixed;
}

}  // namespace fwpak::test
