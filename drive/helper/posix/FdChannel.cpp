#include "drive/helper/posix/FdChannel.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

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
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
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
