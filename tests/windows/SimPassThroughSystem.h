// A test double of the pass-through system calls that answers from a simulated machine: drive
// letters D, E, ... are its drives, each control request is read from the block at the fixed
// offsets of BlockLayout.h, carried out on the drive and answered in the block the way the
// driver does (SCSI status, sense area). Every block is kept as it came in.
//
// Opens follow the system's sharing rules for a volume that enforces them: each open handle
// keeps its access and share mode, and an open whose access the open handles do not share, or
// whose share mode does not allow their access, fails with ERROR_SHARING_VIOLATION (32). A
// volume lock (FSCTL_LOCK_VOLUME) is granted only while no other handle is open on the drive,
// and while it lasts every other open fails with ERROR_ACCESS_DENIED (5).
#pragma once

#include <map>
#include <vector>

#include "drive/sim/SimMachine.h"
#include "drive/windows/PassThroughSystem.h"

namespace fwpak::test {

class SimPassThroughSystem : public drive::windows::PassThroughSystem {
  public:
    explicit SimPassThroughSystem(drive::sim::SimMachine& machine) : machine_(machine) {}

    drive::windows::SystemOpen OpenDevice(const std::string& path, uint32_t access,
                                          uint32_t shareMode) override;
    drive::windows::SystemControl Control(drive::windows::SystemHandle handle, uint32_t code,
                                          std::span<uint8_t> block) override;
    void CloseDevice(drive::windows::SystemHandle handle) override;
    std::string LogicalDriveStrings() override;
    uint32_t DriveType(const std::string& root) override;

    struct Opened {
        std::string path;
        uint32_t access = 0, shareMode = 0;
    };
    std::vector<Opened> opened;
    std::vector<drive::windows::SystemHandle> closed;
    std::vector<uint32_t> codes;               // control code of every request
    std::vector<std::vector<uint8_t>> blocks;  // every pass-through block as it came in
    // Whether a volume lock is held on the drive at this index now.
    bool Locked(std::size_t index) const { return locks_.contains(index); }
    // Roots listed before the machine's drives (not CD drives).
    std::vector<std::string> otherRoots{"A:\\", "C:\\"};

  private:
    drive::sim::SimMachine& machine_;
    struct OpenHandle {
        std::size_t index = 0;  // the drive
        uint32_t access = 0, shareMode = 0;
    };
    bool SharesWithOpenHandles(std::size_t index, uint32_t access, uint32_t shareMode) const;
    drive::windows::SystemControl Lock(drive::windows::SystemHandle handle, std::size_t index);

    std::map<drive::windows::SystemHandle, OpenHandle> open_;
    std::map<std::size_t, drive::windows::SystemHandle> locks_;  // drive index -> locking handle
    drive::windows::SystemHandle next_ = 0x100;
};

}  // namespace fwpak::test
