/*
 * Starts the form on simulated drives with a made-up package, ready for a test to press FLASH. The
 * form's commands pass through a chain of transports that ends at the simulated machine, with
 * optional wrappers in between. What start-up recorded is dropped, so a test sees only what its
 * own clicks caused. Helpers make the images and collect the messages.
 */
#include "support/FlashFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/Texts.h"
#include "package/PackageLayout.h"
#include "support/Packages.h"

namespace fwpak::test {

namespace {

constexpr std::array<uint32_t, 4> kMarkerPlaces{0x4000, 0x4008, 0x14000, 0x1100};

// Clips at the end of the image, so images of any size can be filled: a two-byte marker at 0x1100
// in an image of 0x1101 bytes writes one byte, and at an offset past the end nothing.
void Put(std::vector<uint8_t>& image, std::size_t offset, std::string_view bytes) {
    if (offset >= image.size()) return;
    std::copy_n(bytes.begin(), std::min(bytes.size(), image.size() - offset),
                image.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace

drive::sim::SimDriveConfig SampleDrive() {
    drive::sim::SimDriveConfig drive;
    drive.vendor = kSampleVendor;
    drive.product = kSampleProduct;
    drive.revision = kSampleRevision;
    return drive;
}

package::HeaderFields SampleFields() {
    return {"KRV-204", "NORDA   DVD-ROM KRV-204", "A100-A199", "norda", "", "A130.BIN", 0};
}

const char* NameOf(app::FlashMethod method) {
    switch (method) {
        case app::FlashMethod::Profile:
            return "ProfileMethod";
        case app::FlashMethod::Critical:
            return "CriticalMethod";
        case app::FlashMethod::Plain:
            break;
    }
    return "none";
}

// For start-ups that end in a request to quit. The Yes is queued before the form exists because
// the boxes open while it is being constructed.
std::vector<std::string> StartUpTexts(drive::Transport& transport) {
    ui::HeadlessBackend backend;
    ui::Application application{backend};
    platform::FakePlatform platform;
    application.SetTitle(app::ApplicationTitle);
    backend.AnswerYes();
    const std::vector<uint8_t> region = MakeRegion(SampleFields());
    app::TFlashForm form(app::FormServices{application, platform, transport,
                                           package::PackageView(region), app::FirstEdition()});
    EXPECT_TRUE(application.QuitRequested());
    std::vector<std::string> texts;
    for (const auto& message : backend.shown) texts.push_back(message.text);
    return texts;
}

// The filler comes from a fixed seed, so equal arguments give equal images.
std::vector<uint8_t> SampleImage(std::size_t size, app::FlashMethod method,
                                 const std::string& revision) {
    std::vector<uint8_t> image(size);
    uint32_t state = 0x2545F491;
    for (auto& byte : image) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    // Filler could form a marker by chance, so the places are cleared before the chosen method's
    // marker goes in. The length is given because a view made from the bare literal would stop at
    // the first zero and be empty.
    for (uint32_t place : kMarkerPlaces) Put(image, place, std::string_view("\0\0", 2));
    Put(image, drive::sim::kImageRevisionOffset, revision);
    if (method == app::FlashMethod::Profile) {
        Put(image, 0x4000, "\x05\x80");
        Put(image, 0x4010, "DVD-ROM KRV-204");
    } else if (method == app::FlashMethod::Critical) {
        Put(image, 0x1100, "\x05\x80");
    }
    return image;
}

FlashFixture::FlashFixture(FlashSetup setup) : image(std::move(setup.image)) {
    // The drive under test goes in first, ahead of the others.
    machine.Add(std::move(setup.drive));
    for (auto& other : setup.otherDrives) machine.Add(std::move(other));
    region = MakeRegion(setup.fields, image);
    drive::Transport* transport = &machine;
    // Refusing writes is a setting of the wrapper, so mayWrite = false brings it in even when
    // realLooking is not set.
    if (setup.realLooking || !setup.mayWrite) {
        realLooking = std::make_unique<RealLookingTransport>(machine);
        realLooking->mayWrite = setup.mayWrite;
        realLooking->rightsHint = setup.rightsHint;
        transport = realLooking.get();
    }
    // Wraps whatever the chain holds so far, so this transport is the one the form is given.
    if (setup.through) {
        through = setup.through(*transport);
        transport = through.get();
    }
    std::span<const uint8_t> view(region);
    // Cuts the package short for the form; the minimum keeps first() within the region, as a
    // longer count would be undefined.
    if (setup.regionLength) view = view.first(std::min(*setup.regionLength, region.size()));

    application.SetTitle(app::ApplicationTitle);
    backend.AnswerYes();  // the warning
    form = std::make_unique<app::TFlashForm>(app::FormServices{
        application, platform, *transport, package::PackageView(view), setup.edition});
    ForgetRecords();
}

// Answers are queued before the click, since the boxes open while it runs.
void FlashFixture::Click(std::initializer_list<ui::Answer> answers) {
    for (ui::Answer answer : answers) backend.Answer(answer);
    form->FlashButton.UserClick();
}

// Clears records only: the drives' contents, the form's state and the platform's clock carry on as
// they were.
void FlashFixture::ForgetRecords() {
    for (std::size_t i = 0; i < machine.DriveCount(); ++i) machine.Drive(i).ClearLog();
    backend.shown.clear();
    backend.statusCaptions.clear();
    backend.progress.clear();
    backend.cursors.clear();
    backend.events.clear();
    platform.waits.clear();
}

// Leaves out shown boxes that are not marked plain; the rest keep the order they appeared in.
std::vector<std::string> FlashFixture::Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : backend.shown) {
        if (shown.plain) texts.push_back(shown.text);
    }
    return texts;
}

}  // namespace fwpak::test
