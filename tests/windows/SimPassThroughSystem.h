// A test double of the pass-through system calls that answers from a simulated machine: drive
// letters D, E, ... are its drives, each control request is read from the block at the fixed
// offsets of BlockLayout.h, carried out on the drive and answered in the block the way the
// driver does (SCSI status, sense area). Every block is kept as it came in.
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
    std::vector<std::vector<uint8_t>> blocks;  // every block as it came in
    // Roots listed before the machine's drives (not CD drives).
    std::vector<std::string> otherRoots{"A:\\", "C:\\"};

  private:
    drive::sim::SimMachine& machine_;
    std::map<drive::windows::SystemHandle, std::size_t> open_;  // handle -> drive index
    drive::windows::SystemHandle next_ = 0x100;
};

}  // namespace fwpak::test
