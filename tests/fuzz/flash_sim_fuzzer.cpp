// Fuzzes a whole run of a flasher on the simulated machine: start-up over a crafted package
// region, then FLASH answered Yes, against a drive that may lie (a fault on one command: a sense,
// CHECK CONDITION with empty sense, a failed transport, a damaged read-back byte). The input is
// a few bytes that set the drive and the fault, then the package region (header and image).
// Property: the drive is told to burn only when its download memory holds exactly the package's
// image, and after a failed command nothing more is sent.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "app/Edition.h"
#include "app/Main.h"
#include "app/Texts.h"
#include "drive/sim/SimMachine.h"
#include "package/PackageLayout.h"
#include "package/PackageView.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/FakePlatform.h"
#include "ui/Application.h"
#include "ui/headless/HeadlessBackend.h"

namespace {

using namespace fwpak;
using drive::sim::Fault;
using fuzz::Require;

// The flash-chip identities of the profile tables' chips, and one no table knows.
constexpr std::array<std::array<uint8_t, 4>, 4> kFlashIds{{{0x37, 0x8C, 0x00, 0x01},
                                                           {0xFF, 0xFF, 0x00, 0x00},
                                                           {0xBF, 0xB6, 0x00, 0x00},
                                                           {0x01, 0x02, 0x03, 0x04}}};
constexpr std::array<uint8_t, 6> kOpcodes{0x3B, 0x3C, 0xDF, 0x00, 0x1B, 0x4E};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::InputReader input({data, size});
    const uint8_t setup = input.Byte();
    const uint8_t faultKind = input.Byte();
    const uint8_t faultOpcode = input.Byte();
    const uint8_t occurrence = input.Byte();
    const uint8_t senseKey = input.Byte();
    const auto region = input.Rest();

    drive::sim::SimDriveConfig config;
    config.vendor = "NORDA";
    config.product = "DVD-ROM KRV-204";
    config.revision = "A120";
    config.flashId = kFlashIds[setup % kFlashIds.size()];
    config.becomingReady = (setup >> 2) % 4;
    if (faultKind % 5 != 0) {
        Fault fault;
        fault.opcode = kOpcodes[faultOpcode % kOpcodes.size()];
        fault.occurrence = 1 + occurrence % 40;
        switch (faultKind % 5) {
            case 1:
                fault.kind = Fault::Kind::Sense;
                fault.key = senseKey;
                fault.asc = 0x0C;
                break;
            case 2:
                fault.kind = Fault::Kind::Sense;
                break;  // CHECK CONDITION, sense 00 00 00
            case 3:
                fault.kind = Fault::Kind::TransportFailure;
                break;
            default:
                fault.kind = Fault::Kind::CorruptByte;
                fault.corruptOffset = occurrence * 97u;
                break;
        }
        config.faults.push_back(fault);
    }

    drive::sim::SimMachine machine;
    machine.Add(config);
    ui::HeadlessBackend backend;
    ui::Application application(backend);
    application.SetTitle(app::ApplicationTitle);
    platform::FakePlatform platform;
    backend.AnswerYes();  // the warning
    const app::Edition edition = (setup & 0x10) ? app::SecondEdition() : app::FirstEdition();
    app::TFlashForm form(
        app::FormServices{application, platform, machine, package::PackageView(region), edition});
    if (application.QuitRequested()) return 0;

    drive::sim::SimDrive& drive = machine.Drive(0);
    drive.ClearLog();
    backend.Answer(ui::Answer::Yes);  // the confirmation
    backend.Answer(ui::Answer::No);   // no restart
    form.FlashButton.UserClick();

    const package::PackageView package(region);
    const auto image = package.Image();
    if (drive.Burned()) {
        Require(!image.empty() && image.size() <= package::kImageAreaSize,
                "a burn only of an image that fits its area");
        Require(drive.DownloadMemory().Holds(0, image),
                "a burn only when the download memory holds the image");
        Require(package.ImageSize() == image.size(), "a burn only of a whole image");
    }
    // Nothing is sent after the first command that failed, but the refresh after a burn.
    const auto& log = drive.Log();
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto& outcome = log[i].outcome;
        const bool failed = !outcome.delivered || outcome.status != drive::kStatusGood;
        const uint8_t opcode = log[i].cdb[0];
        const bool examined = opcode == 0x3B || opcode == 0x3C || opcode == 0xDF;
        if (failed && examined) {
            Require(i + 1 == log.size(), "nothing is sent after a failed command");
            Require(!drive.Burned(), "no burn after a failed command");
        }
    }
    return 0;
}
