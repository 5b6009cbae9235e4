// The file layer over the standard library alone, for systems without their own adapter
// (Windows builds): the type and length are asked of the file system before the file is
// opened, outputs are created only under a free name, copies go through a small buffer, and a
// finished output is renamed into place (on Windows the library replaces the old file).
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/files/Files.h"

namespace fwpak::platform::files {

// Input, output and log files over standard streams, each holding its stream in a Native that
// exists only while the file is open. Opening or creating drops the old Native first and installs
// the new one as the last step, so after a failure IsOpen is false and reads and writes are
// refused. An InputFile notes its length at opening, and ReadAt is bounded by it. A failed write
// on an output or log sticks in failed_: later writes are refused and Close returns false.
struct InputFile::Native {
    // ReadAt is const yet moves this stream's position and state, so calls on one InputFile must
    // not overlap between threads.
    mutable std::ifstream in;
};

struct OutputFile::Native {
    // Kept because SetPermissions works by name; the stream gives no access to its file.
    std::filesystem::path path;
    std::fstream out;
};

InputFile::InputFile() = default;
InputFile::~InputFile() = default;
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;

std::string InputFile::Open(const std::filesystem::path& path, const SizeLimit& limit) {
    native_.reset();
    size_ = 0;
    // refusal_ is set ahead of each check, so an early return already carries the matching cause.
    refusal_ = OpenRefusal::Missing;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) return error.message();
    refusal_ = OpenRefusal::NotARegularFile;
    if (std::filesystem::is_directory(status)) return std::strerror(EISDIR);
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    refusal_ = OpenRefusal::Unreadable;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return error.message();
    // Stored before the limit is tested, so the length stays known for a file refused as too
    // large. With a limit of 100, a file of 100 bytes passes and one of 101 is refused.
    size_ = size;
    if (size > limit.bytes) {
        refusal_ = OpenRefusal::TooLarge;
        return TooLargeReason(size, limit);
    }
    auto native = std::make_unique<Native>();
    // Cleared first, since a stream need not set errno when it fails; a stale value would give a
    // false reason.
    errno = 0;
    native->in.open(path, std::ios::binary);
    if (!native->in) return std::strerror(errno != 0 ? errno : EACCES);
    native_ = std::move(native);
    refusal_ = OpenRefusal::None;
    return {};
}

bool InputFile::IsOpen() const {
    return native_ != nullptr;
}

std::optional<std::size_t> InputFile::ReadAt(uint64_t offset, std::span<uint8_t> into) const {
    if (!native_) return std::nullopt;
    // Starting at or past the end is an empty read, not an error; nullopt is left for a closed
    // file or a broken stream.
    if (offset >= size_ || into.empty()) return 0;
    auto& in = native_->in;
    // A read that reached the end leaves failbit set, and seekg would then do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
    // Only badbit is an error. In a file of 10 bytes, asking for 4 at offset 8 sets failbit as
    // well, but gcount gives the 2 bytes read.
    if (in.bad()) return std::nullopt;
    return static_cast<std::size_t>(in.gcount());
}

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;

// The standard library keeps no reason: the C library's last error is the best there is.
bool OutputFile::Fail() {
    reason_ = std::strerror(errno != 0 ? errno : EIO);
    failed_ = true;
    return false;
}

Creation OutputFile::CreateNew(const std::filesystem::path& path) {
    native_.reset();
    failed_ = false;
    reason_.clear();
    std::error_code error;
    // Looks at the name itself rather than through a link, so a link to nothing also counts as
    // taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        return Creation::NameTaken;
    }
    auto native = std::make_unique<Native>();
    native->path = path;
    errno = 0;
    // trunc is what lets the open create the file: in and out alone need an existing one.
    native->out.open(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    if (!native->out.is_open()) {
        Fail();
        return Creation::Failed;
    }
    native_ = std::move(native);
    return Creation::Created;
}

bool OutputFile::IsOpen() const {
    return native_ != nullptr;
}

bool OutputFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
    if (!native_ || failed_) return false;
    auto& out = native_->out;
    errno = 0;
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Bytes may still sit in the stream's buffer here, so a full device can first show in a later
    // write or in Close.
    if (!out) return Fail();
    return true;
}

bool OutputFile::CopyFrom(const InputFile& input, uint64_t offset, uint64_t length) {
    return CopyThroughBuffer(input, offset, length);
}

// Must come before Close, which drops the path. An error is ignored, so the caller never learns
// that the mode was not applied.
void OutputFile::SetPermissions(std::filesystem::perms permissions) {
    if (!native_) return;
    std::error_code error;
    std::filesystem::permissions(native_->path, permissions, std::filesystem::perm_options::replace,
                                 error);
}

bool OutputFile::Close() {
    if (!native_) return false;
    errno = 0;
    native_->out.close();
    // Closing flushes what is buffered, so this is the last chance to see a write error; an
    // earlier failure keeps its own reason.
    if (native_->out.fail() && !failed_) Fail();
    native_.reset();
    return !failed_;
}

struct LogFile::Native {
    std::ofstream out;
};

LogFile::LogFile() = default;
LogFile::~LogFile() = default;
LogFile::LogFile(LogFile&&) noexcept = default;
LogFile& LogFile::operator=(LogFile&&) noexcept = default;

// The standard library neither refuses links nor locks: a link is refused by looking first.
std::string LogFile::Open(const std::filesystem::path& path) {
    native_.reset();
    failed_ = false;
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (std::filesystem::is_symlink(status)) return "a symbolic link (not followed)";
    // A name that does not exist passes, as the open below creates it.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return std::filesystem::is_directory(status) ? std::strerror(EISDIR) : "not a regular file";
    }
    auto native = std::make_unique<Native>();
    errno = 0;
    native->out.open(path, std::ios::binary | std::ios::trunc);
    if (!native->out) return std::strerror(errno != 0 ? errno : EACCES);
    native_ = std::move(native);
    return {};
}

bool LogFile::IsOpen() const {
    return native_ != nullptr;
}

bool LogFile::AppendLine(const std::string& line) {
    if (!native_ || failed_) return false;
    // Flushed line by line, so an error shows at the line that caused it and earlier lines do not
    // wait in the buffer.
    native_->out << line << '\n' << std::flush;
    if (!native_->out) failed_ = true;
    return !failed_;
}

bool LogFile::Close() {
    if (!native_) return false;
    native_->out.close();
    // Taken before the reset destroys the stream.
    const bool closed = !native_->out.fail();
    native_.reset();
    return closed && !failed_;
}

// The target is asked of the file system first, so a pipe is never opened (it would wait); an
// existing file is opened for appending, which changes nothing in it.
std::string ReplacementRefusal(const std::filesystem::path& target) {
    std::error_code error;
    const auto status = std::filesystem::status(target, error);
    if (!std::filesystem::exists(status)) return {};
    if (std::filesystem::is_directory(status)) return std::strerror(EISDIR);
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    errno = 0;
    std::ofstream probe(target, std::ios::binary | std::ios::app);
    if (!probe.is_open()) return std::strerror(errno != 0 ? errno : EACCES);
    return {};
}

std::string MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error ? error.message() : std::string();
}

bool CreatePrivateDirectory(const std::filesystem::path& path) {
    std::error_code error;
    // Also false when the directory already exists, so true means that this call made it.
    return std::filesystem::create_directory(path, error);
}

}  // namespace fwpak::platform::files
