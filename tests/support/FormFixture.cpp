/*
 * Builds the window from the fixture's own machine, platform and application, so a test can
 * inspect them after start-up.
 */
#include "support/FormFixture.h"

namespace fwpak::test {

drive::sim::SimDriveConfig Drive(std::string vendor, std::string product, std::string revision) {
    drive::sim::SimDriveConfig config;
    config.vendor = std::move(vendor);
    config.product = std::move(product);
    config.revision = std::move(revision);
    return config;
}

app::TFlashForm& FormFixture::Start(std::vector<uint8_t> packageRegion, app::Edition edition) {
    // The region moves into the fixture first, because the view passed to the form is made over
    // this member.
    region = std::move(packageRegion);
    form = std::make_unique<app::TFlashForm>(
        app::FormServices{application, platform, machine, package::PackageView(region), edition});
    return *form;
}

app::TFlashForm& FormFixture::StartAccepted(const package::HeaderFields& fields,
                                            const std::vector<uint8_t>& image) {
    // Queued before Start, since start-up already asks the question inside the form's constructor.
    backend.AnswerYes();
    // Without an image, fields.imageSize is kept; the other overload would set it to 0.
    return Start(image.empty() ? MakeRegion(fields) : MakeRegion(fields, image));
}

std::size_t FormFixture::CommandsSent() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < machine.DriveCount(); ++i) {
        count += machine.Drive(i).Log().size();
    }
    return count;
}

}  // namespace fwpak::test
