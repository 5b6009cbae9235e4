// A transport that is made only when the program first needs a drive: the window programs
// start the drive helper (and so ask the user to authenticate) only once the drive list is
// built, never in template mode nor when the user declines the start-up warning.
#pragma once

#include <functional>
#include <memory>

#include "drive/Transport.h"

namespace fwpak::programs {

class OnDemandTransport : public drive::Transport {
  public:
    using Make = std::function<std::unique_ptr<drive::Transport>()>;
    explicit OnDemandTransport(Make make) : make_(std::move(make)) {}

    bool Made() const { return inner_ != nullptr; }

    bool PassThrough() const override { return Inner().PassThrough(); }
    drive::TransportSetup Setup() override { return Inner().Setup(); }
    std::vector<drive::DeviceAddress> Scan() override { return Inner().Scan(); }
    std::string DevicePath(const drive::DeviceAddress& address) const override {
        return Inner().DevicePath(address);
    }
    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override {
        return Inner().Open(address, mode);
    }
    std::string ErrorText(uint32_t errorCode) const override {
        return Inner().ErrorText(errorCode);
    }
    drive::ErrorKind ErrorKindOf(uint32_t errorCode) const override {
        return Inner().ErrorKindOf(errorCode);
    }
    bool Simulated() const override { return Inner().Simulated(); }
    bool MayWriteToDrives() const override { return Inner().MayWriteToDrives(); }
    bool LacksRights(uint32_t errorCode) const override { return Inner().LacksRights(errorCode); }
    std::string WriteRightsHint() const override { return Inner().WriteRightsHint(); }

  private:
    drive::Transport& Inner() const {
        if (!inner_) inner_ = make_();
        return *inner_;
    }

    Make make_;
    mutable std::unique_ptr<drive::Transport> inner_;
};

}  // namespace fwpak::programs
