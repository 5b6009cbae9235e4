// The file layer on Linux: descriptors opened without following the caller into a pipe or a
// device (O_NONBLOCK until fstat has shown a regular file), outputs created with O_EXCL and put
// in place by rename(2), logs opened with O_NOFOLLOW and held with an exclusive flock, private
// directories made with mode 0700, and copies made by the kernel: a clone of the blocks
// (FICLONERANGE) where the file system shares them, copy_file_range otherwise, a read/write
// loop where neither is possible.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/Files.h"

namespace fwpak::platform::files {

namespace {

// Blocks shared by a clone must start on a block of the file system.
constexpr uint64_t kCloneAlignment = 4096;

void CloseDescriptor(int fd) {
    if (fd >= 0) ::close(fd);
}

bool Retry(ssize_t result) {
    return result < 0 && errno == EINTR;
}

// Writes all of `bytes` at `offset`, or at the file's position when `offset` is negative,
// through interruptions and short writes. False when the system refuses a part.
bool WriteWhole(int fd, std::span<const uint8_t> bytes, int64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = offset < 0
                                ? ::write(fd, bytes.data() + done, bytes.size() - done)
                                : ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                           static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (Retry(put)) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

struct InputFile::Native {
    int fd = -1;
    ~Native() { CloseDescriptor(fd); }
};

struct OutputFile::Native {
    int fd = -1;
    bool cloneTried = false;
    bool cloneWorks = false;
    bool copyRangeWorks = true;
    ~Native() { CloseDescriptor(fd); }
};

InputFile::InputFile() = default;
InputFile::~InputFile() = default;
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;

std::string InputFile::Open(const std::filesystem::path& path, const SizeLimit& limit) {
    native_.reset();
    size_ = 0;
    refusal_ = OpenRefusal::Unreadable;
    auto native = std::make_unique<Native>();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    native->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (native->fd < 0) {
        const int openError = errno;
        // What the file system shows of a path that could not be opened tells the cases apart.
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
            refusal_ = OpenRefusal::Missing;
        } else if (!S_ISREG(status.st_mode)) {
            refusal_ = OpenRefusal::NotARegularFile;
        } else {
            size_ = static_cast<uint64_t>(status.st_size);
        }
        return std::strerror(openError);
    }
    struct stat status {};
    if (::fstat(native->fd, &status) != 0) return std::strerror(errno);
    if (!S_ISREG(status.st_mode)) {
        refusal_ = OpenRefusal::NotARegularFile;
        return S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    }
    const auto size = static_cast<uint64_t>(status.st_size);
    size_ = size;
    if (size > limit.bytes) {
        refusal_ = OpenRefusal::TooLarge;
        return TooLargeReason(size, limit);
    }
    const int flags = ::fcntl(native->fd, F_GETFL);
    if (flags >= 0) ::fcntl(native->fd, F_SETFL, flags & ~O_NONBLOCK);
    native_ = std::move(native);
    refusal_ = OpenRefusal::None;
    return {};
}

bool InputFile::IsOpen() const {
    return native_ != nullptr;
}

std::optional<std::size_t> InputFile::ReadAt(uint64_t offset, std::span<uint8_t> into) const {
    if (!native_) return std::nullopt;
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = ::pread(native_->fd, into.data() + done, into.size() - done,
                                    static_cast<off_t>(offset + done));
        if (Retry(got)) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;

bool OutputFile::Fail() {
    // A write that put nothing without an error is a full device.
    reason_ = std::strerror(errno != 0 ? errno : ENOSPC);
    failed_ = true;
    return false;
}

Creation OutputFile::CreateNew(const std::filesystem::path& path) {
    native_.reset();
    failed_ = false;
    reason_.clear();
    auto native = std::make_unique<Native>();
    // O_EXCL: an existing name, a symbolic link included, is never opened.
    native->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (native->fd < 0) {
        if (errno == EEXIST) return Creation::NameTaken;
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
    errno = 0;
    if (!WriteWhole(native_->fd, bytes, static_cast<int64_t>(offset))) return Fail();
    return true;
}

namespace {

// Shares the blocks of [offset, offset + length) where the file system can. Only whole blocks
// are shared, except the last piece when it reaches the end of the input.
bool CloneRange(int from, int to, uint64_t offset, uint64_t length, uint64_t inputSize) {
    const bool aligned = offset % kCloneAlignment == 0 &&
                         (length % kCloneAlignment == 0 || offset + length == inputSize);
    if (!aligned) return false;
    file_clone_range range{};
    range.src_fd = from;
    range.src_offset = offset;
    range.src_length = length;
    range.dest_offset = offset;
    return ::ioctl(to, FICLONERANGE, &range) == 0;
}

// copy_file_range: the kernel copies without the bytes passing through this process. False
// when it cannot be used between these files at all (nothing copied then).
enum class RangeCopy { Done, Unsupported, Failed };
RangeCopy CopyRange(int from, int to, uint64_t offset, uint64_t length) {
    uint64_t done = 0;
    while (done < length) {
        auto in = static_cast<loff_t>(offset + done);
        auto out = in;
        const ssize_t copied =
            ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(length - done), 0);
        if (Retry(copied)) continue;
        if (copied < 0) {
            const bool unsupported = errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                                     errno == EOPNOTSUPP || errno == EBADF;
            return done == 0 && unsupported ? RangeCopy::Unsupported : RangeCopy::Failed;
        }
        if (copied == 0) return RangeCopy::Failed;  // the input ended early
        done += static_cast<uint64_t>(copied);
    }
    return RangeCopy::Done;
}

}  // namespace

bool OutputFile::CopyFrom(const InputFile& input, uint64_t offset, uint64_t length) {
    if (!native_ || failed_ || !input.native_) return false;
    if (length == 0) return true;
    const int from = input.native_->fd;
    const int to = native_->fd;

    if (!native_->cloneTried || native_->cloneWorks) {
        const bool cloned = CloneRange(from, to, offset, length, input.Size());
        // Tried once on aligned pieces: a file system without shared blocks says so at once.
        if (offset % kCloneAlignment == 0) {
            native_->cloneTried = true;
            native_->cloneWorks = cloned;
        }
        if (cloned) return true;
    }
    if (native_->copyRangeWorks) {
        errno = 0;
        switch (CopyRange(from, to, offset, length)) {
            case RangeCopy::Done:
                return true;
            case RangeCopy::Failed:
                return Fail();
            case RangeCopy::Unsupported:
                native_->copyRangeWorks = false;
                break;
        }
    }
    return CopyThroughBuffer(input, offset, length);
}

void OutputFile::SetPermissions(std::filesystem::perms permissions) {
    if (native_) ::fchmod(native_->fd, static_cast<mode_t>(permissions));
}

bool OutputFile::Close() {
    if (!native_) return false;
    const int fd = native_->fd;
    native_->fd = -1;
    native_.reset();
    if (::close(fd) != 0 && !failed_) Fail();
    return !failed_;
}

struct LogFile::Native {
    int fd = -1;
    ~Native() { CloseDescriptor(fd); }  // closing lifts the lock
};

LogFile::LogFile() = default;
LogFile::~LogFile() = default;
LogFile::LogFile(LogFile&&) noexcept = default;
LogFile& LogFile::operator=(LogFile&&) noexcept = default;

// Not truncated by the open: only once the lock is ours, so a second run never empties the
// first one's record.
std::string LogFile::Open(const std::filesystem::path& path) {
    native_.reset();
    failed_ = false;
    auto native = std::make_unique<Native>();
    native->fd = ::open(
        path.c_str(),
        O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (native->fd < 0) {
        if (errno == ELOOP) return "a symbolic link (not followed)";
        // A pipe nobody reads, or a device file without its device.
        if (errno == ENXIO) return "not a regular file";
        return std::strerror(errno);
    }
    struct stat status {};
    if (::fstat(native->fd, &status) != 0) return std::strerror(errno);
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    if (::flock(native->fd, LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? "in use by another program (locked)" : std::strerror(errno);
    }
    if (::ftruncate(native->fd, 0) != 0) return std::strerror(errno);
    const int flags = ::fcntl(native->fd, F_GETFL);
    if (flags >= 0) ::fcntl(native->fd, F_SETFL, flags & ~O_NONBLOCK);
    native_ = std::move(native);
    return {};
}

bool LogFile::IsOpen() const {
    return native_ != nullptr;
}

bool LogFile::AppendLine(const std::string& line) {
    if (!native_ || failed_) return false;
    const std::string whole = line + "\n";
    const auto* data = reinterpret_cast<const uint8_t*>(whole.data());
    if (!WriteWhole(native_->fd, {data, whole.size()}, -1)) failed_ = true;
    return !failed_;
}

bool LogFile::Close() {
    if (!native_) return false;
    const int fd = native_->fd;
    native_->fd = -1;
    native_.reset();
    return ::close(fd) == 0 && !failed_;
}

// Asked of the file system first, so a pipe or a device is never opened; an existing file is
// opened for appending, which changes nothing in it.
std::string ReplacementRefusal(const std::filesystem::path& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) return {};  // no file, or a link to none
    if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    return {};
}

std::string MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::strerror(errno);
    return {};
}

bool CreatePrivateDirectory(const std::filesystem::path& path) {
    return ::mkdir(path.c_str(), 0700) == 0;
}

}  // namespace fwpak::platform::files
