// fwpak-cli flash FLASHER (--device PATH | --sim MACHINE.json): the flasher's start-up and
// flash sequence, exactly as the window runs them, on that one drive (or the first eligible
// drive of the simulated machine). What the window shows, the questions and the progress go to
// the error stream; the standard output carries only the result (--json). With --dry-run the run
// is the same up to the flash's first command, which is not sent (cli/DryRunStop.h).
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "app/Texts.h"
#include "app/flasherfile/ProgramFile.h"
#include "cli/BurnWatch.h"
#include "cli/CliPlatform.h"
#include "cli/Commands.h"
#include "cli/DeviceCheck.h"
#include "cli/DryRunStop.h"
#include "cli/ExitCode.h"
#include "cli/FlashConsent.h"
#include "cli/FlashReport.h"
#include "cli/FlashSession.h"
#include "cli/FlashTerminal.h"
#include "cli/FlasherIntegrity.h"
#include "cli/MachineDrives.h"
#include "cli/QuestionTerminal.h"
#include "cli/Trace.h"
#include "cli/TraceTarget.h"
#include "common/TerminalText.h"
#include "common/TextFormat.h"
#include "drive/RecordingTransport.h"
#include "drive/SenseDecoding.h"
#include "drive/SingleDeviceTransport.h"
#include "drive/helper/Protocol.h"
#include "drive/sim/MachineJson.h"
#include "drive/sim/SimMachine.h"
#include "package/PackageFile.h"
#include "package/PackageLayout.h"
#include "platform/PathText.h"
#include "platform/files/Files.h"

namespace fwpak::cli {

namespace {

// The flasher's package, or the reason why the file cannot be flashed.
std::string RefusalOf(const package::PackageFile& file, const std::string& path) {
    switch (file.Kind()) {
        case package::FileKind::Image:
            return path +
                   ": not a flasher (no package region of this build in it); build one "
                   "with fwpak-cli build";
        case package::FileKind::Template:
            return path +
                   ": a template holds no package; build a flasher from it with "
                   "fwpak-cli build";
        case package::FileKind::Flasher:
            break;
    }
    if (!file.PackageComplete()) return path + ": the file ends inside the package";
    if (file.Package().ImageSize() > package::kImageAreaSize) {
        return path + ": the package's image is longer than the image area (" +
               std::to_string(package::kImageAreaSize) + " bytes)";
    }
    if (file.Package().ImageSize() == 0) return path + ": the package's image is empty";
    return {};
}

// The drive --device names, as the transport lists it: a link to a device (/dev/cdrom) and a
// path with "." or ".." in it are resolved to the device itself. Anything else (no such
// path, a drive letter) is compared as given.
std::string DrivePathOf(const std::string& device) {
    std::error_code error;
    const auto status = std::filesystem::status(device, error);
    if (error || (status.type() != std::filesystem::file_type::block &&
                  status.type() != std::filesystem::file_type::character)) {
        return device;
    }
    const auto resolved = std::filesystem::canonical(device, error);
    return error ? device : resolved.string();
}

const char* const kHelperEndedBeforeFlash =
    "the drive helper ended before the flash began; nothing was sent to the drive: run "
    "fwpak-cli again";

const char* const kBurnFailedAdvice =
    "the burn was sent and did not complete: the drive may need recovery (power-cycle it and "
    "flash again; a drive that no longer answers needs its maker's recovery procedure)";

// A request to end the program (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT) from the first command the
// run sends until its result is written: the flash sequence decides what the request stops,
// and the JSON is never lost to it.
class TerminationHeld {
  public:
    explicit TerminationHeld(platform::Platform& platform) : platform_(platform) {}
    ~TerminationHeld() {
        if (held_) platform_.ReleaseTermination();
    }
    TerminationHeld(const TerminationHeld&) = delete;
    TerminationHeld& operator=(const TerminationHeld&) = delete;
    void Hold() {
        if (held_) return;
        platform_.HoldTermination();
        held_ = true;
    }

  private:
    platform::Platform& platform_;
    bool held_ = false;
};

class FlashRun {
  public:
    FlashRun(const CliContext& context, const FlashOptions& options, FlashReport& report)
        : context_(context), options_(options), report_(report), held_(context.platform) {}

    int Run();

  private:
    int Refuse(const std::string& message, int exitCode) {
        ReportError(context_, message);
        report_.message = message;
        return exitCode;
    }
    // The edition to follow: the flasher's own; --edition only confirms it. 0 on a refusal.
    int ChooseEdition(const package::PackageFile& flasher);
    // The flasher file's checksum and signature, checked before any drive is opened. An exit
    // code when the file is refused.
    std::optional<int> CheckIntegrity();
    // Whether this process may flash the drive: rights to write, and the device opened for
    // this program alone. An exit code when not.
    std::optional<int> CheckRights(drive::Transport& transport);
    int Finish(const FlashSessionResult& result, const ui::terminal::TerminalBackend& backend);
    // The run reached the flash's first command and stopped there: what it would have flashed.
    int WouldFlash(const FlashSessionResult& result);

    const CliContext& context_;
    const FlashOptions& options_;
    FlashReport& report_;
    std::string packageVersion_;
    std::string drivePath_;  // --device as the transport names the drive
    TerminationHeld held_;   // released once the result is written, with this run
};

int FlashRun::ChooseEdition(const package::PackageFile& flasher) {
    const std::optional<int> tagged = app::flasherfile::ReadEditionTag(options_.flasher, flasher);
    if (tagged && options_.edition != 0 && options_.edition != *tagged) {
        Refuse(options_.flasher + ": a flasher of edition " + std::to_string(*tagged) +
                   "; --edition " + std::to_string(options_.edition) +
                   " does not match it (without --edition the flasher's edition is followed)",
               kExitBadInput);
        return 0;
    }
    if (tagged) return *tagged;
    return options_.edition != 0 ? options_.edition : 1;
}

std::optional<int> FlashRun::CheckIntegrity() {
    const MachineSettingsRead settings = ReadMachineSettings(context_.platform);
    if (!settings.error.empty()) return Refuse(settings.error, kExitBadInput);
    const TrustedCertificates trusted = FindTrustedCertificates(context_.platform, options_.trust);
    if (!trusted.error.empty()) return Refuse(trusted.error, kExitBadInput);
    const FlasherIntegrityRead checked = CheckFlasherIntegrity(options_.flasher, trusted.files);
    if (!checked.integrity) return Refuse(checked.error, kExitBadInput);
    const integrity::FileIntegrity& verdict = *checked.integrity;
    report_.checksum = integrity::ChecksumStateName(verdict.checksum);
    report_.signatureState = integrity::SignatureStateName(verdict.signature.state);
    report_.signer = verdict.signature.signer;

    const std::string& file = options_.flasher;
    if (verdict.checksum == integrity::ChecksumState::Invalid) {
        return Refuse(file +
                          ": the file is damaged: its checksum does not match its contents; "
                          "nothing was sent to the drive",
                      kExitBadInput);
    }
    const integrity::SignatureVerdict& signature = verdict.signature;
    if (signature.state == integrity::SignatureState::Invalid) {
        const std::string reason =
            signature.reason.empty() ? "" : " (" + text::TerminalSafeLine(signature.reason) + ")";
        return Refuse(
            file + ": the signature does not verify" + reason + "; nothing was sent to the drive",
            kExitBadInput);
    }
    const bool untrusted = signature.state == integrity::SignatureState::Untrusted;
    const std::string signer = signature.signer.empty()
                                   ? "its signer"
                                   : "its signer " + text::TerminalSafeLine(signature.signer);
    if (options_.requireSignature || settings.settings.requireSignature) {
        const std::string flag =
            options_.requireSignature
                ? std::string("--require-signature")
                : "require-signature = true (" +
                      platform::PathToText(context_.platform.SettingsDirectory() / "fwpak.conf") +
                      ")";
        if (signature.state == integrity::SignatureState::Unsigned) {
            return Refuse(file + ": the file is not signed, and " + flag +
                              " accepts only a flasher signed by a trusted certificate",
                          kExitNothingDone);
        }
        if (untrusted) {
            return Refuse(file + ": " + signer + " is not a trusted certificate, and " + flag +
                              " accepts only a flasher signed by a trusted certificate (trust "
                              "its maker's certificate with --trust CERT.pem)",
                          kExitNothingDone);
        }
    } else if (untrusted) {
        context_.err << "fwpak-cli: warning: " << file << ": " << signer
                     << " is not a trusted certificate (trust its maker's certificate with "
                        "--trust CERT.pem)\n";
    }
    return std::nullopt;
}

std::optional<int> FlashRun::CheckRights(drive::Transport& transport) {
    if (!options_.device.empty()) {
        if (const auto refused = CheckNamedDevice(options_.device, transport)) {
            return Refuse(refused->message, refused->exitCode);
        }
    }
    if (!transport.MayWriteToDrives()) {
        const std::string hint = transport.WriteRightsHint();
        return Refuse("flashing needs the rights to send commands that change a drive" +
                          (hint.empty() ? std::string(".") : ": " + hint),
                      kExitNotAllowed);
    }
    if (options_.device.empty()) return std::nullopt;
    // Some transports reach no device before they are set up (ASPI loads its library first);
    // when the set-up fails, the start-up reports it as the window does.
    if (transport.Setup().openResult != 0) return std::nullopt;
    for (const auto& address : transport.Scan()) {
        if (transport.DevicePath(address) != drivePath_) continue;
        const drive::OpenOutcome opened = transport.Open(address, drive::OpenMode::Exclusive);
        if (opened.handle) return std::nullopt;
        // Not the drive's doing: the helper that reaches it is gone, and with it the flash.
        if (opened.errorCode == drive::helper::kErrorHelperGone) {
            return Refuse(kHelperEndedBeforeFlash, kExitHelperEnded);
        }
        const std::string reason = options_.device +
                                   " can't be opened for this program alone, as a flash needs: " +
                                   transport.ErrorText(opened.errorCode);
        if (transport.LacksRights(opened.errorCode)) {
            return Refuse(reason + "; run fwpak-cli as root (or with --elevate)", kExitNotAllowed);
        }
        return Refuse(reason + "; unmount it or close the program that uses it, then try again",
                      kExitNotAllowed);
    }
    return std::nullopt;  // not a drive of this machine: start-up says so
}

int FlashRun::Run() {
    report_.device = options_.device;
    drivePath_ = DrivePathOf(options_.device);
    QuestionTerminal questions;
    // A dry run answers the questions as --yes does: it asks nothing.
    const bool answeredBeforehand = options_.yes || options_.dryRun;
    if (!answeredBeforehand && !questions.Open(context_)) {
        return Refuse(
            "flash asks its questions on the terminal; with no terminal, answer them "
            "beforehand with --yes",
            kExitBadInput);
    }

    // Only the package region is read: the flasher's start-up reads nothing else.
    const auto read = app::flasherfile::ReadProgramFile(
        options_.flasher, context_.keyWord, app::flasherfile::RegionExtent::ImageArea, false);
    if (!read.Ok()) return Refuse(read.error, kExitBadInput);
    const package::PackageFile& flasher = *read.file;
    if (const std::string refusal = RefusalOf(flasher, options_.flasher); !refusal.empty()) {
        return Refuse(refusal, kExitBadInput);
    }
    if (const auto refused = CheckIntegrity()) return *refused;
    packageVersion_ = text::RightAligned(flasher.Package().Version(), 4);
    const int edition = ChooseEdition(flasher);
    if (edition == 0) return kExitBadInput;
    report_.edition = edition;
    if (const auto refusal =
            PackageConsentRefusal(flasher.Package(), options_.consent, report_.allowedByFlags)) {
        return Refuse(*refusal, kExitNothingDone);
    }
    if (!options_.tracePath.empty()) {
        const std::string refusal = TraceTargetRefusal(
            options_.tracePath, {{options_.flasher, "the flasher being flashed"},
                                 {options_.simPath, "the simulated machine"},
                                 {options_.device, "the drive"},
                                 {options_.elevation.helperPath, "the drive helper"}});
        if (!refusal.empty()) {
            return Refuse(options_.tracePath + ": cannot write the trace: " + refusal,
                          kExitBadInput);
        }
    }

    std::unique_ptr<drive::sim::SimMachine> machine;
    std::unique_ptr<MachineDrives> machineDrives;
    std::unique_ptr<drive::Transport> oneDevice;
    drive::Transport* transport = nullptr;
    if (!options_.simPath.empty()) {
        auto description = drive::sim::LoadMachineJson(options_.simPath);
        if (!description.Ok()) return Refuse(description.error, kExitBadInput);
        machine = std::make_unique<drive::sim::SimMachine>(std::move(description.drives));
        machine->SetWriteRights(description.writeRights);
        transport = machine.get();
    } else {
        // Flashing needs the rights: on a terminal (where pkexec can ask) the helper is started
        // unasked when the process lacks them.
        machineDrives =
            std::make_unique<MachineDrives>(context_, options_.elevation, context_.stdinIsTerminal);
        if (!machineDrives->Error().empty()) return Refuse(machineDrives->Error(), kExitFailed);
        oneDevice =
            std::make_unique<drive::SingleDeviceTransport>(machineDrives->Transport(), drivePath_);
        transport = oneDevice.get();
    }

    // From here on commands reach the drive.
    held_.Hold();
    // Before the user is asked anything: the rights, then the trace file, so neither stops
    // anything midway.
    if (const auto refused = CheckRights(*transport)) return *refused;
    if (const auto lowPower = transport->Simulated()
                                  ? std::nullopt
                                  : PowerRefusal(context_.platform.Power(), options_.consent,
                                                 report_.allowedByFlags)) {
        return Refuse(*lowPower, kExitFailed);
    }
    platform::files::LogFile trace;
    if (!options_.tracePath.empty()) {
        if (const std::string reason = trace.Open(options_.tracePath); !reason.empty()) {
            return Refuse(options_.tracePath + ": cannot write the trace: " + reason,
                          kExitBadInput);
        }
    }

    // The flashed drive's commands reach the trace as they return.
    BurnWatch burnWatch(*transport);
    drive::RecordingTransport recorder(burnWatch,
                                       [&trace](const drive::sim::LoggedCommand& command) {
                                           if (trace.IsOpen())
                                               trace.AppendLine(FormatTraceLine(command));
                                       });
    CliPlatform platform(context_.platform, transport->Simulated());
    ui::terminal::TerminalOptions terminal =
        FlashTerminalOptions(context_, answeredBeforehand, platform::StandardStream::Error);
    terminal.allowOlder = options_.allowOlder;
    terminal.allowReinstall = options_.allowReinstall;
    ui::terminal::TerminalBackend backend(context_.err, context_.in, terminal);
    const auto noteFailure = ConnectFlashTerminal(context_, backend, recorder);
    burnWatch.ShowOn(platform, backend);
    questions.Connect(backend);
    UnknownChipConsent chipConsent(options_.consent.unknownChip);
    // A dry run stands in front of the drive, the platform and the terminal; a flash goes
    // straight to them.
    DryRunStop stop;
    DryRunTransport dryRunTransport(recorder, stop);
    DryRunPlatform dryRunPlatform(platform, stop);
    DryRunBackend dryRunBackend(backend, stop);
    const bool dryRun = options_.dryRun;
    const FlashSessionResult result = RunFlashSession(
        {flasher.Package(), dryRun ? static_cast<drive::Transport&>(dryRunTransport) : recorder,
         dryRun ? static_cast<platform::Platform&>(dryRunPlatform) : platform,
         edition == 2 ? app::SecondEdition() : app::FirstEdition(), backend, context_.err,
         noteFailure, [&chipConsent](const auto& flashId) { return chipConsent.Answer(flashId); },
         dryRun ? static_cast<ui::Backend*>(&dryRunBackend) : nullptr});

    if (trace.IsOpen()) {
        report_.traceComplete = trace.Close();
        if (!*report_.traceComplete) {
            ReportError(context_, options_.tracePath + ": the trace was not written whole");
        }
    }
    NoteRevisionFlag(backend.AnsweredByFlag(), packageVersion_, result.outcome.revisionBefore,
                     report_.allowedByFlags);
    chipConsent.NoteAllowed(report_.allowedByFlags);
    if (stop.Reached()) {
        // What the flash reports of the drive and of the flags that let it through, then what
        // the dry run adds to it.
        Finish(result, backend);
        return WouldFlash(result);
    }
    const int exitCode = Finish(result, backend);
    if (chipConsent.Refused()) return Refuse(chipConsent.RefusalText(), kExitNothingDone);
    return exitCode;
}

int FlashRun::Finish(const FlashSessionResult& result,
                     const ui::terminal::TerminalBackend& backend) {
    const app::ProgramOutcome& outcome = result.outcome;
    if (!result.devicePath.empty()) report_.device = result.devicePath;
    report_.identity = outcome.productId;
    report_.revisionBefore = outcome.revisionBefore;
    report_.revisionAfter = outcome.revisionAfter;
    report_.method = outcome.method;
    report_.burnSent = outcome.lastFlash == app::FlashResult::Completed ||
                       outcome.lastFlash == app::FlashResult::BurnFailed;
    const int exitCode = result.exitCode;
    if (exitCode == kExitFailed || exitCode == kExitBurnFailed ||
        exitCode == kExitInterruptedBeforeBurn) {
        report_.failedPhase = outcome.lastPhase;
    }
    report_.message = exitCode == kExitDone ? app::FlashCompleted : backend.LastMessage();
    // A failed drive command's numbers in words, as the terminal showed them after its message.
    if (outcome.failure) report_.sense = drive::DescribeDriveError(outcome.failure->command);

    switch (backend.Refused()) {
        case ui::terminal::RefusedWarning::Older:
            return Refuse("the package's firmware " + packageVersion_ +
                              " is older than the drive's " + outcome.revisionBefore +
                              "; --yes does not answer that: add --allow-older to flash it",
                          kExitNothingDone);
        case ui::terminal::RefusedWarning::Reinstall:
            return Refuse("the drive has the package's firmware " + packageVersion_ +
                              " already; --yes does not answer that: add --allow-reinstall to "
                              "flash it again",
                          kExitNothingDone);
        case ui::terminal::RefusedWarning::None:
            break;
    }
    // Left out of the drive list because another program holds it: in use, not missing.
    if (!result.drivesInUse.empty()) {
        return Refuse(DrivesInUseMessage(result.drivesInUse, result.heldByFwpak), kExitNotAllowed);
    }
    if (exitCode == kExitBurnFailed) ReportError(context_, kBurnFailedAdvice);
    return exitCode;
}

int FlashRun::WouldFlash(const FlashSessionResult& result) {
    const app::ProgramOutcome& outcome = result.outcome;
    // Nothing of the flash ran: no phase, no failed command, no burn.
    report_.failedPhase.clear();
    report_.sense.clear();
    report_.revisionAfter.clear();
    report_.burnSent = false;
    report_.wouldFlash = true;
    report_.message = "would flash " + report_.device + " from " + outcome.revisionBefore + " to " +
                      packageVersion_;
    context_.err << text::TerminalSafe(report_.message) << "\n" << std::flush;
    return kExitDone;
}

}  // namespace

int RunFlash(const CliContext& context, const FlashOptions& options) {
    FlashReport report;
    FlashRun run(context, options, report);
    report.exitCode = run.Run();
    if (options.json) PrintFlashReport(context.out, report);
    // A result nobody could read changes nothing about the drive: the exit code stays.
    return ExitCodeAfterOutput(context, report.exitCode, true);
}

}  // namespace fwpak::cli
