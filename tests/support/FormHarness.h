// One window on the headless front-end, a fake platform and a simulated machine.
#pragma once

#include <memory>
#include <span>

#include "app/Edition.h"
#include "app/Main.h"
#include "drive/sim/SimMachine.h"
#include "platform/test/FakePlatform.h"
#include "ui/Application.h"
#include "ui/headless/HeadlessBackend.h"

namespace fwpak::test {

struct FormHarness {
    FormHarness() { application.SetTitle(app::ApplicationTitle); }

    // Creates the window (which runs start-up) on this package region.
    app::TFlashForm& Start(std::span<const uint8_t> region,
                           app::Edition edition = app::FirstEdition()) {
        form = std::make_unique<app::TFlashForm>(app::FormServices{
            application, platform, machine, package::PackageView(region), edition});
        return *form;
    }

    ui::HeadlessBackend backend;
    ui::Application application{backend};
    platform::FakePlatform platform;
    sim::SimMachine machine;
    std::unique_ptr<app::TFlashForm> form;
};

}  // namespace fwpak::test
