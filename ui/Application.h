// The application object: title, quit request with its exit code, the exception box.
#pragma once

#include <string>

#include "ui/Backend.h"

namespace fwpak::ui {

class Application {
  public:
    explicit Application(Backend& backend) : backend_(backend) {}

    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // Posts a quit request: the message loop ends with this exit code when it sees it.
    void Terminate(int exitCode) {
        quitRequested_ = true;
        exitCode_ = exitCode;
    }
    bool QuitRequested() const { return quitRequested_; }
    int ExitCode() const { return exitCode_; }

    // The exception box.
    void ShowException(const std::string& message) {
        backend_.MessageBox(message, title_, Icon::Error, Buttons::Ok, Question::Plain);
    }

    Backend& GetBackend() { return backend_; }

  private:
    Backend& backend_;
    std::string title_;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

}  // namespace fwpak::ui
