// This machine's drives where no native transport exists yet: none.
#include "drive/NoDriveTransport.h"

#include "drive/NativeTransport.h"

namespace fwpak::drive {

std::unique_ptr<Transport> MakeNativeTransport() {
    return std::make_unique<NoDriveTransport>();
}

}  // namespace fwpak::drive
