// The machine's settings and trusted certificates as flash and info read them: fwpak.conf's
// require-signature, a file that can't be taken at its word, and the certificates to trust.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/flasherfile/FlasherBuild.h"
#include "cli/Commands.h"
#include "cli/FlasherIntegrity.h"
#include "support/BuildWorkspace.h"
#include "support/FakePlatform.h"
#include "support/ScratchDirectory.h"

namespace fwpak::cli {
namespace {

// Checks how the machine's settings directory decides which flashers are accepted, with a
// FakePlatform whose settingsDirectory points into a scratch directory. The first two tests call
// the readers directly: one for fwpak.conf, one for the list of trusted certificate files. The
// last one goes through RunFlash with a flasher built on the spot, to show that the setting read
// from the file reaches the command. Errors come back as text that starts with the path at fault,
// and RunFlash puts "fwpak-cli: " before it.
TEST(MachineSettings, RequireSignatureIsReadAndAnythingUnclearIsAnError) {
    test::ScratchDirectory dir;
    platform::FakePlatform platform;
    // This has to come before settingsDirectory is set, as it covers a platform that names no
    // directory.
    EXPECT_FALSE(ReadMachineSettings(platform).settings.requireSignature) << "no directory";
    platform.settingsDirectory = dir.Path();
    const auto conf = dir / "fwpak.conf";
    const std::string name = conf.string();
    const struct {
        const char* text;  // nullptr: no file
        bool require;
        std::string error;
    } cases[] = {
        {nullptr, false, ""},
        {"require-signature = true\n", true, ""},
        {"# the fleet's rule\n  require-signature=true   # since May\n", true, ""},
        {"require-signature = true\nrequire-signature = false\n", false, ""},
        {"other-setting = 3\n\n", false, ""},
        {"\nrequire-signature = yes\n", false,
         name + ": line 2: require-signature takes true or false"},
        {"require-signature\n", false, name + ": line 1: require-signature takes true or false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        // Clears the previous case's file so that the nullptr case finds none; removing a file
        // that doesn't exist is no error.
        std::filesystem::remove(conf);
        if (c.text) test::WriteText(conf, c.text);
        const MachineSettingsRead read = ReadMachineSettings(platform);
        EXPECT_EQ(read.settings.requireSignature, c.require);
        EXPECT_EQ(read.error, c.error);
    }
    // A name that is there but no readable file is never taken for "no settings".
    std::filesystem::remove(conf);
    // A directory under the file's name stands for something that exists but can't be read as a
    // file. Just the start of the message is compared, which leaves the reason after the name
    // open.
    std::filesystem::create_directory(conf);
    EXPECT_TRUE(ReadMachineSettings(platform).error.starts_with(name + ": "));
}

TEST(MachineSettings, TrustedCertificatesAreTheFoldersPemFilesThenTheFlags) {
    test::ScratchDirectory dir;
    platform::FakePlatform platform;
    platform.settingsDirectory = dir.Path();
    std::filesystem::create_directory(dir / "trusted");
    // b.pem is written before a.pem, so the expected order a, b can't simply be the order of
    // creation.
    test::WriteText(dir / "trusted" / "b.pem", "b");
    test::WriteText(dir / "trusted" / "a.pem", "a");
    test::WriteText(dir / "trusted" / "notes.txt", "not a certificate");
    // The name ends in .pem but it is a directory, so it must be left out of the list.
    std::filesystem::create_directory(dir / "trusted" / "c.pem");
    test::WriteText(dir / "extra.pem", "extra");

    // The contents "a", "b" and "extra" are no certificates, yet no error is expected: this step
    // finds files and doesn't parse them.
    const auto trusted = FindTrustedCertificates(platform, {(dir / "extra.pem").string()});
    EXPECT_EQ(trusted.error, "");
    EXPECT_EQ(trusted.files, (std::vector<std::string>{(dir / "trusted" / "a.pem").string(),
                                                       (dir / "trusted" / "b.pem").string(),
                                                       (dir / "extra.pem").string()}));
    // A file named by a flag must exist, while unsuitable entries in the folder are skipped
    // without an error.
    const auto missing = FindTrustedCertificates(platform, {(dir / "none.pem").string()});
    EXPECT_EQ(missing.error, (dir / "none.pem").string() + ": No such file or directory");
}

// The machine's rule holds for every flash: an unsigned flasher is refused as with the flag,
// the file named, before any drive is opened; a rule that can't be read refuses too.
TEST(MachineSettings, RequireSignatureInTheSettingsRefusesAnUnsignedFlasher) {
    test::ScratchDirectory dir;
    const auto key = test::BuildWorkspace::KeyWord();
    test::WriteBytes(dir / "A1B3.BIN", test::BuildWorkspace::SampleImage("A1B3.BIN"));
    // The assertion stops the test if there is no A1B3.EXE, since the cases below would then fail
    // for another reason.
    ASSERT_TRUE(app::flasherfile::BuildFlasherFile(
                    {FWPAK_TEMPLATE_EXECUTABLE, key, {}, dir / "A1B3.BIN", dir.Path()}, nullptr)
                    .complete);
    test::WriteText(
        dir / "machine.json",
        R"({"drives": [{"vendor": "NORDA", "product": "CDW-4816", "revision": "A150"}]})");
    platform::FakePlatform platform;
    platform.settingsDirectory = dir.Path();
    const std::string flasher = (dir / "A1B3.EXE").string();
    const std::string conf = (dir / "fwpak.conf").string();
    const struct {
        const char* settings;
        // An unsigned flasher gives 3, while a settings file that can't be understood gives 2 and
        // is itself the file named in the message.
        int exitCode;
        std::string error;
    } cases[] = {
        {"require-signature = true\n", 3,
         "fwpak-cli: " + flasher + ": the file is not signed, and require-signature = true (" +
             conf + ") accepts only a flasher signed by a trusted certificate\n"},
        {"require-signature = on\n", 2,
         "fwpak-cli: " + conf + ": line 1: require-signature takes true or false\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        test::WriteText(dir / "fwpak.conf", c.settings);
        std::ostringstream out, err;
        std::istringstream in;
        // The last member yields no transport; the drives are described by the file in
        // options.simPath instead. The same key word is passed here as to the build above.
        const CliContext context{
            out, err, in, false, false, false, platform, key, [] { return nullptr; }};
        // No signature requirement is set in the options, so a refusal can come from fwpak.conf
        // alone.
        FlashOptions options;
        options.flasher = flasher;
        options.simPath = (dir / "machine.json").string();
        options.yes = true;
        EXPECT_EQ(RunFlash(context, options), c.exitCode);
        EXPECT_EQ(err.str(), c.error);
    }
}

}  // namespace
}  // namespace fwpak::cli
