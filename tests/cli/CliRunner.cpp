/*
 * Gives each test a scratch directory that lives as long as its runner and drives the command-line
 * program there through the shell. A run passes standard input and collects both output streams
 * through hidden files in that directory, then deletes them. Files a test writes or copies in
 * beforehand, and those the program leaves, stay until destruction.
 */
#include "CliRunner.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fwpak::test {

// Single quotes keep the shell from expanding anything; an inner quote closes the string, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string CliRunner::ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// A file that cannot be opened yields an empty string, so TraceLines then returns no lines.
std::string CliRunner::Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

CliRunner::CliRunner() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fwpak-cli-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
}

CliRunner::~CliRunner() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
}

void CliRunner::WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
}

std::string CliRunner::ReadFile(const std::string& name) const {
    return Slurp(Path(name));
}

std::vector<std::string> CliRunner::TraceLines() const {
    std::vector<std::string> lines;
    std::istringstream trace(ReadFile("trace.txt"));
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    return lines;
}

void CliRunner::CopySample(const std::string& name) const {
    std::filesystem::copy_file(std::filesystem::path(FWPAK_SAMPLE_DIR) / name, Path(name),
                               std::filesystem::copy_options::overwrite_existing);
}

CliRun CliRunner::Run(const std::vector<std::string>& arguments, const std::string& input,
                      const std::string& shellBefore) const {
    const auto in = directory_ / ".stdin";
    const auto out = directory_ / ".stdout";
    const auto err = directory_ / ".stderr";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // shell opens it.
    std::ofstream(in, std::ios::binary) << input;

    // shellBefore goes in unquoted so that it acts as shell code; -w makes setsid wait and pass on
    // the program's exit status.
    std::string command = shellBefore + "cd " + ShellQuoted(directory_.string()) +
                          " && setsid -w " + ShellQuoted(FWPAK_CLI_PROGRAM);
    for (const auto& argument : arguments) command += " " + ShellQuoted(argument);
    command += " <" + ShellQuoted(in.string()) + " >" + ShellQuoted(out.string()) + " 2>" +
               ShellQuoted(err.string());

    CliRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(out);
    run.err = Slurp(err);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

}  // namespace fwpak::test
