#include "platform/linux/LogindInhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>

namespace fwpak::platform::linuxos {

namespace {

// How long logind may take to answer before the program goes on without the lock.
constexpr uint64_t kCallTimeoutMicroseconds = 5'000'000;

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
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;

Bus OpenBus(const std::string& address) {
    sd_bus* bus = nullptr;
    if (address.empty()) {
        if (sd_bus_open_system(&bus) < 0) return nullptr;
        return Bus(bus);
    }
    if (sd_bus_new(&bus) < 0) return nullptr;
    Bus owned(bus);
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        return nullptr;
    }
    return owned;
}

}  // namespace

std::unique_ptr<ShutdownHold> TakeLogindInhibitor(const std::string& busAddress,
                                                  const std::string& who, const std::string& why) {
    Bus bus = OpenBus(busAddress);
    if (!bus) return nullptr;
    sd_bus_set_method_call_timeout(bus.get(), kCallTimeoutMicroseconds);

    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int called =
        sd_bus_call_method(bus.get(), "org.freedesktop.login1", "/org/freedesktop/login1",
                           "org.freedesktop.login1.Manager", "Inhibit", &error, &reply, "ssss",
                           "shutdown:sleep:idle", who.c_str(), why.c_str(), "block");
    sd_bus_error_free(&error);
    if (called < 0) return nullptr;

    int fd = -1;
    int own = -1;
    // The descriptor belongs to the reply; keep a copy of our own, not inherited by children.
    if (sd_bus_message_read(reply, "h", &fd) >= 0) own = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    sd_bus_message_unref(reply);
    if (own < 0) return nullptr;
    return std::make_unique<LogindHold>(own);
}

}  // namespace fwpak::platform::linuxos
