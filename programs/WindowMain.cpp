// The entry of the window programs: Fwpak (first edition), Fwpak2 (second edition) on this
// machine's drives, and Fwpak-sim (first edition) on the demonstration machine.
#include <memory>

#include "drive/NativeTransport.h"
#include "drive/sim/DemoMachine.h"
#include "drive/sim/SimMachine.h"
#include "platform/NativePlatform.h"
#include "programs/WindowFrontEnd.h"

int main(int argc, char** argv) {
    const auto platform = fwpak::platform::MakeNativePlatform();
#if FWPAK_PROGRAM_SIM
    auto transport = std::make_unique<fwpak::sim::SimMachine>(fwpak::sim::DemoMachineDrives());
#else
    auto transport = fwpak::drive::MakeNativeTransport();
#endif
#if FWPAK_PROGRAM_EDITION == 2
    const auto edition = fwpak::app::SecondEdition();
#else
    const auto edition = fwpak::app::FirstEdition();
#endif
    return fwpak::programs::RunWindowProgram(argc, argv, *platform, *transport, edition);
}
