// The entry of the window programs: Fwpak (first edition), Fwpak2 (second edition) on this
// machine's drives, and Fwpak-sim (first edition) on the demonstration machine.
#include <memory>

#include "drive/NativeTransport.h"
#include "drive/helper/DriveReach.h"
#include "drive/helper/HelperLaunch.h"
#include "drive/sim/DemoMachine.h"
#include "drive/sim/SimMachine.h"
#include "package/EditionTag.h"
#include "platform/NativePlatform.h"
#include "programs/OnDemandTransport.h"
#include "programs/WindowFrontEnd.h"

#define FWPAK_TEXT_OF(value) #value
#define FWPAK_DIGIT_TEXT(value) FWPAK_TEXT_OF(value)

// This program's edition tag (package/EditionTag.h): flashers written from it carry it along.
// Kept though nothing here reads it.
extern const char kEditionTag[];
__attribute__((used)) const char kEditionTag[] =
    FWPAK_EDITION_TAG_PREFIX FWPAK_DIGIT_TEXT(FWPAK_PROGRAM_EDITION);

int main(int argc, char** argv) {
    const auto platform = fwpak::platform::MakeNativePlatform();
#if FWPAK_PROGRAM_SIM
    auto transport =
        std::make_unique<fwpak::drive::sim::SimMachine>(fwpak::drive::sim::DemoMachineDrives());
#else
    const std::shared_ptr<fwpak::drive::Transport> native = fwpak::drive::MakeNativeTransport();
    // Without the rights to write to drives, the program asks once, when it first needs a drive,
    // for the drive helper (the desktop's authentication dialog); cancelled, it goes on without.
    // A template build never needs one and never asks.
    auto transport = std::make_unique<fwpak::programs::OnDemandTransport>(
        [native]() -> std::unique_ptr<fwpak::drive::Transport> {
            using namespace fwpak::drive::helper;
            return ReachDrives(*native, ThisSystemsHelperLauncher(), HelperUse::WhenNeeded).drives;
        });
#endif
#if FWPAK_PROGRAM_EDITION == 2
    const auto edition = fwpak::app::SecondEdition();
#else
    const auto edition = fwpak::app::FirstEdition();
#endif
    return fwpak::programs::RunWindowProgram(argc, argv, *platform, *transport, edition);
}
