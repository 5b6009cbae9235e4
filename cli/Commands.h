// The commands of fwpak-cli. Each returns the process's exit code (cli/ExitCode.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/flasherfile/ModelDatabase.h"
#include "cli/FlashConsent.h"
#include "drive/Transport.h"
#include "platform/Platform.h"

namespace fwpak::cli {

// How much a command prints beside its results: quiet draws no progress bar; verbose also shows
// each command sent to a drive.
enum class Verbosity { Quiet, Normal, Verbose };

// What the commands get from the process.
struct CliContext {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    // Whether the standard streams are terminals: asked of the platform (Platform::IsTerminal)
    // once, where the program fills this context; the commands read these, not the platform.
    bool stdinIsTerminal = false;
    bool stdoutIsTerminal = false;
    bool stderrIsTerminal = false;
    platform::Platform& platform;
    // This build's key-word: the first 15 bytes of the program's own package region.
    std::span<const uint8_t> keyWord;
    std::function<std::unique_ptr<drive::Transport>()> makeNativeTransport;
    // The privileged drive helper: whether it is installed, and its start (through pkexec, or
    // the named program directly); null when it did not start. The first argument gives the
    // system's error texts.
    std::function<bool()> driveHelperInstalled = [] { return false; };
    std::function<std::unique_ptr<drive::Transport>(const drive::Transport&, const std::string&)>
        startDriveHelper = [](const drive::Transport&, const std::string&) { return nullptr; };
    Verbosity verbosity = Verbosity::Normal;  // -q, -v
};

// How a command reaches this machine's drives when the process may not write to them.
struct ElevationOptions {
    bool elevate = false;    // through the drive helper, started with pkexec
    std::string helperPath;  // through this helper program, started directly
};

struct DrivesOptions {
    std::string simPath;  // MACHINE.json; empty: this machine's drives
    bool json = false;
    ElevationOptions elevation;
};
int RunDrives(const CliContext& context, const DrivesOptions& options);

struct InfoOptions {
    std::string file;
    bool json = false;
    std::vector<std::string> trust;  // --trust CERT.pem, besides the machine's trusted/
};
int RunInfo(const CliContext& context, const InfoOptions& options);

struct ModelsOptions {
    std::string database;
    bool json = false;
};
int RunModels(const CliContext& context, const ModelsOptions& options);

struct BuildOptions {
    std::string database;
    int model = 0;
    std::string image;
    std::string templatePath;  // empty: the Fwpak program beside fwpak-cli
    std::string outDir;        // empty: the current directory
    bool anySize = false;      // also an image that does not fill the image area
    // --key, --cert, --chain: sign the flasher written (cli/SignCommand.h); empty: unsigned.
    std::string signKey;
    std::string signCert;
    std::string signChain;
    bool json = false;
};
int RunBuild(const CliContext& context, const BuildOptions& options);

struct FlashOptions {
    std::string flasher;
    std::string device;   // one of device ...
    std::string simPath;  // ... and simPath
    bool yes = false;
    // With --yes: a package older than the drive's firmware, or the same, needs these too.
    bool allowOlder = false;
    bool allowReinstall = false;
    ConsentFlags consent;  // what is refused without a flag of its own
    int edition = 0;       // 0: the flasher's own (first when it names none); else only confirms it
    std::string tracePath;
    bool json = false;
    // Everything a flash decides, up to its first command to the drive, which is not sent.
    bool dryRun = false;
    ElevationOptions elevation;
    std::vector<std::string> trust;  // --trust CERT.pem, besides the machine's trusted/
    bool requireSignature = false;   // also when fwpak.conf says require-signature = true
};
int RunFlash(const CliContext& context, const FlashOptions& options);

struct DemoOptions {
    std::string keepDirectory;  // empty: a scratch directory, removed at the end
};
int RunDemo(const CliContext& context, const DemoOptions& options);

// "fwpak-cli: " + message, on the error stream.
void ReportError(const CliContext& context, const std::string& message);

// Flushes the standard output. When it could not be written (a full disk, a reader that went
// away), says so on the error stream with the system's reason and returns false.
bool StandardOutputWritten(const CliContext& context);

// The exit code of a command whose output could not be written: the command failed (exit 1),
// unless it already ended with a code of its own. `keepCode`: the command's code stands
// whatever became of its output (a flash's code says what happened to the drive).
int ExitCodeAfterOutput(const CliContext& context, int exitCode, bool keepCode);

// The window's message for a database that cannot be used, on the next line why the file could
// not be read (the system's reason, not a regular file, too large), then its warnings.
void ReportDatabaseError(const CliContext& context,
                         const app::flasherfile::ModelDatabase& database);

// What the database's reader noticed (missing keys, ignored sections, values cut), one
// "fwpak-cli: " line each on the error stream.
void ReportDatabaseWarnings(const CliContext& context,
                            const app::flasherfile::ModelDatabase& database);

}  // namespace fwpak::cli
