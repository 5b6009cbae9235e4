// The program that runs inside the QEMU test machine (see run-qemu-test.sh). It starts our
// main window over the real SG_IO transport, exactly as the program does on a user's machine,
// and prints one line per fact to the serial console:
//
//   FWPAK <what> key=value ...
//
// The script, not this program, decides what is right: it reads these lines and checks them.
// Run as root; part of the test drops to an unprivileged user (uid 65534) on the way.
#include <fcntl.h>
#include <grp.h>
#include <scsi/sg.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Edition.h"
#include "app/Main.h"
#include "app/Texts.h"
#include "drive/linux/LinuxTransport.h"
#include "drive/linux/SgRequest.h"
#include "package/EmbeddedRegion.h"
#include "package/HeaderEncoder.h"
#include "package/PackageLayout.h"
#include "platform/NativePlatform.h"
#include "ui/Application.h"
#include "ui/headless/HeadlessBackend.h"

namespace {

using namespace fwpak;

constexpr unsigned kNobody = 65534;

// Counts the commands that reach the drives through the transport, so the test can show that
// a refused flash sent nothing.
class CountingTransport : public drive::Transport {
  public:
    explicit CountingTransport(drive::Transport& inner) : inner_(inner) {}

    int commandsSent = 0;

    bool PassThrough() const override { return inner_.PassThrough(); }
    drive::TransportSetup Setup() override { return inner_.Setup(); }
    std::vector<drive::DeviceAddress> Scan() override { return inner_.Scan(); }
    std::string DevicePath(const drive::DeviceAddress& address) const override {
        return inner_.DevicePath(address);
    }
    drive::OpenOutcome Open(const drive::DeviceAddress& address, drive::OpenMode mode) override {
        drive::OpenOutcome opened = inner_.Open(address, mode);
        if (opened.handle)
            opened.handle = std::make_unique<Handle>(std::move(opened.handle), *this);
        return opened;
    }
    std::string ErrorText(uint32_t code) const override { return inner_.ErrorText(code); }
    bool MayWriteToDrives() const override { return inner_.MayWriteToDrives(); }
    std::string WriteRightsHint() const override { return inner_.WriteRightsHint(); }

  private:
    class Handle : public drive::DeviceHandle {
      public:
        Handle(std::unique_ptr<drive::DeviceHandle> inner, CountingTransport& owner)
            : inner_(std::move(inner)), owner_(owner) {}
        drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
            ++owner_.commandsSent;
            return inner_->Execute(command);
        }

      private:
        std::unique_ptr<drive::DeviceHandle> inner_;
        CountingTransport& owner_;
    };

    drive::Transport& inner_;
};

// One result line. Line feeds inside a value are written as "\n" so each fact stays on one line.
void Report(const std::string& what,
            const std::vector<std::pair<std::string, std::string>>& values) {
    std::string line = "FWPAK " + what;
    for (const auto& [key, value] : values) {
        line += " " + key + "=";
        for (const char c : value) line += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The SCSI address (host:channel:target:lun) sysfs gives the drive: it tells which emulated
// drive a /dev/srN is, whatever order the kernel found them in.
std::string ScsiAddress(const std::string& devicePath) {
    const std::string name = std::filesystem::path(devicePath).filename().string();
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink("/sys/class/block/" + name + "/device", error);
    return error ? std::string("unknown") : target.filename().string();
}

// A package that every drive may take: any identity ("--"), any revision ("---------"), an
// image of zeros filling the image area.
std::vector<uint8_t> AnyDrivePackage() {
    const auto own = package::EmbeddedRegion();
    std::vector<uint8_t> region(own.begin(), own.end());
    const auto fields =
        package::EncodeHeaderFields({"QEMU DVD-ROM", "--", "---------", "qemu", "", "TEST.BIN",
                                     static_cast<uint32_t>(package::kImageAreaSize)});
    std::copy(fields.begin(), fields.end(), region.begin() + package::kKeyWordSize);
    std::fill(region.begin() + package::kHeaderSize, region.end(), 0);
    return region;
}

// WRITE BUFFER of one 16 KB data block at offset 0, as the flash sequence sends it, through the
// window's own WriteBuffer: "success", or the failure message the user was shown.
std::string WriteOneBlock(app::TFlashForm& form, const ui::HeadlessBackend& backend) {
    const std::vector<uint8_t> block(app::TFlashForm::kChunkSize, 0);
    const std::size_t shownBefore = backend.shown.size();
    if (form.WriteBuffer(0, block, app::TFlashForm::kChunkSize, 0x00)) return "success";
    return backend.shown.size() > shownBefore ? backend.shown.back().text
                                              : std::string("failure without a message");
}

// Another program that holds a drive for itself, as a burning application does: a child that
// opens it with O_EXCL and keeps it open until it is ended.
class ExclusiveHolder {
  public:
    explicit ExclusiveHolder(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_EXCL);
            const char answer = fd >= 0 ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        holding_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~ExclusiveHolder() { End(); }
    bool Holding() const { return holding_; }
    void End() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

  private:
    pid_t pid_ = 0;
    bool holding_ = false;
};

// FLASH on a drive that another program holds exclusively: refused with the device's name and
// the reason before anything is asked or sent (a confirmation would be answered No). Listing
// opens it shared all the same; once the other program has let go, the exclusive open works.
void FlashOnAHeldDrive(app::TFlashForm& form, ui::HeadlessBackend& backend,
                       CountingTransport& transport, drive::Transport& linuxTransport) {
    form.ComboBox.UserSelect(0);
    const std::string path = form.CurDrive->DevicePath();
    const drive::DeviceAddress address{form.CurDrive->Letter(), 0, 0, 0};
    ExclusiveHolder holder(path);
    Report("exclusive-holder", {{"path", path}, {"holding", holder.Holding() ? "true" : "false"}});

    const int before = transport.commandsSent;
    const std::size_t shownBefore = backend.shown.size();
    form.FlashButtonClick();
    const bool oneMessage = backend.shown.size() == shownBefore + 1;
    Report("exclusive-refused",
           {{"commands-sent", std::to_string(transport.commandsSent - before)},
            {"message", oneMessage ? backend.shown.back().text : std::string("not one message")}});
    const bool sharedOpened =
        linuxTransport.Open(address, drive::OpenMode::Shared).handle != nullptr;
    Report("exclusive-shared-open", {{"opened", sharedOpened ? "true" : "false"}});

    holder.End();
    const drive::OpenOutcome own = linuxTransport.Open(address, drive::OpenMode::Exclusive);
    Report("exclusive-after-release",
           {{"opened", own.handle ? "true" : "false"}, {"error", std::to_string(own.errorCode)}});
}

// One READ(10) of a 2048-byte block at LBA 0, sent with the request the transport builds and a
// burn's 180 s time-out, straight through SG_IO so the kernel's own account can be read: the
// time-out it was given (milliseconds), how long the command took, and how many bytes came in.
void TimedRead(const std::string& path) {
    std::vector<uint8_t> block(2048, 0);
    drive::ScsiCommand command;
    command.cdb = {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    command.direction = drive::DataDirection::In;
    command.data = block;
    command.timeoutSeconds = 180;
    drive::linuxos::SgRequestStorage storage;
    sg_io_hdr_t request = drive::linuxos::MakeSgRequest(command, storage);
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int result = fd < 0 ? -1 : ::ioctl(fd, SG_IO, &request);
    if (fd >= 0) ::close(fd);
    Report("timed-read",
           {{"scsi", ScsiAddress(path)},
            {"ioctl", std::to_string(result)},
            {"status", std::to_string(request.status)},
            {"host", std::to_string(request.host_status)},
            {"timeout", std::to_string(request.timeout)},
            {"duration", std::to_string(request.duration)},
            {"transferred", std::to_string(static_cast<int>(request.dxfer_len) - request.resid)}});
}

bool DropToNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

int Run() {
    drive::linuxos::LinuxTransport linuxTransport;
    CountingTransport transport(linuxTransport);
    const auto system = platform::MakeNativePlatform();
    ui::HeadlessBackend backend;
    backend.AnswerYes();  // the start-up warning
    ui::Application application(backend);
    application.SetTitle(app::ApplicationTitle);
    const std::vector<uint8_t> region = AnyDrivePackage();

    app::TFlashForm form(app::FormServices{application, *system, transport,
                                           package::PackageView(region), app::FirstEdition()});
    if (application.QuitRequested() || !form.Drives) {
        for (const auto& shown : backend.shown) Report("startup-message", {{"text", shown.text}});
        Report("startup", {{"result", "quit"}});
        return 1;
    }
    Report("startup", {{"result", "ok"}, {"drives", std::to_string(form.Drives->Count())}});

    // Every detected drive: its path, which emulated drive it is, its device line.
    for (int i = 0; i < form.Drives->Count(); ++i) {
        drive::CDDrive& drive = *form.Drives->Item(i);
        Report("drive", {{"path", drive.DevicePath()},
                         {"scsi", ScsiAddress(drive.DevicePath())},
                         {"line", drive.Line()}});
    }

    // A command without data (TEST UNIT READY) on each drive: ready, or no medium.
    for (int i = 0; i < form.Drives->Count(); ++i) {
        drive::CDDrive& drive = *form.Drives->Item(i);
        drive.SendCommand({0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, drive::kDirectionIn, 0);
        Report("testunitready", {{"path", drive.DevicePath()},
                                 {"scsi", ScsiAddress(drive.DevicePath())},
                                 {"sense", drive.SenseText()}});
    }

    for (int i = 0; i < form.Drives->Count(); ++i) TimedRead(form.Drives->Item(i)->DevicePath());

    // The disc probe on each entry of the drive list, chosen as the user chooses it.
    for (int k = 0; k < form.ComboBox.Count(); ++k) {
        form.ComboBox.UserSelect(k);
        const bool noDisc = form.CheckDisc();
        Report("checkdisc", {{"path", form.CurDrive->DevicePath()},
                             {"scsi", ScsiAddress(form.CurDrive->DevicePath())},
                             {"result", noDisc ? "true" : "false"},
                             {"sense", form.CurDrive->SenseText()}});
    }

    FlashOnAHeldDrive(form, backend, transport, linuxTransport);

    // A WRITE BUFFER that the drive rejects: reported as a failure with the drive's sense.
    form.ComboBox.UserSelect(0);
    drive::CDDrive& first = *form.CurDrive;
    Report("writebuffer",
           {{"path", first.DevicePath()}, {"message", WriteOneBlock(form, backend)}});

    // Now as an unprivileged user. The drives stay open (as for a user in the cdrom group).
    if (!DropToNobody()) {
        Report("unprivileged", {{"result", "could not drop to uid 65534"}});
        return 1;
    }
    Report("unprivileged", {{"uid", std::to_string(::getuid())},
                            {"may-write", transport.MayWriteToDrives() ? "true" : "false"}});

    // FLASH is refused before anything is sent. The confirmation would be answered Yes, so a
    // missing check would show here as commands sent.
    const int before = transport.commandsSent;
    const std::size_t shownBefore = backend.shown.size();
    backend.AnswerYes();
    form.FlashButtonClick();
    const bool refused = backend.shown.size() == shownBefore + 1;
    Report("flash-refused",
           {{"message", refused ? backend.shown.back().text : std::string("not refused")},
            {"commands-sent", std::to_string(transport.commandsSent - before)}});

    // What the kernel itself does with WRITE BUFFER from this user (the window's WriteBuffer
    // does not ask first): it refuses it (EPERM), which is why FLASH checks. INQUIRY passes.
    Report("kernel-refusal", {{"message", WriteOneBlock(form, backend)},
                              {"error", linuxTransport.ErrorText(first.LastError())}});
    Report("unprivileged-inquiry", {{"path", first.DevicePath()}, {"line", first.DeviceLine()}});
    return 0;
}

// For the benchmark: COUNT TEST UNIT READY to the first drive through our transport, as one
// flash sends its commands (one open, then command after command). Prints nothing unless a
// command fails to reach the drive.
int SendTestUnitReady(long count) {
    drive::linuxos::LinuxTransport transport;
    const auto addresses = transport.Scan();
    if (addresses.empty()) {
        std::fprintf(stderr, "no drive\n");
        return 1;
    }
    const drive::OpenOutcome opened = transport.Open(addresses[0], drive::OpenMode::Shared);
    if (!opened.handle) {
        std::fprintf(stderr, "cannot open %s\n", transport.DevicePath(addresses[0]).c_str());
        return 1;
    }
    drive::ScsiCommand command;  // TEST UNIT READY: operation code 0, no data
    for (long i = 0; i < count; ++i) {
        if (!opened.handle->Execute(command).delivered) {
            std::fprintf(stderr, "command %ld did not reach the drive\n", i + 1);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // fwpak_qemu_probe --test-unit-ready COUNT: the benchmark's per-command cost.
    if (argc == 3 && std::string(argv[1]) == "--test-unit-ready") {
        return SendTestUnitReady(std::atol(argv[2]));
    }
    const int result = Run();
    Report("done", {{"exit", std::to_string(result)}});
    return result;
}
