// Writing an output flasher file: the template executable, the chosen model and an image file
// in; "%4.4s.EXE" beside the other output files out, or the message that tells why not. The
// window's builder and the command line share it, messages included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/flasherfile/ModelDatabase.h"

namespace fwpak::app::flasherfile {

struct FlasherBuildRequest {
    std::filesystem::path templatePath;  // the running program's executable
    std::span<const uint8_t> keyWord;    // the 15 key-word bytes, from memory
    ModelEntry model;                    // normalised for the package
    std::filesystem::path imagePath;     // directory and name of the image file
    std::filesystem::path outputDirectory;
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
    // After a failure: the message to show.
    std::string message;
    // After a failure with a file: "PATH: the system's reason" (the window shows only the
    // message; the command line adds this).
    std::string reason;
    // The image's length, once the image file was read.
    std::optional<uint32_t> imageSize;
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

// Builds the flasher. Every failure leaves the output directory as it was.
FlasherBuildOutcome BuildFlasherFile(const FlasherBuildRequest& request,
                                     FlasherBuildProgress* progress);

}  // namespace fwpak::app::flasherfile
