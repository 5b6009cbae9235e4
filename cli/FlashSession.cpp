#include "cli/FlashSession.h"

#include <exception>

#include "app/Main.h"
#include "cli/ExitCode.h"
#include "ui/Application.h"
#include "ui/terminal/TerminalText.h"

namespace fwpak::cli {

namespace {

constexpr const char* kFlashCompleted = "Flash Completed.";

void ShowWindow(std::ostream& out, const app::TFlashForm& form) {
    out << "\n"
        << ui::TerminalSafe(form.Controls.Form.Caption()) << "\n"
        << ui::TerminalSafe(form.SelectDriveLabel.Caption()) << "\n";
    const auto& items = form.ComboBox.Items();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        out << (i == form.ComboBox.ItemIndex() ? "  > " : "    ")
            << ui::TerminalSafe(items[static_cast<std::size_t>(i)]) << "\n";
    }
    out << "\n";
}

}  // namespace

FlashSessionResult RunFlashSession(const FlashSessionParts& parts) {
    ui::Application application(parts.backend);
    application.SetTitle(app::ApplicationTitle);
    FlashSessionResult result;
    try {
        app::TFlashForm form(app::FormServices{application, parts.platform, parts.transport,
                                               parts.package, parts.edition});
        if (application.QuitRequested() || form.CurDrive == nullptr) {
            result.exitCode = kExitNothingDone;
            return result;
        }
        ShowWindow(parts.out, form);
        result.devicePath = form.CurDrive->DevicePath();
        const int selected = form.ComboBox.ItemIndex();

        form.FlashButton.UserClick();

        const std::string& status = form.GroupBox2.Caption();
        if (status == kFlashCompleted) {
            result.exitCode = kExitDone;
            if (selected >= 0 && selected < form.ComboBox.Count()) {
                parts.out << "\nDrive list now shows:\n    "
                          << ui::TerminalSafe(
                                 form.ComboBox.Items()[static_cast<std::size_t>(selected)])
                          << "\n";
            }
        } else {
            result.exitCode = status.empty() ? kExitNothingDone : kExitFailed;
        }
    } catch (const std::exception& error) {
        application.ShowException(error.what());
        result.exitCode = kExitFailed;
    }
    return result;
}

}  // namespace fwpak::cli
