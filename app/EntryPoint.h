// The program's entry: the application object, the window, the message loop.
#pragma once

#include <cstdint>
#include <span>

#include "app/Edition.h"
#include "drive/Transport.h"
#include "platform/Platform.h"
#include "ui/Backend.h"

namespace fwpak::app {

class TFlashForm;

// A front-end's message loop: shows the window and runs until it closes.
class MessageLoop {
  public:
    virtual ~MessageLoop() = default;
    virtual void Run(TFlashForm& form) = 0;
};

struct ProgramParts {
    ui::Backend& backend;
    platform::Platform& platform;
    drive::Transport& transport;
    Edition edition;
    std::span<const uint8_t> packageRegion;
};

// Sets the title, creates the window (which runs start-up) and, unless start-up asked to quit,
// runs the message loop. An exception that escapes is shown in the exception box. Returns the
// exit code, always 0.
int RunProgram(const ProgramParts& parts, MessageLoop& loop);

}  // namespace fwpak::app
