// A simulated machine: a list of simulated drives behind the drive channel's transport
// interface. Drives get the letters D, E, F, ... like CD-ROM drive letters.
#pragma once

#include <memory>
#include <vector>

#include "drive/Transport.h"
#include "drive/sim/SimDrive.h"

namespace fwpak::drive::sim {

class SimMachine : public drive::Transport {
  public:
    SimMachine() = default;
    explicit SimMachine(std::vector<SimDriveConfig> drives);

    SimDrive& Add(SimDriveConfig config);
    SimDrive& Drive(std::size_t index) { return *drives_.at(index); }
    const SimDrive& Drive(std::size_t index) const { return *drives_.at(index); }
    std::size_t DriveCount() const { return drives_.size(); }

    bool PassThrough() const override { return true; }
    std::vector<drive::DeviceAddress> Scan() override;
    std::string DevicePath(const drive::DeviceAddress& address) const override;
    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override;
    std::string ErrorText(uint32_t errorCode) const override;
    bool Simulated() const override { return true; }
    // A machine told so refuses this process the rights to write to its drives.
    void SetWriteRights(bool mayWrite) { writeRights_ = mayWrite; }
    bool MayWriteToDrives() const override { return writeRights_; }
    std::string WriteRightsHint() const override {
        return writeRights_ ? std::string() : "The simulated machine grants no rights to write.";
    }

    static char LetterOf(std::size_t index) { return static_cast<char>('D' + index); }

  private:
    std::vector<std::unique_ptr<SimDrive>> drives_;
    bool writeRights_ = true;
};

}  // namespace fwpak::drive::sim
