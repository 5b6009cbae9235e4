#include "cli/TraceTarget.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "cli/Trace.h"
#include "platform/files/Files.h"

namespace fwpak::cli {

namespace {

namespace fs = std::filesystem;

// The longest line a trace holds (16 CDB bytes and the rest) with room to spare: a first line
// longer than this is not a trace's.
constexpr std::size_t kFirstLineLimit = 256;
// A trace is a few kilobytes; far larger files are not read at all.
constexpr platform::files::SizeLimit kTraceLimit{64u << 20, "a trace"};

// Whether the regular file at `path` is an earlier trace: empty (the trace of a run that sent
// nothing), or its first line is a trace line.
bool HoldsATrace(const fs::path& path) {
    platform::files::InputFile file;
    if (!file.Open(path, kTraceLimit).empty()) return false;
    if (file.Size() == 0) return true;
    std::array<uint8_t, kFirstLineLimit> bytes{};
    const auto read = file.ReadAt(0, bytes);
    if (!read) return false;
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    const std::string_view head(begin, *read);
    const std::size_t end = head.find('\n');
    if (end == std::string_view::npos) return false;
    return IsTraceLine(head.substr(0, end));
}

}  // namespace

std::string TraceTargetRefusal(const std::string& tracePath, const std::vector<RunInput>& inputs) {
    std::error_code error;
    const fs::file_status own = fs::symlink_status(tracePath, error);
    if (error || !fs::exists(own)) return {};  // a new file (or one the open will explain)
    // Compared by device and inode, through links: another name of an input is that input.
    for (const auto& input : inputs) {
        if (input.path.empty()) continue;
        std::error_code compared;
        if (fs::equivalent(tracePath, input.path, compared) && !compared) {
            return "it is " + input.role + " (" + input.path + "); the trace never replaces it";
        }
    }
    if (fs::is_symlink(own) || fs::is_directory(own)) return {};
    if (!fs::is_regular_file(own)) return "not a regular file";
    if (!HoldsATrace(tracePath)) {
        return "an existing file that is not a trace; the trace replaces only an earlier trace: "
               "name a new file";
    }
    return {};
}

}  // namespace fwpak::cli
