// The window programs make their transport (and so start the drive helper, which asks the user
// to authenticate) only when the drive list is built: never in template mode, never when the
// user declines the start-up warning.
#include <gtest/gtest.h>

#include "drive/ForwardingTransport.h"
#include "programs/OnDemandTransport.h"
#include "sampledata/SampleData.h"
#include "support/FormFixture.h"

namespace fwpak::programs {
namespace {

TEST(OnDemandTransport, IsMadeOnlyWhenTheProgramNeedsADrive) {
    struct Case {
        const char* name;
        bool templateBuild;
        ui::Answer warning;
        bool made;
    };
    const Case cases[] = {
        {"template mode", true, ui::Answer::Yes, false},
        {"warning declined", false, ui::Answer::No, false},
        {"warning accepted", false, ui::Answer::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FormFixture fixture;
        fixture.machine.Add(test::Drive("NORDA", "DVD-ROM KRV-204", "A120"));
        int made = 0;
        OnDemandTransport transport([&]() -> std::unique_ptr<drive::Transport> {
            ++made;
            return std::make_unique<drive::ForwardingTransport>(fixture.machine);
        });
        fixture.backend.Answer(c.warning);
        package::HeaderFields fields;
        fields.inquiry = "--";
        fields.imageSize = 524288;
        fixture.region = c.templateBuild ? test::TemplateRegion() : test::MakeRegion(fields);
        app::TFlashForm form(app::FormServices{fixture.application, fixture.platform, transport,
                                               package::PackageView(fixture.region),
                                               app::FirstEdition()});
        EXPECT_EQ(transport.Made(), c.made);
        EXPECT_EQ(made, c.made ? 1 : 0);
    }
}

}  // namespace
}  // namespace fwpak::programs
