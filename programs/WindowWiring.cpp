#include "programs/WindowWiring.h"

#include "drive/AnsweringTransport.h"
#include "package/EmbeddedRegion.h"
#include "platform/AnsweringPlatform.h"
#include "ui/FormWindowLoop.h"

namespace fwpak::programs {

int RunInWindow(ui::Backend& backend, ui::FormWindow& window, platform::Platform& platform,
                drive::Transport& transport, app::Edition edition) {
    ui::FormWindowLoop loop(window, backend);
    // While a drive command is out (a burn takes minutes) and while the program waits for the
    // drive to become ready, the window goes on answering.
    const auto keepAnswering = [&window] { window.KeepAnswering(); };
    drive::AnsweringTransport answering(transport, keepAnswering);
    platform::AnsweringPlatform answeringPlatform(platform, keepAnswering);
    return app::RunProgram(
        {backend, answeringPlatform, answering, edition, package::EmbeddedRegion()}, loop);
}

}  // namespace fwpak::programs
