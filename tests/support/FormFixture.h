// A window started against a simulated machine, with the tests' headless front-end and a
// platform double: what the user saw and what each drive received can be asserted afterwards.
#pragma once

#include <memory>
#include <vector>

#include "app/Main.h"
#include "app/Texts.h"
#include "drive/sim/SimMachine.h"
#include "support/Packages.h"
#include "tests/support/FakePlatform.h"
#include "ui/headless/HeadlessBackend.h"

namespace fwpak::test {

// A drive of the machine: vendor, product and revision.
drive::sim::SimDriveConfig Drive(std::string vendor, std::string product, std::string revision);

struct FormFixture {
    drive::sim::SimMachine machine;
    ui::HeadlessBackend backend;
    platform::FakePlatform platform;
    ui::Application application{backend};
    std::vector<uint8_t> region;
    std::unique_ptr<app::TFlashForm> form;

    FormFixture() { application.SetTitle(app::ApplicationTitle); }

    // Starts the window with this package region (FormCreate runs in the constructor).
    app::TFlashForm& Start(std::vector<uint8_t> packageRegion,
                           app::Edition edition = app::FirstEdition());
    // Starts with a package holding these fields and answers the warning Yes first.
    app::TFlashForm& StartAccepted(const package::HeaderFields& fields,
                                   const std::vector<uint8_t>& image = {});

    // Number of commands every drive of the machine received.
    std::size_t CommandsSent() const;
};

}  // namespace fwpak::test
