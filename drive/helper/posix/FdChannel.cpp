/*
 * Moves exact byte counts over file descriptors, blocking until all bytes are through or the
 * stream fails. Read and Write loop because the system may transfer less than asked, and they
 * retry after a signal.
 */
#include "drive/helper/posix/FdChannel.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace fwpak::drive::helper::posix {

void IgnoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

FdChannel::FdChannel(int in, int out, bool owned) : in_(in), out_(out), owned_(owned) {}

FdChannel::~FdChannel() {
    Close();
}

void FdChannel::Close() {
    if (owned_) {
        if (in_ >= 0) ::close(in_);
        // One descriptor may serve both directions, as with a socket; a second close could hit a
        // number that has been reused since.
        if (out_ >= 0 && out_ != in_) ::close(out_);
    }
    in_ = -1;
    out_ = -1;
}

bool FdChannel::Read(std::span<uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(in_, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the stream; a message cut short fails even if some of it arrived.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// A signal that interrupts the wait (held ones only set a flag) shortens it by nothing: the
// wait goes on for what is left of the limit.
bool FdChannel::AwaitData(std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd watched{in_, POLLIN, 0};
        // poll takes a negative time-out as no limit, so an overdue wait becomes 0, which still
        // looks once.
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // Read reports the failure
    }
}

bool FdChannel::Write(std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(out_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace fwpak::drive::helper::posix
