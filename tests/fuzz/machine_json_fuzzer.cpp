// Fuzzes the reader of a simulated machine's description (MACHINE.json). The input is the file.
// Properties: a description is either read or refused with a reason that names the place; a
// read one keeps to the machine's limits (23 drives; identity texts of printable ASCII within
// their columns), and each of its drives answers INQUIRY with exactly that identity.
#include <cstdint>
#include <string>

#include "common/TextFormat.h"
#include "drive/sim/MachineJson.h"
#include "drive/sim/SimMachine.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using namespace fwpak;
using fuzz::Require;

bool PrintableWithin(const std::string& text, std::size_t width) {
    if (text.size() > width) return false;
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const drive::sim::MachineDescription machine =
        drive::sim::ParseMachineJson(fuzz::AsText({data, size}));
    if (!machine.Ok()) {
        Require(machine.drives.empty() || !machine.error.empty(), "a refusal says why");
        Require(machine.error.find(": ") != std::string::npos, "a refusal names the place");
        return 0;
    }
    Require(machine.drives.size() <= drive::sim::kMaxSimDrives, "at most 23 drives");

    drive::sim::SimMachine sim;
    for (const auto& config : machine.drives) {
        Require(PrintableWithin(config.vendor, 8) && PrintableWithin(config.product, 16) &&
                    PrintableWithin(config.revision, 4),
                "identity texts are printable ASCII within their columns");
        sim.Add(config);
    }
    const auto addresses = sim.Scan();
    Require(addresses.size() == machine.drives.size(), "every drive is found");
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const auto& config = machine.drives[i];
        auto opened = sim.Open(addresses[i], drive::OpenMode::Shared);
        if (!opened.handle) {
            Require(config.openError != 0, "only a drive told to refuse its open refuses it");
            continue;
        }
        std::array<uint8_t, 96> reply{};
        drive::ScsiCommand inquiry;
        inquiry.cdb = {0x12, 0, 0, 0, 96, 0, 0, 0, 0, 0, 0, 0};
        inquiry.data = reply;
        const auto outcome = opened.handle->Execute(inquiry);
        if (!outcome.delivered || outcome.status != drive::kStatusGood) continue;  // a fault
        const std::string identity(reinterpret_cast<const char*>(reply.data()) + 8, 28);
        Require(identity == text::LeftAligned(config.vendor, 8) +
                                text::LeftAligned(config.product, 16) +
                                text::LeftAligned(config.revision, 4),
                "INQUIRY answers the described identity");
    }
    return 0;
}
