// The CD/DVD devices found in the machine, one of them current.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drive/Cddrive.h"
#include "drive/ChannelState.h"

namespace fwpak::drive {

// A device the scan found and did not keep because it could not be opened or did not answer:
// its path and the failed open (or command) as data.
struct LeftOutDevice {
    std::string devicePath;
    CommandFailure failure;
};

class CDDrives {
  public:
    static constexpr int kCapacity = 24;

    // Scans the machine through the transport and selects the first device kept.
    CDDrives(Transport& transport, DriveMessages& messages);
    // Destroys the kept devices, the last one found first.
    ~CDDrives();
    CDDrives(const CDDrives&) = delete;
    CDDrives& operator=(const CDDrives&) = delete;

    uint8_t Count() const { return Count_; }
    bool Select(int16_t index);
    CDDrive* Current() const { return Current_; }
    int32_t Index() const { return Index_; }
    CDDrive* Item(int index) const;
    // The devices the scan found and could not open or ask, in the order found; devices that
    // answered as something other than a CD/DVD drive are not among them.
    const std::vector<LeftOutDevice>& LeftOut() const { return leftOut_; }

    ChannelState& Channel() { return channel_; }

  private:
    // Named as in CDDrive: the contract's names, with '_' where an accessor has the name; the
    // class's own fields camelCase_.
    ChannelState channel_;  // outlives the devices
    uint8_t Count_ = 0;
    int32_t Index_ = 0;
    std::array<std::unique_ptr<CDDrive>, kCapacity> Items;
    CDDrive* Current_ = nullptr;
    std::vector<LeftOutDevice> leftOut_;
};

}  // namespace fwpak::drive
