// A scratch directory holding a copy of the real template program ("Fwpak"), its model
// database and image files, with a template-mode window started on it: the program's file is
// what the builder copies, the directory is the current directory where flashers appear.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/Main.h"
#include "support/FormFixture.h"
#include "support/ScratchDirectory.h"

namespace fwpak::test {

class BuildWorkspace {
  public:
    BuildWorkspace();

    // The template program as the build made it, and where its key-word stands.
    static const std::vector<uint8_t>& TemplateBytes();
    static std::size_t TemplateKeyWordPosition();
    static std::vector<uint8_t> KeyWord();
    // A sample image written by the build's sample data generator.
    static std::vector<uint8_t> SampleImage(std::string_view name);

    std::filesystem::path ProgramPath() const { return dir / "Fwpak"; }
    void WriteDatabase(std::string_view text) { WriteText(dir / "Fwpak.INI", text); }
    void WriteImage(std::string_view name, const std::vector<uint8_t>& bytes) {
        WriteBytes(dir / name, bytes);
    }
    void CopySampleImage(std::string_view name) { WriteImage(name, SampleImage(name)); }

    // Starts the window in template mode (the database must be written first).
    app::TFlashForm& Start();
    // Chooses a model in the drop-down and an image file in the file list.
    void Choose(int model, std::string_view fileName);
    // Clicks Build.
    void Build() { form().FlashButton.UserClick(); }

    app::TFlashForm& form() { return *window.form; }

    ScratchDirectory dir;
    FormFixture window;
};

}  // namespace fwpak::test
