// The window programs on Windows: the program in its Win32 window.
#include "app/Main.h"
#include "drive/AnsweringTransport.h"
#include "package/EmbeddedRegion.h"
#include "programs/WindowFrontEnd.h"
#include "ui/win32/Win32Backend.h"
#include "ui/win32/Win32MessageLoop.h"

namespace fwpak::programs {

namespace {

// The program's entry hands the window to a loop that sees only the form's controls and the
// application.
class FormLoop : public app::MessageLoop {
  public:
    explicit FormLoop(ui::MessageLoop& loop) : loop_(loop) {}
    void Run(app::TFlashForm& form) override { loop_.Run(form.Controls, form.Application()); }

  private:
    ui::MessageLoop& loop_;
};

}  // namespace

int RunWindowProgram(int, char**, platform::Platform& platform, drive::Transport& transport,
                     app::Edition edition) {
    ui::win32::Win32Backend backend(app::ApplicationTitle);
    ui::win32::Win32MessageLoop windowLoop(backend);
    FormLoop loop(windowLoop);
    // While a drive command is out (a burn takes minutes), the window goes on answering.
    drive::AnsweringTransport answering(transport, [&backend] { backend.Form().KeepAnswering(); });
    return app::RunProgram({backend, platform, answering, edition, package::EmbeddedRegion()},
                           loop);
}

}  // namespace fwpak::programs
