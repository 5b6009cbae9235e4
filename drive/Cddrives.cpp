/*
 * Builds the list of usable drives by constructing a CDDrive for scanned addresses in turn, all on
 * one shared channel, and keeps one of them current by index.
 */
#include "drive/Cddrives.h"

namespace fwpak::drive {

CDDrives::CDDrives(Transport& transport, DriveMessages& messages) : channel_(transport, messages) {
    for (const DeviceAddress& address : transport.Scan()) {
        // The collection holds at most kCapacity devices; further candidates are not opened.
        if (Count_ >= kCapacity) break;
        auto device = std::make_unique<CDDrive>(channel_, address.letter, address.haId,
                                                address.target, address.lun);
        if (device->OpenResult() == kOpenOk) {
            // During the scan Index_ is the next free slot and equals Count_; Select(0) then moves
            // it back to the first device.
            Items[static_cast<std::size_t>(Index_)] = std::move(device);
            ++Index_;
            ++Count_;
        } else if (device->OpenResult() == kOpenDeviceFailed && !device->OtherKindOfDevice()) {
            // Any other result, such as a failed transport setup, puts the address in neither
            // list.
            leftOut_.push_back({device->DevicePath(), device->LastFailure()});
        }
    }
    // With nothing kept, Current_ stays null.
    if (Count_ > 0) Select(0);
}

CDDrives::~CDDrives() {
    for (int i = Count_ - 1; i >= 0; --i) Items[static_cast<std::size_t>(i)].reset();
}

bool CDDrives::Select(int16_t index) {
    if (index < 0 || index >= Count_) return false;
    Index_ = index;
    Current_ = Items[static_cast<std::size_t>(index)].get();
    return true;
}

CDDrive* CDDrives::Item(int index) const {
    return index >= 0 && index < Count_ ? Items[static_cast<std::size_t>(index)].get() : nullptr;
}

}  // namespace fwpak::drive
