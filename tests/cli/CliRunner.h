// Runs the built fwpak-cli in a scratch directory of its own and collects what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fwpak::test {

// fwpak-cli's exit codes as scripts read them: spelt as numbers here, so that a test fails when
// the program's table changes.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kBadInput = 2;
inline constexpr int kNothingDone = 3;
inline constexpr int kNotAllowed = 4;
inline constexpr int kBurnFailed = 5;
inline constexpr int kInterruptedBeforeBurn = 6;

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliRunner {
  public:
    // Makes a fresh scratch directory; removes it on destruction.
    CliRunner();
    ~CliRunner();
    CliRunner(const CliRunner&) = delete;
    CliRunner& operator=(const CliRunner&) = delete;

    const std::filesystem::path& Directory() const { return directory_; }
    std::filesystem::path Path(const std::string& name) const { return directory_ / name; }
    void WriteFile(const std::string& name, const std::string& content) const;
    std::string ReadFile(const std::string& name) const;
    // The lines of trace.txt, the file the tests name to --trace, without their line ends.
    std::vector<std::string> TraceLines() const;
    // Copies a file of the sample data (database and images) into the scratch directory.
    void CopySample(const std::string& name) const;

    // The whole content of a file.
    static std::string Slurp(const std::filesystem::path& path);

    // Runs fwpak-cli with these arguments in the scratch directory, standard input read from
    // `input` (not a terminal), standard output and error collected. The program runs in a
    // session of its own, with no controlling terminal: it never asks the terminal the tests
    // were started from. `shellBefore` is shell text run first in the same shell (limits,
    // variables: "ulimit -f 100; ").
    CliRun Run(const std::vector<std::string>& arguments, const std::string& input = "",
               const std::string& shellBefore = "") const;

    // A text quoted for the shell.
    static std::string ShellQuoted(const std::string& text);

  private:
    std::filesystem::path directory_;
};

}  // namespace fwpak::test
