#include "programs/WindowWiring.h"

#include "drive/AnsweringTransport.h"
#include "integrity/NativeVerifier.h"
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
    // The program checks its own file at start: no certificate is trusted for that, since only
    // a damaged file stops it.
    const auto verifier = integrity::MakeNativeSignatureVerifier({});
    return app::RunProgram(
        {backend, answeringPlatform, answering, edition, package::EmbeddedRegion(), verifier.get()},
        loop);
}

}  // namespace fwpak::programs
