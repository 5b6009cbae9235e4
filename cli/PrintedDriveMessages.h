// The drive channel's own messages ("Error opening: ...", "SenseCode: ...") on the error
// stream, for commands that run the channel without a window.
#pragma once

#include <ostream>

#include "common/TerminalText.h"
#include "drive/ChannelState.h"

namespace fwpak::cli {

class PrintedDriveMessages : public drive::DriveMessages {
  public:
    explicit PrintedDriveMessages(std::ostream& out) : out_(out) {}
    void ShowMessage(const std::string& text) override { out_ << text::TerminalSafe(text) << "\n"; }
    void ShowErrorBox(const std::string& text) override {
        out_ << "Error: " << text::TerminalSafe(text) << "\n";
    }

  private:
    std::ostream& out_;
};

}  // namespace fwpak::cli
