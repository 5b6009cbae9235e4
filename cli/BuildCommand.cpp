// fwpak-cli build: the builder of template mode, byte for byte the window's output, for the
// chosen model of a database and an image file.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/flasherfile/FlasherBuild.h"
#include "app/flasherfile/ModelDatabase.h"
#include "app/flasherfile/ProgramFile.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Files.h"
#include "cli/FirmwareImage.h"
#include "cli/FlashReport.h"
#include "cli/JsonOutput.h"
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
        templatePath, keyWord, app::flasherfile::RegionExtent::Kind, false);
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

// An image that does not fill the image area is refused: a text or a program renamed to an
// image's name would otherwise become a flasher that burns it.
std::string ImageSizeRefusal(const std::string& image) {
    std::error_code error;
    const auto size = fs::file_size(image, error);
    if (error) return {};  // the builder says why it cannot read the file
    const std::string reason = NotAFirmwareImage(size);
    if (reason.empty()) return {};
    return image + ": " + reason + "; build from it anyway with --any-size";
}

// What a build ends with, for --json.
struct BuildReport {
    std::string flasher;  // the flasher written
    std::string message;  // the last text shown
};

int Build(const CliContext& context, const BuildOptions& options, BuildReport& report) {
    // With --json the standard output carries only the result.
    std::ostream& texts = options.json ? context.err : context.out;
    const auto refuse = [&](const std::string& message) {
        ReportError(context, message);
        report.message = message;
        return kExitBadInput;
    };
    const app::flasherfile::ModelDatabase database =
        app::flasherfile::ReadModelDatabase(FullPath(options.database), context.platform);
    if (!database.Ok()) {
        ReportDatabaseError(context, database);
        report.message = database.error;
        return kExitBadInput;
    }
    const int models = static_cast<int>(database.models.size());
    if (options.model < 0 || options.model >= models) {
        return refuse("--model " + std::to_string(options.model) + ": " + options.database +
                      " has " + std::to_string(models) + " model" + (models == 1 ? "" : "s") +
                      ", 0 to " + std::to_string(models - 1) + " (see fwpak-cli models)");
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
        return refuse(refusal);
    }

    // The window lists only the image files that match the model's mask; a flasher for one
    // model is never built from another model's image.
    const std::string imageName = fs::path(options.image).filename().string();
    if (!ui::MatchesMask(imageName, model.binMask)) {
        return refuse(imageName + " does not match the BINMask " + model.binMask + " of model " +
                      std::to_string(options.model) + " (" + model.model + ")");
    }

    if (!options.anySize) {
        if (const std::string notAnImage = ImageSizeRefusal(options.image); !notAnImage.empty()) {
            return refuse(notAnImage);
        }
    }

    texts << "Building " << text::TerminalSafeLine(imageName) << "  Please wait... \n"
          << std::flush;
    const app::flasherfile::FlasherBuildOutcome outcome = app::flasherfile::BuildFlasherFile(
        app::flasherfile::MakeBuildRequest(templatePath, context.keyWord, model, options.image,
                                           outDir),
        nullptr);
    if (!outcome.complete) {
        texts << text::TerminalSafe(outcome.message) << "\n" << std::flush;
        if (!outcome.reason.empty()) ReportError(context, outcome.reason);
        report.message = outcome.message;
        return kExitFailed;
    }
    const std::string name = app::flasherfile::FlasherOutputName(imageName);
    texts << "Build " << text::TerminalSafeLine(name) << " complete!\n";
    report.flasher = (outDir / name).string();
    report.message = "Build " + name + " complete!";
    return kExitDone;
}

}  // namespace

int RunBuild(const CliContext& context, const BuildOptions& options) {
    BuildReport report;
    const int exitCode = Build(context, options, report);
    if (options.json) {
        nlohmann::ordered_json document = VersionedJsonDocument();
        document["status"] = StatusName(exitCode);
        document["exit_code"] = exitCode;
        document["flasher"] = report.flasher.empty() ? nlohmann::ordered_json(nullptr)
                                                     : nlohmann::ordered_json(report.flasher);
        document["message"] = report.message.empty() ? nlohmann::ordered_json(nullptr)
                                                     : nlohmann::ordered_json(report.message);
        PrintJson(context.out, document);
    }
    return exitCode;
}

}  // namespace fwpak::cli
