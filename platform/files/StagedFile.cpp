// The output written beside its target and moved into place by the file layer's adapter.
#include "platform/files/StagedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace fwpak::platform::files {

StagedFile::StagedFile(std::filesystem::path target) : target_(std::move(target)) {}

StagedFile::~StagedFile() {
    if (!committed_) Discard();
}

// The file being written takes the first free name of "<name>.part", "<name>.part1", ...,
// created exclusively: a name that exists (a file, a link, anything) is never opened.
bool StagedFile::Create() {
    reason_ = ReplacementRefusal(target_);
    if (!reason_.empty()) return false;
    // The suffix is added to the path itself: the name is never turned into text and back.
    std::filesystem::path base = target_;
    base += ".part";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto candidate = base;
        if (attempt != 0) candidate += std::to_string(attempt);
        switch (out_.CreateNew(candidate)) {
            case Creation::Created:
                staging_ = std::move(candidate);
                return true;
            case Creation::NameTaken:
                continue;
            case Creation::Failed:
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

bool StagedFile::CopyFrom(const InputFile& input, uint64_t offset, uint64_t length) {
    if (!out_.CopyFrom(input, offset, length)) return false;
    end_ = std::max(end_, offset + length);
    return true;
}

bool StagedFile::Commit(std::filesystem::perms permissions) {
    if (!out_.IsOpen()) return false;
    // Mode bits are kept where the file system has them; their loss does not fail the write.
    out_.SetPermissions(permissions);
    if (!out_.Close()) return false;
    reason_ = MoveIntoPlace(staging_, target_);
    if (!reason_.empty()) return false;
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

}  // namespace fwpak::platform::files
