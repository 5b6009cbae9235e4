#include "app/flasherfile/FlasherBuild.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "app/flasherfile/FileBytes.h"
#include "app/flasherfile/FlasherWriter.h"
#include "app/flasherfile/StagedFile.h"
#include "common/TextFormat.h"
#include "package/HeaderEncoder.h"

namespace fwpak::app::flasherfile {

namespace {

// The output is written in pieces of this size, the progress told after each.
constexpr std::size_t kWritePiece = 64 * 1024;

FlasherBuildOutcome Failed(std::string message, std::optional<uint32_t> imageSize = {}) {
    FlasherBuildOutcome outcome;
    outcome.message = std::move(message);
    outcome.imageSize = imageSize;
    return outcome;
}

bool WriteInPieces(StagedFile& output, std::span<const uint8_t> bytes, std::size_t keyWordPosition,
                   std::size_t imageSize, FlasherBuildProgress* progress) {
    for (std::size_t written = 0; written < bytes.size();) {
        const std::size_t piece = std::min(kWritePiece, bytes.size() - written);
        if (!output.Write(bytes.subspan(written, piece))) return false;
        written += piece;
        if (progress) {
            progress->StepsMade(ProgressStepsAt(written, keyWordPosition, imageSize, bytes.size()));
        }
    }
    return true;
}

}  // namespace

std::string FlasherOutputName(std::string_view imageFileName) {
    return text::RightAligned(imageFileName, 4) + ".EXE";
}

FlasherBuildRequest MakeBuildRequest(const std::filesystem::path& templatePath,
                                     std::span<const uint8_t> keyWord, const ModelEntry& model,
                                     const std::filesystem::path& imagePath,
                                     const std::filesystem::path& outputDirectory) {
    return {templatePath, keyWord, NormalisedForPackage(model), imagePath, outputDirectory};
}

FlasherBuildOutcome BuildFlasherFile(const FlasherBuildRequest& request,
                                     FlasherBuildProgress* progress) {
    const std::string imageName = request.imagePath.filename().string();
    const std::string programName = request.templatePath.filename().string();
    const std::string outputName = FlasherOutputName(imageName);

    const FileBytes image = ReadFileBytes(request.imagePath, package::kImageAreaSize);
    if (!image.opened || (image.length <= package::kImageAreaSize && !image.read)) {
        return Failed("Open " + imageName + " fail!");
    }
    // An image longer than the image area would overwrite what the program keeps behind its
    // package region: refused before anything is written.
    if (!image.read) {
        return Failed("Building fail: " + imageName + " is " + std::to_string(image.length) +
                      " bytes long, longer than the image area of " +
                      std::to_string(package::kImageAreaSize) + " bytes");
    }
    const auto imageSize = static_cast<uint32_t>(image.length);

    FileBytes executable = ReadFileBytes(request.templatePath);
    if (!executable.read) {
        return Failed("Open " + request.templatePath.string() + " fail!", imageSize);
    }
    if (progress) progress->Begin(executable.bytes.size());

    StagedFile output(request.outputDirectory / outputName);
    if (!output.Create()) return Failed("Create " + outputName + " Fail", imageSize);

    const auto fields = package::EncodeHeaderFields({request.model.model, request.model.inquiry,
                                                     request.model.fwRange, request.model.vendor,
                                                     request.model.note, imageName, imageSize});
    const FlasherBytes flasher =
        WriteFlasher(std::move(executable.bytes), request.keyWord, fields, image.bytes);
    switch (flasher.fault) {
        case FlasherFault::None:
            break;
        case FlasherFault::KeyWordNotFound:
            return Failed("Building fail: not found key-word in " + programName, imageSize);
        case FlasherFault::ImageRunsPastEnd:
        case FlasherFault::ImageTooLong:
            return Failed("Building fail: some problem in " + programName, imageSize);
    }

    std::error_code error;
    const auto permissions = std::filesystem::status(request.templatePath, error).permissions() &
                             std::filesystem::perms::all;
    if (!WriteInPieces(output, flasher.bytes, flasher.keyWordPosition, imageSize, progress) ||
        !output.Commit(permissions)) {
        return Failed("Write " + outputName + " Fail", imageSize);
    }

    FlasherBuildOutcome outcome;
    outcome.complete = true;
    outcome.imageSize = imageSize;
    outcome.outputPath = output.Target();
    return outcome;
}

}  // namespace fwpak::app::flasherfile
