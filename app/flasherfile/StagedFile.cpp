#include "app/flasherfile/StagedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace fwpak::app::flasherfile {

namespace {

// An existing target must be writable in place, as creating it anew would require: opening it
// for appending changes nothing in it. Empty when it is; otherwise the reason.
std::string TargetRefusal(const std::filesystem::path& target) {
    std::error_code error;
    const auto status = std::filesystem::status(target, error);
    if (!std::filesystem::exists(status)) return {};  // no file, or a link to none
    // A directory, device or pipe of that name is never replaced (nor opened: a pipe would wait).
    if (std::filesystem::is_directory(status)) return std::strerror(EISDIR);
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    errno = 0;
    std::ofstream probe(target, std::ios::binary | std::ios::app);
    if (!probe.is_open()) return std::strerror(errno != 0 ? errno : EACCES);
    return {};
}

}  // namespace

StagedFile::StagedFile(std::filesystem::path target) : target_(std::move(target)) {}

StagedFile::~StagedFile() {
    if (!committed_) Discard();
}

// The file being written takes the first free name of "<name>.part", "<name>.part1", ...,
// created exclusively: a name that exists (a file, a link, anything) is never opened.
bool StagedFile::Create() {
    reason_ = TargetRefusal(target_);
    if (!reason_.empty()) return false;
    // The suffix is added to the path itself: the name is never turned into text and back.
    std::filesystem::path base = target_;
    base += ".part";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto candidate = base;
        if (attempt != 0) candidate += std::to_string(attempt);
        switch (out_.CreateNew(candidate)) {
            case platform::files::Creation::Created:
                staging_ = std::move(candidate);
                return true;
            case platform::files::Creation::NameTaken:
                continue;
            case platform::files::Creation::Failed:
                return false;
        }
    }
    reason_ = std::strerror(EEXIST);
    return false;
}

bool StagedFile::Write(std::span<const uint8_t> bytes) {
    if (!out_.WriteAt(end_, bytes)) return false;
    end_ += bytes.size();
    return true;
}

bool StagedFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (!out_.WriteAt(offset, bytes)) return false;
    end_ = std::max<uint64_t>(end_, offset + bytes.size());
    return true;
}

bool StagedFile::CopyFrom(const platform::files::InputFile& input, uint64_t offset,
                          uint64_t length) {
    if (!out_.CopyFrom(input, offset, length)) return false;
    end_ = std::max(end_, offset + length);
    return true;
}

bool StagedFile::Commit(std::filesystem::perms permissions) {
    if (!out_.IsOpen()) return false;
    // Mode bits are kept where the file system has them; their loss does not fail the write.
    out_.SetPermissions(permissions);
    if (!out_.Close()) return false;
    std::error_code error;
    std::filesystem::rename(staging_, target_, error);
    if (error) {
        reason_ = error.message();
        return false;
    }
    committed_ = true;
    return true;
}

void StagedFile::Discard() {
    if (out_.IsOpen()) out_.Close();
    if (!staging_.empty()) {
        std::error_code error;
        std::filesystem::remove(staging_, error);
    }
}

}  // namespace fwpak::app::flasherfile
