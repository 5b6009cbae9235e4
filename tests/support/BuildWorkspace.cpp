/*
 * Gives tests a real template program to build from, copied into scratch so that nothing touches
 * the original. The constructor makes the copy and points the fake platform at it; Start then
 * opens the form, and Choose works through that form, so it needs Start first. The static helpers
 * read the built files themselves and need no workspace.
 */
#include "support/BuildWorkspace.h"
#include "package/KeyWordSearch.h"

#include <algorithm>
#include <stdexcept>

#include "app/flasherfile/FlasherWriter.h"
#include "package/EmbeddedRegion.h"
#include "package/PackageLayout.h"
#include "support/Packages.h"

namespace fwpak::test {

BuildWorkspace::BuildWorkspace() {
    const std::filesystem::path source = FWPAK_TEMPLATE_EXECUTABLE;
    std::filesystem::copy_file(source, ProgramPath());
    std::filesystem::permissions(ProgramPath(), std::filesystem::status(source).permissions());
    window.platform.executablePath = ProgramPath();
    window.platform.currentDirectory = dir.Path();
}

// Read from disk on the first call only; the reference stays good for later calls.
const std::vector<uint8_t>& BuildWorkspace::TemplateBytes() {
    static const std::vector<uint8_t> bytes = ReadBytes(FWPAK_TEMPLATE_EXECUTABLE);
    return bytes;
}

// Taken from the region embedded in the test program itself, so TemplateKeyWordPosition finds it
// only if the template carries the same bytes, and throws otherwise.
std::vector<uint8_t> BuildWorkspace::KeyWord() {
    const auto own = package::EmbeddedRegion().first(package::kKeyWordSize);
    return {own.begin(), own.end()};
}

std::size_t BuildWorkspace::TemplateKeyWordPosition() {
    const auto position = package::FindKeyWord(TemplateBytes(), KeyWord());
    if (!position) throw std::runtime_error("the template program holds no key-word");
    return *position;
}

std::vector<uint8_t> BuildWorkspace::SampleImage(std::string_view name) {
    return ReadBytes(std::filesystem::path(FWPAK_SAMPLE_DIR) / name);
}

app::TFlashForm& BuildWorkspace::Start() {
    return window.Start(TemplateRegion());
}

void BuildWorkspace::Choose(int model, std::string_view fileName) {
    form().ComboBox.UserSelect(model);
    const auto& items = form().FileListBox1.Items();
    const auto found = std::find(items.begin(), items.end(), fileName);
    // Without this check a missing name would click the row one past the last.
    if (found == items.end())
        throw std::runtime_error("not in the file list: " + std::string(fileName));
    form().FileListBox1.UserClick(static_cast<int>(found - items.begin()));
}

}  // namespace fwpak::test
