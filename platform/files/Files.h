// Files as the program reads and writes them. An input is always a regular file (checked on
// the opened file, so nothing put in its place after a check is read), no longer than a limit
// that fits its kind; an output is created new and never replaces or follows anything (a
// finished one is put in place by StagedFile.h). One adapter per system: POSIX descriptors
// (with the kernel's own copy), and a portable one over the standard library for the others
// (Windows builds). FileLayer.cpp holds what both share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace fwpak::platform::files {

// The most a file of one kind may hold, and how a message names that kind.
struct SizeLimit {
    uint64_t bytes;
    const char* kind;  // "a program", "a machine description", ...
};

// A program file (template or flasher): far more than any of them, far less than memory.
inline constexpr SizeLimit kProgramLimit{256u << 20, "a program"};
inline constexpr SizeLimit kMachineDescriptionLimit{1u << 20, "a machine description"};
inline constexpr SizeLimit kModelDatabaseLimit{1u << 20, "a model database"};
// A firmware image file: its length is checked against the image area by the builder.
inline constexpr SizeLimit kImageFileLimit{kProgramLimit.bytes, "an image file"};

// "N bytes, more than a program may hold (M)".
std::string TooLargeReason(uint64_t size, const SizeLimit& limit);

// Why an input was not opened, for callers that answer each case in their own words.
enum class OpenRefusal {
    None,             // open
    Missing,          // nothing the file system can show at that path
    NotARegularFile,  // a directory, a device, a pipe
    TooLarge,         // longer than the limit of its kind
    Unreadable,       // a regular file that could not be opened or measured
};

class InputFile {
  public:
    InputFile();
    ~InputFile();
    InputFile(InputFile&&) noexcept;
    InputFile& operator=(InputFile&&) noexcept;

    // Opens a regular file of at most `limit.bytes`. Empty when open; otherwise why not: the
    // system's reason, "not a regular file", or TooLargeReason. A pipe or a device is refused
    // without waiting for it.
    std::string Open(const std::filesystem::path& path, const SizeLimit& limit);
    bool IsOpen() const;
    // The open file's length; after a refused regular file (too large, unreadable), its length
    // as the file system gives it.
    uint64_t Size() const { return size_; }
    // After Open: why the file was not opened (OpenRefusal::None when it was).
    OpenRefusal Refusal() const { return refusal_; }

    // Reads into `into` from `offset`: the count read, fewer than asked only at the end of the
    // file; nothing on a read error.
    std::optional<std::size_t> ReadAt(uint64_t offset, std::span<uint8_t> into) const;

    struct Native;

  private:
    friend class OutputFile;
    std::unique_ptr<Native> native_;
    uint64_t size_ = 0;
    OpenRefusal refusal_ = OpenRefusal::None;
};

enum class Creation { Created, NameTaken, Failed };

class OutputFile {
  public:
    OutputFile();
    ~OutputFile();  // closes; a file not closed with Close() stays as far as it was written
    OutputFile(OutputFile&&) noexcept;
    OutputFile& operator=(OutputFile&&) noexcept;

    // Creates `path` anew; NameTaken when anything of that name exists (a file, a link, a
    // directory, a pipe), which is never opened, followed or replaced.
    Creation CreateNew(const std::filesystem::path& path);
    bool IsOpen() const;

    bool WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
    // Bytes [offset, offset + length) of `input` to the same place in this file: inside the
    // system where it can (sharing the blocks, or copying between the files without them
    // passing through this process), else through a small buffer.
    bool CopyFrom(const InputFile& input, uint64_t offset, uint64_t length);
    // The permissions the file is to have, as far as the file system keeps them.
    void SetPermissions(std::filesystem::perms permissions);
    // Completes the file; false when any write failed or it could not be completed.
    bool Close();
    // After a failed creation, write or close: the system's reason ("No space left on
    // device"); empty when nothing failed.
    const std::string& FailureReason() const { return reason_; }

    struct Native;

  private:
    // Marks the file failed with the reason of the system's last error.
    bool Fail();
    // CopyFrom through a buffer of this process (FileLayer.cpp): where the system copies
    // nothing itself.
    bool CopyThroughBuffer(const InputFile& input, uint64_t offset, uint64_t length);

    std::unique_ptr<Native> native_;
    bool failed_ = false;
    std::string reason_;
};

// A record written line by line as things happen (the trace of a flash): each line reaches the
// system when it is appended, so a run that is stopped or crashes leaves what it did. The file
// is the caller's alone while open: a symbolic link is never followed, only a regular file (or
// a new one) is written, and a second program asking for the same file is refused.
class LogFile {
  public:
    LogFile();
    ~LogFile();
    LogFile(LogFile&&) noexcept;
    LogFile& operator=(LogFile&&) noexcept;

    // Opens `path` (creating it) for this program alone and empties it. Empty when open;
    // otherwise why not: the system's reason, "a symbolic link (not followed)", "not a regular
    // file", or "in use by another program (locked)". The portable adapter takes no lock.
    std::string Open(const std::filesystem::path& path);
    bool IsOpen() const;

    // Appends `line` and a line feed. False once any write failed.
    bool AppendLine(const std::string& line);
    // Closes; false when any write failed.
    bool Close();

    struct Native;

  private:
    std::unique_ptr<Native> native_;
    bool failed_ = false;
};

// Empty when a new file may take the place of `target`: nothing is there (or a link to
// nothing), or a regular file that may be written in place, as creating it anew would require.
// Otherwise the reason: a directory, a device or a pipe of that name is never replaced (nor
// opened), nor a file that may not be written (read-only, a running program).
std::string ReplacementRefusal(const std::filesystem::path& target);

// Puts the file `from` in place of `to` in one step (what was at `to` goes). Empty when done;
// otherwise the system's reason.
std::string MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes a directory that only its owner may enter, in one step (no moment in which others
// could put something into it). False when something already stands at `path` or the directory
// cannot be made. On Windows a new directory takes the access rules of its parent (the user's
// temporary folder, where the program makes them, is the user's own).
bool CreatePrivateDirectory(const std::filesystem::path& path);

}  // namespace fwpak::platform::files
