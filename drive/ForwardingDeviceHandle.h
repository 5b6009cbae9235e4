// A device handle that hands everything to another one: the base of handles that change one
// thing about another's commands (record them, run them on a worker, watch the burn).
#pragma once

#include <memory>

#include "drive/Transport.h"

namespace fwpak::drive {

class ForwardingDeviceHandle : public DeviceHandle {
  public:
    explicit ForwardingDeviceHandle(std::unique_ptr<DeviceHandle> inner)
        : inner_(std::move(inner)) {}

    CommandOutcome Execute(const ScsiCommand& command) override { return inner_->Execute(command); }
    std::optional<uint32_t> LastTransferredIn() const override {
        return inner_->LastTransferredIn();
    }
    uint32_t HoldForFlash() override { return inner_->HoldForFlash(); }
    void ReleaseFlashHold() override { inner_->ReleaseFlashHold(); }

  protected:
    DeviceHandle& Inner() const { return *inner_; }

  private:
    std::unique_ptr<DeviceHandle> inner_;
};

}  // namespace fwpak::drive
