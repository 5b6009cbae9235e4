// A flasher window over one simulated drive, for the tests of the flash protocol and sequence:
// the package region, the simulated machine, the headless front-end and the platform double.
// Start-up has run (the warning answered Yes) and its records are cleared, so a test sees only
// what it does itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Edition.h"
#include "app/ImageClassification.h"
#include "app/Main.h"
#include "drive/sim/SimMachine.h"
#include "package/HeaderEncoder.h"
#include "tests/support/FakePlatform.h"
#include "ui/Application.h"
#include "ui/headless/HeadlessBackend.h"

namespace fwpak::test {

// The drive the sample packages are made for, and the revision they install.
inline constexpr const char* kSampleVendor = "NORDA";
inline constexpr const char* kSampleProduct = "DVD-ROM KRV-204";
inline constexpr const char* kSampleRevision = "A120";
inline constexpr const char* kSampleNewRevision = "A130";

drive::sim::SimDriveConfig SampleDrive();
package::HeaderFields SampleFields();

// An image of `size` bytes of varied content that carries `revision` where the simulated drive
// looks for it after a burn, and the family marker (with model text) of `method`. The four
// marker places hold no marker otherwise.
std::vector<uint8_t> SampleImage(std::size_t size, app::FlashMethod method,
                                 const std::string& revision = kSampleNewRevision);

// The method's name, for failure messages.
const char* NameOf(app::FlashMethod method);

// Start-up of a flasher for the sample drive (SampleFields) on the drives of `transport`, the
// warning answered Yes; the program quits at the end of start-up. The texts it showed, in order.
std::vector<std::string> StartUpTexts(drive::Transport& transport);

// Delegates to a simulated machine but looks like a real one to the program.
class RealLookingTransport : public drive::Transport {
  public:
    explicit RealLookingTransport(drive::sim::SimMachine& machine) : machine_(machine) {}
    bool PassThrough() const override { return machine_.PassThrough(); }
    std::vector<drive::DeviceAddress> Scan() override { return machine_.Scan(); }
    std::string DevicePath(const drive::DeviceAddress& a) const override {
        return machine_.DevicePath(a);
    }
    drive::OpenOutcome Open(const drive::DeviceAddress& a, drive::OpenMode mode) override {
        return machine_.Open(a, mode);
    }
    std::string ErrorText(uint32_t code) const override { return machine_.ErrorText(code); }
    bool Simulated() const override { return false; }
    bool MayWriteToDrives() const override { return mayWrite; }
    std::string WriteRightsHint() const override { return rightsHint; }

    bool mayWrite = true;
    // What the Linux transport suggests.
    std::string rightsHint =
        "Run this program as root (or with the CAP_SYS_RAWIO capability) and try again.";

  private:
    drive::sim::SimMachine& machine_;
};

struct FlashSetup {
    std::vector<uint8_t> image = SampleImage(3 * 16384, app::FlashMethod::Plain);
    drive::sim::SimDriveConfig drive = SampleDrive();
    std::vector<drive::sim::SimDriveConfig> otherDrives;  // found after `drive`
    package::HeaderFields fields = SampleFields();        // imageSize is taken from the image
    app::Edition edition = app::FirstEdition();
    bool realLooking = false;  // the program talks to the drive through RealLookingTransport
    bool mayWrite = true;
    // What the transport advises when it may not write (the Linux transport's text).
    std::string rightsHint =
        "Run this program as root (or with the CAP_SYS_RAWIO capability) and try again.";
    // When set, the program reaches the machine through the transport this makes of it.
    std::function<std::unique_ptr<drive::Transport>(drive::Transport& machine)> through;
    // When set, the window reads only this many bytes of the region.
    std::optional<std::size_t> regionLength;
};

class FlashFixture {
  public:
    explicit FlashFixture(FlashSetup setup = {});

    drive::sim::SimDrive& Drive() { return machine.Drive(0); }
    app::TFlashForm& Form() { return *form; }
    std::span<const uint8_t> Image() const { return image; }

    // Clicks FLASH with these answers queued for the Yes/No boxes (confirmation, restart).
    void Click(std::initializer_list<ui::Answer> answers = {ui::Answer::Yes, ui::Answer::No});

    // Forgets what the drive logged and the front-end recorded so far.
    void ForgetRecords();

    // The plain messages shown, in order.
    std::vector<std::string> Messages() const;

    std::vector<uint8_t> image;
    drive::sim::SimMachine machine;
    ui::HeadlessBackend backend;
    ui::Application application{backend};
    platform::FakePlatform platform;
    std::unique_ptr<RealLookingTransport> realLooking;
    std::unique_ptr<drive::Transport> through;
    std::vector<uint8_t> region;
    std::unique_ptr<app::TFlashForm> form;
};

}  // namespace fwpak::test
