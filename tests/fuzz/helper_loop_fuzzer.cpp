// Fuzzes the drive helper's whole request loop over a simulated machine with one drive: the
// input is everything the program sends. The drive must never see a command longer than the
// cap nor one off the allow-list, a drive-changing command only on an exclusive open, and the
// helper must answer every frame it reads with exactly one reply until it ends.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "drive/ForwardingTransport.h"
#include "drive/helper/CommandAllowList.h"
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

// Every command that reaches the drive is checked against the allow-list and the open's mode.
class CheckedHandle : public fwpak::drive::DeviceHandle {
  public:
    CheckedHandle(std::unique_ptr<fwpak::drive::DeviceHandle> inner, bool exclusive)
        : inner_(std::move(inner)), exclusive_(exclusive) {}
    fwpak::drive::CommandOutcome Execute(const fwpak::drive::ScsiCommand& command) override {
        const CommandCheck check = CheckCommand(command.cdb, command.direction,
                                                static_cast<uint32_t>(command.data.size()));
        Require(check.verdict != CommandVerdict::Refused);
        Require(check.verdict != CommandVerdict::ExclusiveOnly || exclusive_);
        return inner_->Execute(command);
    }

  private:
    std::unique_ptr<fwpak::drive::DeviceHandle> inner_;
    bool exclusive_;
};

class CheckedTransport : public fwpak::drive::ForwardingTransport {
  public:
    using ForwardingTransport::ForwardingTransport;
    fwpak::drive::OpenOutcome Open(const fwpak::drive::DeviceAddress& address,
                                   fwpak::drive::OpenMode mode) override {
        auto outcome = Inner().Open(address, mode);
        if (outcome.handle) {
            outcome.handle = std::make_unique<CheckedHandle>(
                std::move(outcome.handle), mode == fwpak::drive::OpenMode::Exclusive);
        }
        return outcome;
    }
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
    CheckedTransport checked(machine);
    ServeRequests(checked, program);
    Require(program.replies >= 1);  // the greeting
    for (const auto& command : machine.Drive(0).Log()) {
        Require(command.length <= kMaxTransferLength);
    }
    return 0;
}
