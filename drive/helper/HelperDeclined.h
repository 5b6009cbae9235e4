// This machine's drives when the drive helper was offered at start-up and did not start (the
// user cancelled or failed the authentication): the native transport, whose rights hint also
// says how to flash through the helper.
#pragma once

#include "drive/ForwardingTransport.h"

namespace fwpak::drive::helper {

inline constexpr const char* kHelperDeclinedHint =
    "Or start this program again and authenticate as an administrator when the system asks.";

class HelperDeclinedTransport : public ForwardingTransport {
  public:
    using ForwardingTransport::ForwardingTransport;

    std::string WriteRightsHint() const override {
        const std::string inner = Inner().WriteRightsHint();
        return inner.empty() ? kHelperDeclinedHint : inner + "\n" + kHelperDeclinedHint;
    }
};

}  // namespace fwpak::drive::helper
