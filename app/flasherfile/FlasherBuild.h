// Writing an output flasher file: the template executable, the chosen model and an image file
// in; "%4.4s.EXE" beside the other output files out, or the message that tells why not. The
// window's builder and the command line share it, messages included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/flasherfile/ModelDatabase.h"

namespace fwpak::app::flasherfile {

// What the command line refuses before anything is written, each case answered by a refusal
// of its own kind (FlasherBuildRefusal). The window's Build button asks for none of them: its
// lists offer only files that are there, and it says "Open ... fail!" of the others.
struct FlasherBuildChecks {
    // Whether the image file's name fits the chosen model (its BINMask); no test when empty.
    std::function<bool(std::string_view imageFileName)> imageNameFits;
    // The image file must fill the image area exactly, as every firmware image does.
    bool imageFillsArea = true;
    // Told once every check has passed, before anything is written.
    std::function<void()> passed;
};

struct FlasherBuildRequest {
    std::filesystem::path templatePath;  // the running program's executable
    std::span<const uint8_t> keyWord;    // the 15 key-word bytes, from memory
    ModelEntry model;                    // normalised for the package
    std::filesystem::path imagePath;     // directory and name of the image file
    std::filesystem::path outputDirectory;
    const FlasherBuildChecks* checks = nullptr;  // none: the window's build
};

// Why a build with checks was refused, in the order they are made: the image file, the output
// directory, the template, the image's name, the image's length.
enum class FlasherBuildRefusal {
    None,
    ImageMissing,            // nothing at the image path
    ImageNotAFile,           // a directory, a device, a pipe
    OutputNotADirectory,     // the output directory is none
    TemplateUnreadable,      // FlasherBuildOutcome::reason says why
    TemplateIsAFlasher,      // its package is filled in
    TemplateWithoutKeyWord,  // not a template of this build
    ImageNameOutsideMask,    // the name does not fit the model
    ImageNotAreaSize,        // FlasherBuildOutcome::imageFileSize is the file's length
};

// Told how far the build is: once the template's length is known, and as the output is written.
class FlasherBuildProgress {
  public:
    virtual ~FlasherBuildProgress() = default;
    virtual void Begin(std::size_t templateLength) = 0;
    // The steps of 1024 made so far (ProgressStepsAt), never fewer than before.
    virtual void StepsMade(std::size_t steps) = 0;
};

struct FlasherBuildOutcome {
    bool complete = false;
    // A refused build wrote nothing and has no message: the caller tells the refusal.
    FlasherBuildRefusal refusal = FlasherBuildRefusal::None;
    // The image file's length, when refused for it.
    uint64_t imageFileSize = 0;
    // After a failure: the message to show.
    std::string message;
    // After a failure with a file, or a refused template: "PATH: the system's reason" (the
    // window shows only the message; the command line adds this).
    std::string reason;
    // The image's length, once the image file was read.
    std::optional<uint32_t> imageSize;
    // The flasher written ("%4.4s.EXE" in the output directory), once complete.
    std::filesystem::path outputPath;
};

// "%4.4s.EXE" of the image file's name.
std::string FlasherOutputName(std::string_view imageFileName);

// The request for the flasher of `model` as the model database gives it (normalised here for
// the package), built from `imagePath` into `outputDirectory`.
FlasherBuildRequest MakeBuildRequest(const std::filesystem::path& templatePath,
                                     std::span<const uint8_t> keyWord, const ModelEntry& model,
                                     const std::filesystem::path& imagePath,
                                     const std::filesystem::path& outputDirectory);

// Builds the flasher, after the request's checks when it has them. Every failure and every
// refusal leaves the output directory as it was.
FlasherBuildOutcome BuildFlasherFile(const FlasherBuildRequest& request,
                                     FlasherBuildProgress* progress);

}  // namespace fwpak::app::flasherfile
