// An output file written beside its final name ("<name>.part", created exclusively) and renamed
// into place only when complete, so a failed write never leaves a damaged file, nor replaces a
// good one of that name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/files/Files.h"

namespace fwpak::platform::files {

class StagedFile {
  public:
    explicit StagedFile(std::filesystem::path target);
    // Removes the file being written unless it was committed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Starts the file beside the target. False (and nothing created) when the target cannot be
    // written: it is a directory, a file that may not be written (read-only, a running
    // program), or the directory takes no new file.
    bool Create();
    // Appends to what was written so far.
    bool Write(std::span<const uint8_t> bytes);
    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Bytes [offset, offset + length) of `input` to the same place in the file (by the system
    // where it can).
    bool CopyFrom(const InputFile& input, uint64_t offset, uint64_t length);
    // Completes the file, gives it `permissions` (as far as the file system keeps them) and
    // puts it in place of the target.
    bool Commit(std::filesystem::perms permissions);

    const std::filesystem::path& Target() const { return target_; }
    // After a failed step: the system's reason ("Permission denied", "No space left on
    // device"); empty when nothing failed.
    std::string FailureReason() const { return reason_.empty() ? out_.FailureReason() : reason_; }

  private:
    void Discard();

    std::filesystem::path target_;
    std::filesystem::path staging_;
    OutputFile out_;
    uint64_t end_ = 0;  // where Write appends
    bool committed_ = false;
    std::string reason_;  // a failure outside the output file (the target, the rename)
};

}  // namespace fwpak::platform::files
