// This machine's drives where the system has no transport of its own: none. Built only for a
// program that links fwpak_no_drive_transport instead of the system's transport.
#include "drive/NativeTransport.h"

namespace fwpak::drive {

std::unique_ptr<Transport> MakeNativeTransport() {
    return std::make_unique<NoDriveTransport>();
}

}  // namespace fwpak::drive
