// fwpak-cli build: the builder of template mode, byte for byte the window's output, for the
// chosen model of a database and an image file.

#include <filesystem>
#include <ostream>
#include <string_view>
#include <vector>

#include "app/flasherfile/FlasherBuild.h"
#include "app/flasherfile/ModelDatabase.h"
#include "cli/BuildReport.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/Files.h"
#include "cli/SignCommand.h"
#include "common/TerminalText.h"
#include "ui/FileMask.h"

namespace fwpak::cli {

namespace {

namespace fs = std::filesystem;

// The text of a refused build: the file or the flag at fault, and why.
std::string RefusalText(const app::flasherfile::FlasherBuildOutcome& outcome,
                        const BuildOptions& options, const fs::path& templatePath,
                        const fs::path& outDir) {
    using enum app::flasherfile::FlasherBuildRefusal;
    switch (outcome.refusal) {
        case None:
            break;
        case ImageMissing:
            return options.image + ": No such file or directory";
        case ImageNotAFile:
            return options.image + ": not a file";
        case OutputNotADirectory:
            return outDir.string() + ": not a directory";
        case TemplateUnreadable:
            return outcome.reason + (options.templatePath.empty()
                                         ? " (the template program; name one with --template)"
                                         : "");
        case TemplateIsAFlasher:
            return templatePath.string() + ": a flasher, not a template (its package is filled in)";
        case TemplateWithoutKeyWord:
            return templatePath.string() +
                   ": not a template of this build (its key-word is not in it)";
        case ImageNameOutsideMask:
            break;  // told with the model, below
        case ImageNotAreaSize:
            // An image that does not fill the image area is refused: a text or a program
            // renamed to an image's name would otherwise become a flasher that burns it.
            return options.image + ": " + NotAFirmwareImage(outcome.imageFileSize) +
                   "; build from it anyway with --any-size";
    }
    return {};
}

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
    report.warnings = database.warnings;
    if (!database.Ok()) {
        ReportDatabaseError(context, database);
        report.message = database.error;
        report.reason = database.loadFailure;
        return kExitBadInput;
    }
    ReportDatabaseWarnings(context, database);
    const int models = static_cast<int>(database.models.size());
    if (options.model < 0 || options.model >= models) {
        return refuse("--model " + std::to_string(options.model) + ": " + options.database +
                      " has " + std::to_string(models) + " model" + (models == 1 ? "" : "s") +
                      ", 0 to " + std::to_string(models - 1) + " (see fwpak-cli models)");
    }
    const app::flasherfile::ModelEntry& model =
        database.models[static_cast<std::size_t>(options.model)];
    // A flasher that was to be signed is not written when the key cannot sign.
    const SigningFlags signing{options.signKey, options.signCert, options.signChain};
    if (signing.Given()) {
        if (const std::string error = SigningFilesError(signing); !error.empty()) {
            return refuse(error);
        }
    }

    const fs::path templatePath = options.templatePath.empty()
                                      ? TemplateBeside(context.platform.ExecutablePath())
                                      : fs::path(options.templatePath);
    const fs::path outDir =
        options.outDir.empty() ? context.platform.CurrentDirectory() : fs::path(options.outDir);
    const std::string imageName = fs::path(options.image).filename().string();
    // The window lists only the image files that match the model's mask; a flasher for one
    // model is never built from another model's image.
    app::flasherfile::FlasherBuildChecks checks;
    checks.imageNameFits = [&model](std::string_view name) {
        return ui::MatchesMask(name, model.binMask);
    };
    checks.imageFillsArea = !options.anySize;
    checks.passed = [&] {
        texts << "Building " << text::TerminalSafeLine(imageName) << "  Please wait... \n"
              << std::flush;
    };
    app::flasherfile::FlasherBuildRequest request = app::flasherfile::MakeBuildRequest(
        templatePath, context.keyWord, model, options.image, outDir);
    request.checks = &checks;
    const app::flasherfile::FlasherBuildOutcome outcome =
        app::flasherfile::BuildFlasherFile(request, nullptr);
    if (outcome.refusal == app::flasherfile::FlasherBuildRefusal::ImageNameOutsideMask) {
        return refuse(imageName + " does not match the BINMask " + model.binMask + " of model " +
                      std::to_string(options.model) + " (" + model.model + ")");
    }
    if (outcome.refusal != app::flasherfile::FlasherBuildRefusal::None) {
        return refuse(RefusalText(outcome, options, templatePath, outDir));
    }
    if (!outcome.complete) {
        texts << text::TerminalSafe(outcome.message) << "\n" << std::flush;
        if (!outcome.reason.empty()) ReportError(context, outcome.reason);
        report.message = outcome.message;
        report.reason = outcome.reason;
        return kExitFailed;
    }
    const std::string name = outcome.outputPath.filename().string();
    texts << "Build " << text::TerminalSafeLine(name) << " complete!\n";
    report.flasher = outcome.outputPath.string();
    report.message = "Build " + name + " complete!";
    if (signing.Given()) {
        SignReport signReport;
        const int signed_ = SignFile(context, outcome.outputPath, signing, texts, signReport);
        report.message = signReport.message;
        report.signature = signReport.signature;
        return signed_;
    }
    return kExitDone;
}

}  // namespace

int RunBuild(const CliContext& context, const BuildOptions& options) {
    BuildReport report;
    report.signRequested = !options.signKey.empty();
    report.exitCode = Build(context, options, report);
    if (options.json) PrintBuildReport(context.out, report);
    return report.exitCode;
}

}  // namespace fwpak::cli
