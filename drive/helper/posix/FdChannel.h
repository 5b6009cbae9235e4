// The drive helper's channel over file descriptors: the helper's standard input and output, the
// pipes to a started helper, or a socket pair in tests. Writing never raises SIGPIPE's default
// action as long as the process ignores SIGPIPE (IgnoreBrokenPipes).
#pragma once

#include "drive/helper/Channel.h"

namespace fwpak::drive::helper::posix {

// A reader whose peer is gone must get an error from write, not die of SIGPIPE.
void IgnoreBrokenPipes();

class FdChannel : public Channel {
  public:
    // Reads from `in`, writes to `out`. With `owned`, both are closed on destruction.
    FdChannel(int in, int out, bool owned);
    ~FdChannel() override;
    FdChannel(const FdChannel&) = delete;
    FdChannel& operator=(const FdChannel&) = delete;

    bool Read(std::span<uint8_t> bytes) override;
    bool Write(std::span<const uint8_t> bytes) override;
    // poll(2) on the reading descriptor.
    bool AwaitData(std::chrono::milliseconds limit) override;

  protected:
    // Closes both descriptors now (when owned); later calls fail.
    void Close();

  private:
    int in_;
    int out_;
    bool owned_;
};

}  // namespace fwpak::drive::helper::posix
