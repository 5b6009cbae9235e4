#include "cli/DryRunStop.h"

#include "drive/ForwardingDeviceHandle.h"

namespace fwpak::cli {

namespace {

// A device handle whose commands stop at the flash: those of a handle opened for this program
// alone, or of the list's handle once it is held for the flash, are not sent.
class DryRunHandle : public drive::ForwardingDeviceHandle {
  public:
    DryRunHandle(std::unique_ptr<drive::DeviceHandle> inner, bool heldForFlash, DryRunStop& stop)
        : ForwardingDeviceHandle(std::move(inner)), heldForFlash_(heldForFlash), stop_(stop) {}

    drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
        if (!heldForFlash_ && !stop_.Reached()) return Inner().Execute(command);
        stop_.Reach();
        drive::CommandOutcome notSent;
        notSent.errorCode = drive::kErrorDeviceNotOpen;
        return notSent;
    }
    uint32_t HoldForFlash() override {
        const uint32_t error = Inner().HoldForFlash();
        if (error == 0) heldForFlash_ = true;
        return error;
    }

  private:
    bool heldForFlash_;
    DryRunStop& stop_;
};

}  // namespace

drive::OpenOutcome DryRunTransport::Open(const drive::DeviceAddress& address,
                                         drive::OpenMode mode) {
    drive::OpenOutcome opened = Inner().Open(address, mode);
    if (opened.handle) {
        opened.handle = std::make_unique<DryRunHandle>(std::move(opened.handle),
                                                       mode == drive::OpenMode::Exclusive, stop_);
    }
    return opened;
}

ui::Answer DryRunBackend::MessageBox(const std::string& text, const std::string& title,
                                     ui::Icon icon, ui::Buttons buttons, ui::Question question) {
    if (!stop_.Reached()) return inner_.MessageBox(text, title, icon, buttons, question);
    return buttons == ui::Buttons::YesNo ? ui::Answer::No : ui::Answer::Ok;
}

}  // namespace fwpak::cli
