// Holding off shutdown where the program is linked without libsystemd (the statically linked
// probe of the real-kernel test): there is no logind to ask, so nothing is held.
#include "platform/linux/LogindInhibitor.h"

namespace fwpak::platform::linuxos {

std::unique_ptr<ShutdownHold> TakeLogindInhibitor(const std::string&, const std::string&,
                                                  const std::string&) {
    return nullptr;
}

}  // namespace fwpak::platform::linuxos
