#include "drive/helper/posix/HelperProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "drive/helper/posix/FdChannel.h"

extern char** environ;

namespace fwpak::drive::helper::posix {

namespace {

// The channel to a started helper; waits for the helper after closing the pipes.
class ChildChannel : public FdChannel {
  public:
    ChildChannel(int in, int out, pid_t child) : FdChannel(in, out, true), child_(child) {}
    ~ChildChannel() override {
        Close();
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
    }

    // A program that said nothing in time is no helper: it was sent nothing, and it is ended,
    // so the wait for it above ends too (it may read no input and never see the pipe close).
    bool AwaitData(std::chrono::milliseconds limit) override {
        if (FdChannel::AwaitData(limit)) return true;
        ::kill(child_, SIGKILL);
        return false;
    }

  private:
    pid_t child_;
};

struct Pipe {
    int read = -1;
    int write = -1;
    bool Open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void Close() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
        read = write = -1;
    }
};

}  // namespace

std::unique_ptr<Channel> StartHelperProcess(const std::vector<std::string>& command) {
    if (command.empty()) return nullptr;
    IgnoreBrokenPipes();
    Pipe toHelper;
    Pipe fromHelper;
    if (!toHelper.Open() || !fromHelper.Open()) {
        toHelper.Close();
        fromHelper.Close();
        return nullptr;
    }

    std::vector<char*> argv;
    for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // The copies on 0 and 1 lose close-on-exec; every other descriptor of ours stays closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toHelper.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromHelper.write, STDOUT_FILENO);
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    ::close(toHelper.read);
    ::close(fromHelper.write);
    if (failed != 0) {
        ::close(toHelper.write);
        ::close(fromHelper.read);
        return nullptr;
    }
    return std::make_unique<ChildChannel>(fromHelper.read, toHelper.write, child);
}

}  // namespace fwpak::drive::helper::posix
