// The program's entry: the application object, the window, the message loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/Edition.h"
#include "app/FlashResult.h"
#include "drive/Cddrives.h"
#include "drive/Transport.h"
#include "integrity/SignatureVerifier.h"
#include "platform/Platform.h"
#include "ui/Backend.h"
#include "ui/MessageLoop.h"

namespace fwpak::app {

class TFlashForm;

struct ProgramParts {
    ui::Backend& backend;
    platform::Platform& platform;
    drive::Transport& transport;
    Edition edition;
    std::span<const uint8_t> packageRegion;
    // Checks the program's own file (its checksum, its signature) before anything else; none:
    // no check.
    const integrity::SignatureVerifier* selfVerifier = nullptr;
};

// What one run ended with.
struct ProgramOutcome {
    int exitCode = 0;             // the code the program asked to end with (Application::Terminate)
    bool startupQuit = false;     // start-up asked to quit; the loop never ran
    bool exceptionShown = false;  // an exception escaped and was shown in the exception box
    FlashResult lastFlash = FlashResult::NothingEligible;
    std::string selectedDevice;  // the selected drive's path when the loop ended
    std::string flashedEntry;    // after a completed flash: the drive's entry in the list
    // Of the last click of FLASH on a drive: the drive's product id, its revision before and
    // (after a completed flash) after, the flashing method, and the phase that ran last.
    std::string productId;
    std::string revisionBefore;
    std::string revisionAfter;
    std::string method;  // "critical", "profile" or "plain"
    std::string lastPhase;
    // The failed drive command that ended the last click's run; none when no command failed.
    std::optional<FlashFailure> failure;
    // Start-up's drive scan: the drives it kept, and the devices it found and could not open or
    // ask (each with its failed open or command). None of either when start-up ended before it.
    int drivesListed = 0;
    std::vector<drive::LeftOutDevice> drivesLeftOut;
};

// The box shown when the program's own file is damaged (start-up never runs): empty when it is
// whole, or when the file can't be read (nothing then says it is damaged).
std::string SelfCheckMessage(const std::filesystem::path& executable,
                             const integrity::SignatureVerifier& verifier);

// Checks the program's own file when a verifier is given: a damaged one shows one box and
// ends the run with exit code 1. Then sets the title, creates the window (which runs
// start-up) and, unless start-up asked to quit, runs the message loop. An exception that escapes is
// shown in the exception box. `formReady`, when given, sees the window after start-up (tests act on
// it while the loop runs).
ProgramOutcome RunProgramWithOutcome(const ProgramParts& parts, ui::MessageLoop& loop,
                                     const std::function<void(TFlashForm&)>& formReady = {});

// The same; returns the exit code the program asked to end with.
int RunProgram(const ProgramParts& parts, ui::MessageLoop& loop);

}  // namespace fwpak::app
