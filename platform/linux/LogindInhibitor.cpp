#include "platform/linux/LogindInhibitor.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>

namespace fwpak::platform::linuxos {

namespace {

// How long logind may take to answer before the program goes on without the lock.
constexpr uint64_t kCallTimeoutMicroseconds = 5'000'000;

// sd-bus of libsystemd, loaded when a lock is first asked for rather than at start-up: loading
// libsystemd and the libraries it needs was most of the start-up of a program that lists
// drives, which never takes a lock. Without the library there is no lock, as without a bus.
struct SdBus {
    decltype(&sd_bus_open_system) openSystem = nullptr;
    decltype(&sd_bus_new) create = nullptr;
    decltype(&sd_bus_set_address) setAddress = nullptr;
    decltype(&sd_bus_set_bus_client) setBusClient = nullptr;
    decltype(&sd_bus_start) start = nullptr;
    decltype(&sd_bus_flush_close_unref) flushCloseUnref = nullptr;
    decltype(&sd_bus_set_method_call_timeout) setMethodCallTimeout = nullptr;
    decltype(&sd_bus_call_method) callMethod = nullptr;
    decltype(&sd_bus_error_free) errorFree = nullptr;
    decltype(&sd_bus_message_read) messageRead = nullptr;
    decltype(&sd_bus_message_unref) messageUnref = nullptr;
};

template <class F>
bool Resolve(void* library, const char* name, F& into) {
    into = reinterpret_cast<F>(::dlsym(library, name));
    return into != nullptr;
}

// The library's entry points, or null when it or any of them is missing. Loaded once; the
// library stays loaded for the rest of the run.
const SdBus* LoadSdBus() {
    static const SdBus* const loaded = []() -> const SdBus* {
        void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static SdBus bus;
        const bool complete =
            Resolve(library, "sd_bus_open_system", bus.openSystem) &&
            Resolve(library, "sd_bus_new", bus.create) &&
            Resolve(library, "sd_bus_set_address", bus.setAddress) &&
            Resolve(library, "sd_bus_set_bus_client", bus.setBusClient) &&
            Resolve(library, "sd_bus_start", bus.start) &&
            Resolve(library, "sd_bus_flush_close_unref", bus.flushCloseUnref) &&
            Resolve(library, "sd_bus_set_method_call_timeout", bus.setMethodCallTimeout) &&
            Resolve(library, "sd_bus_call_method", bus.callMethod) &&
            Resolve(library, "sd_bus_error_free", bus.errorFree) &&
            Resolve(library, "sd_bus_message_read", bus.messageRead) &&
            Resolve(library, "sd_bus_message_unref", bus.messageUnref);
        return complete ? &bus : nullptr;
    }();
    return loaded;
}

// The lock is the descriptor: closing it releases it.
class LogindHold : public ShutdownHold {
  public:
    explicit LogindHold(int fd) : fd_(fd) {}
    ~LogindHold() override { ::close(fd_); }
    LogindHold(const LogindHold&) = delete;
    LogindHold& operator=(const LogindHold&) = delete;

  private:
    int fd_;
};

struct BusDeleter {
    const SdBus* sd;
    void operator()(sd_bus* bus) const { sd->flushCloseUnref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;

Bus OpenBus(const SdBus& sd, const std::string& address) {
    sd_bus* bus = nullptr;
    if (address.empty()) {
        if (sd.openSystem(&bus) < 0) return Bus(nullptr, {&sd});
        return Bus(bus, {&sd});
    }
    if (sd.create(&bus) < 0) return Bus(nullptr, {&sd});
    Bus owned(bus, {&sd});
    if (sd.setAddress(bus, address.c_str()) < 0 || sd.setBusClient(bus, 1) < 0 ||
        sd.start(bus) < 0) {
        return Bus(nullptr, {&sd});
    }
    return owned;
}

}  // namespace

std::unique_ptr<ShutdownHold> TakeLogindInhibitor(const std::string& busAddress,
                                                  const std::string& who, const std::string& why) {
    const SdBus* sd = LoadSdBus();
    if (sd == nullptr) return nullptr;
    Bus bus = OpenBus(*sd, busAddress);
    if (!bus) return nullptr;
    sd->setMethodCallTimeout(bus.get(), kCallTimeoutMicroseconds);

    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called =
        sd->callMethod(bus.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                       "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss",
                       "shutdown:sleep:idle", who.c_str(), why.c_str(), "block");
    sd->errorFree(&error);
    if (called < 0) return nullptr;

    int fd = -1;
    int own = -1;
    // The descriptor belongs to the reply; keep a copy of our own, not inherited by children.
    if (sd->messageRead(reply, "h", &fd) >= 0) own = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    sd->messageUnref(reply);
    if (own < 0) return nullptr;
    return std::make_unique<LogindHold>(own);
}

}  // namespace fwpak::platform::linuxos
