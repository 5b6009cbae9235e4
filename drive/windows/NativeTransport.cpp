// This machine's drives, on Windows: the pass-through transport on the NT family, ASPI on the
// other, chosen by the platform's family.
#include "drive/NativeTransport.h"

#include "drive/windows/AspiTransport.h"
#include "drive/windows/PassThroughTransport.h"
#include "drive/windows/Win32PassThroughSystem.h"
#include "platform/windows/PlatformId.h"

namespace fwpak::drive {

namespace {

// The pass-through transport together with the system calls it makes.
class Win32PassThroughTransport : public windows::PassThroughTransport {
  public:
    Win32PassThroughTransport() : PassThroughTransport(system_) {}

  private:
    windows::Win32PassThroughSystem system_;
};

}  // namespace

std::unique_ptr<Transport> MakeNativeTransport() {
    if (platform::windows::IsNtFamily()) {
        return std::make_unique<Win32PassThroughTransport>();
    }
    return std::make_unique<windows::AspiTransport>();
}

}  // namespace fwpak::drive
