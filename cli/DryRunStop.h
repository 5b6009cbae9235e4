// flash --dry-run: the run goes exactly as a flash does, and stops where the flash's first
// command would go to the drive. Everything before that point (start-up, the drive list,
// eligibility, the rights, the exclusive open, the confirmation) runs for real; from that point
// on, the drive hears nothing and the user sees nothing more of the run.
//
// The point is found at the transport: the first command sent through a handle the flash holds
// for itself (opened for this program alone, or the list's handle held for the flash). That
// command is not sent; the run is then stopped as a termination request before the burn stops
// it (no further command), and its closing messages are not shown.
#pragma once

#include <memory>

#include "drive/ForwardingTransport.h"
#include "platform/ForwardingPlatform.h"
#include "ui/Backend.h"

namespace fwpak::cli {

// Whether the run reached the first command of the flash; shared by the three stand-ins below.
class DryRunStop {
  public:
    bool Reached() const { return reached_; }
    void Reach() { reached_ = true; }

  private:
    bool reached_ = false;
};

// Passes the drive list's commands; the first command on a handle held for the flash, and every
// one after it, is not sent.
class DryRunTransport : public drive::ForwardingTransport {
  public:
    DryRunTransport(drive::Transport& inner, DryRunStop& stop)
        : ForwardingTransport(inner), stop_(stop) {}

    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override;

  private:
    DryRunStop& stop_;
};

// Tells the run a termination request came once the stop was reached, so it sends nothing more.
class DryRunPlatform : public platform::ForwardingPlatform {
  public:
    DryRunPlatform(platform::Platform& inner, const DryRunStop& stop)
        : ForwardingPlatform(inner), stop_(stop) {}

    bool TerminationRequested() const override {
        return stop_.Reached() || Inner().TerminationRequested();
    }

  private:
    const DryRunStop& stop_;
};

// Shows everything until the stop; after it nothing (the run's closing texts would speak of an
// interruption that did not happen), and a question there is answered No.
class DryRunBackend : public ui::Backend {
  public:
    DryRunBackend(ui::Backend& inner, const DryRunStop& stop) : inner_(inner), stop_(stop) {}

    void Changed(const ui::Control& control) override {
        if (!stop_.Reached()) inner_.Changed(control);
    }
    void Repaint(const ui::Control& control) override {
        if (!stop_.Reached()) inner_.Repaint(control);
    }
    ui::Answer MessageBox(const std::string& text, const std::string& title, ui::Icon icon,
                          ui::Buttons buttons, ui::Question question) override;
    void ShowMessage(const std::string& text) override {
        if (!stop_.Reached()) inner_.ShowMessage(text);
    }
    void SetCursor(ui::Cursor cursor) override {
        if (!stop_.Reached()) inner_.SetCursor(cursor);
    }

  private:
    ui::Backend& inner_;
    const DryRunStop& stop_;
};

}  // namespace fwpak::cli
