// The window programs on a terminal, for builds without a desktop front-end: start-up as the
// window runs it, then one FLASH (or Build) on the selected entry when the user agrees.
#include <unistd.h>
#include <cstdio>
#include <iostream>

#include "app/Main.h"
#include "package/EmbeddedRegion.h"
#include "programs/WindowFrontEnd.h"
#include "ui/terminal/TerminalBackend.h"

namespace fwpak::programs {

namespace {

class TerminalLoop : public app::MessageLoop {
  public:
    explicit TerminalLoop(ui::Backend& backend) : backend_(backend) {}
    void Run(app::TFlashForm& form) override {
        std::cout << form.Controls.Form.Caption() << "\n"
                  << form.SelectDriveLabel.Caption() << "\n";
        for (const auto& item : form.ComboBox.Items()) std::cout << "  " << item << "\n";
        if (!form.FlashButton.Enabled()) return;
        if (backend_.MessageBox("Click " + form.FlashButton.Caption() + " ?", "",
                                ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes) {
            form.FlashButton.UserClick();
        }
    }

  private:
    ui::Backend& backend_;
};

}  // namespace

int RunWindowProgram(int, char**, platform::Platform& platform, drive::Transport& transport,
                     app::Edition edition) {
    ui::TerminalBackend backend(std::cout, std::cin, {false, true, isatty(STDOUT_FILENO) == 1});
    TerminalLoop loop(backend);
    return app::RunProgram({backend, platform, transport, edition, package::EmbeddedRegion()},
                           loop);
}

}  // namespace fwpak::programs
