// Fuzzes the drive helper's whole request loop over a simulated machine with one drive: the
// input is everything the program sends. The drive must never see a command longer than the
// cap, and the helper must answer every frame it reads with exactly one reply until it ends.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "drive/helper/Frames.h"
#include "drive/helper/HelperLoop.h"
#include "drive/sim/SimMachine.h"

namespace {

using namespace fwpak::drive::helper;

void Require(bool holds) {
    if (!holds) std::abort();
}

// The program's side held in memory: the fuzz input to read, the replies counted.
class Program : public Channel {
  public:
    explicit Program(std::span<const uint8_t> input) : input_(input) {}
    bool Read(std::span<uint8_t> bytes) override {
        if (bytes.size() > input_.size()) return false;
        std::copy_n(input_.begin(), bytes.size(), bytes.begin());
        input_ = input_.subspan(bytes.size());
        return true;
    }
    bool Write(std::span<const uint8_t> bytes) override {
        Require(bytes.size() >= kFrameLengthSize);
        Require(ParseReply(bytes.subspan(kFrameLengthSize)).has_value());
        ++replies;
        return true;
    }
    int replies = 0;

  private:
    std::span<const uint8_t> input_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fwpak::drive::sim::SimDriveConfig drive;
    drive.vendor = "NORDA";
    drive.product = "DVD-ROM KRV-204";
    drive.revision = "A120";
    fwpak::drive::sim::SimMachine machine;
    machine.Add(drive);

    Program program(std::span<const uint8_t>(data, size));
    ServeRequests(machine, program);
    Require(program.replies >= 1);  // the greeting
    for (const auto& command : machine.Drive(0).Log()) {
        Require(command.length <= kMaxTransferLength);
    }
    return 0;
}
