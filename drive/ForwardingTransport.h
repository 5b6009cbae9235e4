// A transport that hands everything to another one: the base of transports that change one
// thing about another (record its commands, offer only one of its devices).
#pragma once

#include "drive/Transport.h"

namespace fwpak::drive {

class ForwardingTransport : public Transport {
  public:
    explicit ForwardingTransport(Transport& inner) : inner_(inner) {}

    bool PassThrough() const override { return inner_.PassThrough(); }
    TransportSetup Setup() override { return inner_.Setup(); }
    std::vector<DeviceAddress> Scan() override { return inner_.Scan(); }
    std::string DevicePath(const DeviceAddress& address) const override {
        return inner_.DevicePath(address);
    }
    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override {
        return inner_.Open(address, mode);
    }
    std::string ErrorText(uint32_t errorCode) const override { return inner_.ErrorText(errorCode); }
    ErrorKind ErrorKindOf(uint32_t errorCode) const override {
        return inner_.ErrorKindOf(errorCode);
    }
    bool FlashesThroughListHandle() const override { return inner_.FlashesThroughListHandle(); }
    bool Simulated() const override { return inner_.Simulated(); }
    bool MayWriteToDrives() const override { return inner_.MayWriteToDrives(); }
    bool LacksRights(uint32_t errorCode) const override { return inner_.LacksRights(errorCode); }
    std::string WriteRightsHint() const override { return inner_.WriteRightsHint(); }

  protected:
    Transport& Inner() const { return inner_; }

  private:
    Transport& inner_;
};

}  // namespace fwpak::drive
