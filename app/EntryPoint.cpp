#include "app/EntryPoint.h"

#include <exception>

#include "app/Main.h"

namespace fwpak::app {

int RunProgram(const ProgramParts& parts, MessageLoop& loop) {
    ui::Application application(parts.backend);
    application.SetTitle(ApplicationTitle);
    try {
        TFlashForm form(FormServices{application, parts.platform, parts.transport,
                                     package::PackageView(parts.packageRegion), parts.edition});
        if (!application.QuitRequested()) loop.Run(form);
    } catch (const std::exception& error) {
        application.ShowException(error.what());
    }
    return 0;
}

}  // namespace fwpak::app
