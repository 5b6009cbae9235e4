// The builder over files: the template is copied into the output by the system (never held
// in memory), found by its key-word through a small window, and only the header and the image
// are written by the program, in the order of the output, the progress told as it goes. A
// Windows flasher then gets its own PE checksum, and a signed template's certificate table is
// left out of it (FlasherPeFields.h).
#include "app/flasherfile/FlasherBuild.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "app/flasherfile/FlasherPeFields.h"
#include "app/flasherfile/FlasherWriter.h"
#include "app/flasherfile/ProgramFile.h"
#include "common/TextFormat.h"
#include "package/HeaderEncoder.h"
#include "platform/PathText.h"
#include "platform/files/StagedFile.h"

namespace fwpak::app::flasherfile {

namespace {

namespace files = platform::files;

// With someone to tell, the template is copied in pieces of this size, the progress told after
// each; without, in one piece.
constexpr uint64_t kCopyPiece = 256 * 1024;
// The image is read and written in pieces of this size through one buffer: a build holds no
// more of it than one piece.
constexpr std::size_t kImagePiece = 64 * 1024;

FlasherBuildOutcome Failed(std::string message, std::optional<uint32_t> imageSize = {}) {
    FlasherBuildOutcome outcome;
    outcome.message = std::move(message);
    outcome.imageSize = imageSize;
    return outcome;
}

// A failure with a file, and the system's reason for it.
FlasherBuildOutcome FailedWith(std::string message, const std::filesystem::path& path,
                               const std::string& reason, std::optional<uint32_t> imageSize = {}) {
    FlasherBuildOutcome outcome = Failed(std::move(message), imageSize);
    if (!reason.empty()) outcome.reason = platform::PathToText(path) + ": " + reason;
    return outcome;
}

// The output, written front to back: the template up to and with the key-word, the header, the
// image, the rest of the template.
class OutputWriter {
  public:
    OutputWriter(files::StagedFile& output, const files::InputFile& program,
                 std::size_t keyWordPosition, std::size_t imageSize, FlasherBuildProgress* progress)
        : output_(output),
          program_(program),
          keyWordPosition_(keyWordPosition),
          imageSize_(imageSize),
          progress_(progress) {}

    bool CopyProgram(uint64_t from, uint64_t to) {
        for (uint64_t at = from; at < to;) {
            const uint64_t next = progress_ ? std::min(to, (at / kCopyPiece + 1) * kCopyPiece) : to;
            if (!output_.CopyFrom(program_, at, next - at)) return false;
            at = next;
            Told(at);
        }
        return true;
    }

    bool Write(uint64_t at, std::span<const uint8_t> bytes) {
        if (!output_.WriteAt(at, bytes)) return false;
        Told(at + bytes.size());
        return true;
    }

    // The first `size` bytes of `image` at `at`; the progress told once, when all are written.
    // A file that ends before `size` bytes (it changed since it was measured) fails the build:
    // the header already says `size`.
    // The image's bytes are added to `sum` as they are written, when there is one.
    bool WriteImage(uint64_t at, const files::InputFile& image, std::size_t size,
                    integrity::PeChecksumSum* sum, bool& readFailed) {
        const auto piece = std::make_unique_for_overwrite<uint8_t[]>(kImagePiece);
        for (std::size_t done = 0; done < size;) {
            const std::span<uint8_t> buffer(piece.get(), std::min(kImagePiece, size - done));
            const auto got = image.ReadAt(done, buffer);
            if (!got || *got != buffer.size()) {
                readFailed = true;
                return false;
            }
            if (!output_.WriteAt(at + done, buffer)) return false;
            if (sum) sum->Add(at + done, buffer);
            done += buffer.size();
        }
        Told(at + size);
        return true;
    }

    // The program's bytes [from, to) written `shift` bytes earlier in the output: what follows a
    // certificate table left out. Through a small buffer: it is rare, and never large.
    bool CopyProgramShifted(uint64_t from, uint64_t to, uint64_t shift) {
        const auto piece = std::make_unique_for_overwrite<uint8_t[]>(kImagePiece);
        for (uint64_t at = from; at < to;) {
            const std::span<uint8_t> buffer(
                piece.get(), static_cast<std::size_t>(std::min<uint64_t>(kImagePiece, to - at)));
            const auto got = program_.ReadAt(at, buffer);
            if (!got || *got != buffer.size()) return false;
            if (!output_.WriteAt(at - shift, buffer)) return false;
            at += buffer.size();
        }
        return true;
    }

    // Told once all is written when a table was left out: the whole template counts.
    void Done() { Told(program_.Size()); }

  private:
    void Told(uint64_t written) {
        if (!progress_) return;
        progress_->StepsMade(ProgressStepsAt(static_cast<std::size_t>(written), keyWordPosition_,
                                             imageSize_,
                                             static_cast<std::size_t>(program_.Size())));
    }

    files::StagedFile& output_;
    const files::InputFile& program_;
    std::size_t keyWordPosition_;
    std::size_t imageSize_;
    FlasherBuildProgress* progress_;
};

FlasherBuildOutcome Refused(FlasherBuildRefusal refusal, std::string reason = {}) {
    FlasherBuildOutcome outcome;
    outcome.refusal = refusal;
    outcome.reason = std::move(reason);
    return outcome;
}

// The request's checks, in their order, over the image file as it was opened. The template is
// opened and scanned here once, for the build to go on with.
std::optional<FlasherBuildOutcome> CheckRequest(const FlasherBuildRequest& request,
                                                const files::InputFile& image,
                                                files::InputFile& program,
                                                std::optional<package::FileScan>& scan) {
    using enum FlasherBuildRefusal;
    switch (image.Refusal()) {
        case files::OpenRefusal::Missing:
            return Refused(ImageMissing);
        case files::OpenRefusal::NotARegularFile:
            return Refused(ImageNotAFile);
        default:
            break;  // an unreadable file fails the build as the window's would
    }
    std::error_code error;
    if (!std::filesystem::is_directory(request.outputDirectory, error)) {
        return Refused(OutputNotADirectory);
    }
    const std::string templateName = platform::PathToText(request.templatePath);
    if (const std::string why = program.Open(request.templatePath, files::kProgramLimit);
        !why.empty()) {
        return Refused(TemplateUnreadable, templateName + ": " + why);
    }
    const std::string readError = templateName + ": " + std::strerror(EIO);
    scan = FindKeyWordInFile(program, request.keyWord);
    if (scan->readFailed) return Refused(TemplateUnreadable, readError);
    if (!scan->position) return Refused(TemplateWithoutKeyWord);
    const auto kind = ProgramKindAt(program, *scan->position);
    if (!kind) return Refused(TemplateUnreadable, readError);
    if (*kind == package::FileKind::Flasher) return Refused(TemplateIsAFlasher);
    if (*kind != package::FileKind::Template) return Refused(TemplateWithoutKeyWord);

    const FlasherBuildChecks& checks = *request.checks;
    if (checks.imageNameFits && !checks.imageNameFits(request.imagePath.filename().string())) {
        return Refused(ImageNameOutsideMask);
    }
    if (checks.imageFillsArea && image.Size() != package::kImageAreaSize) {
        FlasherBuildOutcome outcome = Refused(ImageNotAreaSize);
        outcome.imageFileSize = image.Size();
        return outcome;
    }
    return std::nullopt;
}

}  // namespace

std::string FlasherOutputName(std::string_view imageFileName) {
    return text::RightAligned(imageFileName, 4) + ".EXE";
}

FlasherBuildRequest MakeBuildRequest(const std::filesystem::path& templatePath,
                                     std::span<const uint8_t> keyWord, const ModelEntry& model,
                                     const std::filesystem::path& imagePath,
                                     const std::filesystem::path& outputDirectory) {
    return {templatePath, keyWord,         NormalisedForPackage(model),
            imagePath,    outputDirectory, nullptr};
}

FlasherBuildOutcome BuildFlasherFile(const FlasherBuildRequest& request,
                                     FlasherBuildProgress* progress) {
    const std::string imageName = platform::PathToText(request.imagePath.filename());
    const std::string programName = platform::PathToText(request.templatePath.filename());
    const std::string outputName = FlasherOutputName(imageName);

    files::InputFile imageFile;
    const std::string imageWhy = imageFile.Open(request.imagePath, files::kImageFileLimit);
    files::InputFile program;
    std::optional<package::FileScan> scan;
    if (request.checks) {
        if (auto refused = CheckRequest(request, imageFile, program, scan)) return *refused;
        if (request.checks->passed) request.checks->passed();
    }
    if (!imageWhy.empty()) {
        return FailedWith("Open " + imageName + " fail!", request.imagePath, imageWhy);
    }
    // An image longer than the image area would overwrite what the program keeps behind its
    // package region: refused before anything is written.
    if (imageFile.Size() > package::kImageAreaSize) {
        return Failed("Building fail: " + imageName + " is " + std::to_string(imageFile.Size()) +
                      " bytes long, longer than the image area of " +
                      std::to_string(package::kImageAreaSize) + " bytes");
    }
    const auto imageSize = static_cast<uint32_t>(imageFile.Size());

    if (const std::string why =
            program.IsOpen() ? "" : program.Open(request.templatePath, files::kProgramLimit);
        !why.empty()) {
        return FailedWith("Open " + platform::PathToText(request.templatePath) + " fail!",
                          request.templatePath, why, imageSize);
    }
    const auto length = static_cast<std::size_t>(program.Size());
    if (progress) progress->Begin(length);

    files::StagedFile output(request.outputDirectory / platform::PathFromText(outputName));
    if (!output.Create()) {
        return FailedWith("Create " + outputName + " Fail", output.Target(), output.FailureReason(),
                          imageSize);
    }

    if (!scan) scan = FindKeyWordInFile(program, request.keyWord);
    if (scan->readFailed) {
        return Failed("Open " + platform::PathToText(request.templatePath) + " fail!", imageSize);
    }
    if (!scan->position) {
        return Failed("Building fail: not found key-word in " + programName, imageSize);
    }
    const auto keyWordPosition = static_cast<std::size_t>(*scan->position);
    const std::size_t fieldsAt = keyWordPosition + package::kKeyWordSize;
    const std::size_t imageAt = keyWordPosition + package::kHeaderSize;
    if (imageAt + imageSize > length) {
        return Failed("Building fail: some problem in " + programName, imageSize);
    }
    // A Windows template: the flasher gets its own checksum and no certificate table. One whose
    // fields or table lie where the package goes is damaged: nothing is written from it.
    std::optional<PeOutputPlan> pe;
    if (const auto layout = ReadTemplatePeLayout(program)) {
        pe = PlanPeOutput(*layout, length, fieldsAt, imageAt + imageSize);
        if (!pe) return Failed("Building fail: some problem in " + programName, imageSize);
    }
    const bool dropsTable = pe && pe->DropsTable();
    // The template's bytes that keep their place: all but the table and what follows it.
    const uint64_t keptEnd = dropsTable ? pe->tableOffset : length;
    const uint64_t tableEnd = dropsTable ? pe->tableOffset + pe->tableSize : length;
    std::optional<integrity::PeChecksumSum> sum;
    if (pe) {
        sum.emplace(pe->layout.checksumOffset);
        if (dropsTable) sum->Skip(pe->layout.certDirectoryOffset, 8);
    }

    const auto fields = package::EncodeHeaderFields({request.model.model, request.model.inquiry,
                                                     request.model.fwRange, request.model.vendor,
                                                     request.model.note, imageName, imageSize});
    std::error_code error;
    const auto permissions = std::filesystem::status(request.templatePath, error).permissions() &
                             std::filesystem::perms::all;
    OutputWriter writer(output, program, keyWordPosition, imageSize, progress);
    bool imageReadFailed = false;
    // Telling someone, the output is written front to back, so the progress moves forward with
    // it. Telling nobody, the template is copied whole first, as a copy of the file is (one copy
    // from the file's start is the system's fastest; two around the region cost a tenth more),
    // and the header and the image are written over it: the same bytes in the end.
    const bool inOrder = progress != nullptr;
    bool written =
        writer.CopyProgram(0, inOrder ? fieldsAt : keptEnd) && writer.Write(fieldsAt, fields) &&
        writer.WriteImage(imageAt, imageFile, imageSize, sum ? &*sum : nullptr, imageReadFailed) &&
        (!inOrder || writer.CopyProgram(imageAt + imageSize, keptEnd)) &&
        writer.CopyProgramShifted(tableEnd, length, tableEnd - keptEnd);
    if (imageReadFailed) return Failed("Open " + imageName + " fail!");
    if (written && pe) {
        // The rest of the sum is read from the template, as it stands in the flasher.
        if (!SumTemplateBytes(program, 0, fieldsAt, 0, *sum) ||
            !SumTemplateBytes(program, imageAt + imageSize, keptEnd, imageAt + imageSize, *sum) ||
            !SumTemplateBytes(program, tableEnd, length, keptEnd, *sum)) {
            return Failed("Open " + platform::PathToText(request.templatePath) + " fail!",
                          imageSize);
        }
        sum->Add(fieldsAt, fields);
        std::array<uint8_t, 8> entry{};
        if (dropsTable) written = output.WriteAt(pe->layout.certDirectoryOffset, entry);
        integrity::WriteLe32(entry, 0, sum->Checksum(pe->outputLength));
        written = written && output.WriteAt(pe->layout.checksumOffset, std::span(entry).first(4));
    }
    if (written && dropsTable) writer.Done();
    if (!written || !output.Commit(permissions)) {
        return FailedWith("Write " + outputName + " Fail", output.Target(), output.FailureReason(),
                          imageSize);
    }

    FlasherBuildOutcome outcome;
    outcome.complete = true;
    outcome.imageSize = imageSize;
    outcome.outputPath = output.Target();
    return outcome;
}

}  // namespace fwpak::app::flasherfile
