// This machine's drives, on Linux: the SG_IO transport.
#include "drive/NativeTransport.h"

#include "drive/linux/LinuxTransport.h"

namespace fwpak::drive {

std::unique_ptr<Transport> MakeNativeTransport() {
    return std::make_unique<linuxos::LinuxTransport>();
}

}  // namespace fwpak::drive
