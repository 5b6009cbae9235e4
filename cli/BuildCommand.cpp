// fwpak-cli build: the builder of template mode, byte for byte the window's output, for the
// chosen model of a database and an image file.
#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/flasherfile/FlasherBuild.h"
#include "app/flasherfile/ModelDatabase.h"
#include "app/flasherfile/ProgramFile.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Files.h"
#include "common/TerminalText.h"
#include "package/PackageFile.h"
#include "ui/FileMask.h"

namespace fwpak::cli {

namespace {

namespace fs = std::filesystem;

// The image file and the output directory, or the reason why they cannot be used.
std::string CheckFiles(const std::string& image, const fs::path& outDir) {
    std::error_code error;
    if (!fs::is_regular_file(image, error)) {
        return image + ": " +
               (fs::exists(image, error) ? std::string("not a file")
                                         : std::string("No such file or directory"));
    }
    if (!fs::is_directory(outDir, error)) return outDir.string() + ": not a directory";
    return {};
}

// The template program as the builder will read it, or the reason why it is none.
std::string CheckTemplate(const fs::path& templatePath, bool defaultTemplate,
                          std::span<const uint8_t> keyWord) {
    const auto read = app::flasherfile::ReadProgramFile(
        templatePath, keyWord, app::flasherfile::RegionExtent::ImageArea, false);
    if (!read.Ok()) {
        return read.error +
               (defaultTemplate ? " (the template program; name one with --template)" : "");
    }
    switch (read.file->Kind()) {
        case package::FileKind::Template:
            return {};
        case package::FileKind::Flasher:
            return templatePath.string() + ": a flasher, not a template (its package is filled in)";
        case package::FileKind::Image:
            break;
    }
    return templatePath.string() + ": not a template of this build (its key-word is not in it)";
}

}  // namespace

int RunBuild(const CliContext& context, const BuildOptions& options) {
    const app::flasherfile::ModelDatabase database =
        app::flasherfile::ReadModelDatabase(FullPath(options.database), context.platform);
    if (!database.Ok()) {
        ReportDatabaseError(context, database, FullPath(options.database));
        return kExitBadInput;
    }
    const int models = static_cast<int>(database.models.size());
    if (options.model < 0 || options.model >= models) {
        ReportError(context, "--model " + std::to_string(options.model) + ": " + options.database +
                                 " has " + std::to_string(models) + " model" +
                                 (models == 1 ? "" : "s") + ", 0 to " + std::to_string(models - 1) +
                                 " (see fwpak-cli models)");
        return kExitBadInput;
    }
    const app::flasherfile::ModelEntry& model =
        database.models[static_cast<std::size_t>(options.model)];

    const fs::path templatePath = options.templatePath.empty()
                                      ? TemplateBeside(context.platform.ExecutablePath())
                                      : fs::path(options.templatePath);
    const fs::path outDir =
        options.outDir.empty() ? context.platform.CurrentDirectory() : fs::path(options.outDir);
    std::string refusal = CheckFiles(options.image, outDir);
    if (refusal.empty()) {
        refusal = CheckTemplate(templatePath, options.templatePath.empty(), context.keyWord);
    }
    if (!refusal.empty()) {
        ReportError(context, refusal);
        return kExitBadInput;
    }

    // The window lists only the image files that match the model's mask; a flasher for one
    // model is never built from another model's image.
    const std::string imageName = fs::path(options.image).filename().string();
    if (!ui::MatchesMask(imageName, model.binMask)) {
        ReportError(context, imageName + " does not match the BINMask " + model.binMask +
                                 " of model " + std::to_string(options.model) + " (" + model.model +
                                 ")");
        return kExitBadInput;
    }

    context.out << "Building " << text::TerminalSafeLine(imageName) << "  Please wait... \n"
                << std::flush;
    const app::flasherfile::FlasherBuildOutcome outcome = app::flasherfile::BuildFlasherFile(
        app::flasherfile::MakeBuildRequest(templatePath, context.keyWord, model, options.image,
                                           outDir),
        nullptr);
    if (!outcome.complete) {
        context.out << text::TerminalSafe(outcome.message) << "\n";
        return kExitFailed;
    }
    context.out << "Build "
                << text::TerminalSafeLine(app::flasherfile::FlasherOutputName(imageName))
                << " complete!\n";
    return kExitDone;
}

}  // namespace fwpak::cli
