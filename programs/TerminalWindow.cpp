// The window programs on a terminal, for systems without a desktop front-end yet: start-up as
// the window runs it, then one FLASH (or Build) on the selected entry when the user agrees.
#include <iostream>

#include "integrity/NativeVerifier.h"
#include "package/EmbeddedRegion.h"
#include "programs/WindowFrontEnd.h"
#include "ui/terminal/TerminalBackend.h"
#include "ui/terminal/TerminalLoop.h"

namespace fwpak::programs {

int RunWindowProgram(int, char**, platform::Platform& platform, drive::Transport& transport,
                     app::Edition edition) {
    ui::terminal::TerminalOptions options;
    options.drawProgress = platform.IsTerminal(platform::StandardStream::Output);
    options.progressLines = !options.drawProgress;
    options.columns = [&platform] {
        return platform.TerminalColumns(platform::StandardStream::Output);
    };
    ui::terminal::TerminalBackend backend(std::cout, std::cin, options);
    ui::terminal::TerminalLoop loop(std::cout, backend, true);
    const auto verifier = integrity::MakeNativeSignatureVerifier({});
    return app::RunProgram(
        {backend, platform, transport, edition, package::EmbeddedRegion(), verifier.get()}, loop);
}

}  // namespace fwpak::programs
