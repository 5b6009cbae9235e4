// The CD/DVD devices found in the machine, one of them current.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "drive/Cddrive.h"
#include "drive/ChannelState.h"

namespace fwpak::drive {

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

    ChannelState& Channel() { return channel_; }

  private:
    // Named as in CDDrive: the contract's names, with '_' where an accessor has the name; the
    // class's own fields camelCase_.
    ChannelState channel_;  // outlives the devices
    uint8_t Count_ = 0;
    int32_t Index_ = 0;
    std::array<std::unique_ptr<CDDrive>, kCapacity> Items;
    CDDrive* Current_ = nullptr;
};

}  // namespace fwpak::drive
