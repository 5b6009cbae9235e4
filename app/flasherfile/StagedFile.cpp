#include "app/flasherfile/StagedFile.h"

#include <string>
#include <system_error>

namespace fwpak::app::flasherfile {

namespace {

// An existing target must be writable in place, as creating it anew would require: opening it
// for appending changes nothing in it.
bool TargetWritable(const std::filesystem::path& target) {
    std::error_code error;
    const auto status = std::filesystem::status(target, error);
    if (!std::filesystem::exists(status)) return true;  // no file, or a link to none
    // A directory, device or pipe of that name is never replaced (nor opened: a pipe would wait).
    if (!std::filesystem::is_regular_file(status)) return false;
    std::ofstream probe(target, std::ios::binary | std::ios::app);
    return probe.is_open();
}

// A free name beside the target for the file being written.
std::filesystem::path StagingName(const std::filesystem::path& target) {
    const std::string base = target.filename().string() + ".part";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto candidate =
            target.parent_path() / (attempt == 0 ? base : base + std::to_string(attempt));
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

StagedFile::StagedFile(std::filesystem::path target) : target_(std::move(target)) {}

StagedFile::~StagedFile() {
    if (!committed_) Discard();
}

bool StagedFile::Create() {
    if (!TargetWritable(target_)) return false;
    staging_ = StagingName(target_);
    if (staging_.empty()) return false;
    out_.open(staging_, std::ios::binary | std::ios::trunc);
    if (!out_.is_open()) {
        staging_.clear();
        return false;
    }
    return true;
}

bool StagedFile::Write(std::span<const uint8_t> bytes) {
    if (!out_.is_open()) return false;
    out_.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return out_.good();
}

bool StagedFile::Commit(std::filesystem::perms permissions) {
    if (!out_.is_open()) return false;
    out_.close();
    if (out_.fail()) return false;
    std::error_code error;
    // Mode bits are kept where the file system has them; their loss does not fail the write.
    std::filesystem::permissions(staging_, permissions, std::filesystem::perm_options::replace,
                                 error);
    std::filesystem::rename(staging_, target_, error);
    if (error) return false;
    committed_ = true;
    return true;
}

void StagedFile::Discard() {
    if (out_.is_open()) out_.close();
    if (!staging_.empty()) {
        std::error_code error;
        std::filesystem::remove(staging_, error);
    }
}

}  // namespace fwpak::app::flasherfile
