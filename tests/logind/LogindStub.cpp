// A stand-in for systemd-logind on a private bus, for the tests of the inhibitor lock: it owns
// logind's name, answers Inhibit with one end of a pipe, and reports on its standard output
//   inhibit <what>|<who>|<why>|<mode>   for each call, and
//   released                            when every copy of a handed-out descriptor is closed.
// "ready" says that it owns the name. Usage: fwpak_logind_stub BUS-ADDRESS
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<int> handedOut;  // our ends of the pipes whose other end a caller holds

int Inhibit(sd_bus_message* message, void*, sd_bus_error*) {
    const char* what = nullptr;
    const char* who = nullptr;
    const char* why = nullptr;
    const char* mode = nullptr;
    int read = sd_bus_message_read(message, "ssss", &what, &who, &why, &mode);
    if (read < 0) return read;
    int ends[2];
    if (pipe(ends) != 0) return -1;
    std::printf("inhibit %s|%s|%s|%s\n", what, who, why, mode);
    std::fflush(stdout);
    const int replied = sd_bus_reply_method_return(message, "h", ends[1]);  // sends a copy
    close(ends[1]);
    handedOut.push_back(ends[0]);
    return replied;
}

const sd_bus_vtable kManager[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", Inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, argv[1]) < 0 ||
        sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
        return 1;
    }
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", kManager, nullptr) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.login1", 0) < 0) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;) {
        while (sd_bus_process(bus, nullptr) > 0) {
        }
        std::vector<pollfd> watched{
            {sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}};
        for (int end : handedOut) watched.push_back({end, POLLIN, 0});
        if (poll(watched.data(), watched.size(), -1) < 0) return 1;
        for (std::size_t i = 1; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            char byte = 0;
            if (::read(watched[i].fd, &byte, 1) <= 0) {
                std::printf("released\n");
                std::fflush(stdout);
                close(watched[i].fd);
                std::erase(handedOut, watched[i].fd);
            }
        }
    }
}
