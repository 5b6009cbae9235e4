#include <gtest/gtest.h>

#include <csignal>

#include "drive/sim/MachineJson.h"

namespace fwpak::drive::sim {
namespace {

using drive::sim::Fault;

TEST(MachineJson, ReadsEveryKeyOfADrive) {
    const auto machine = ParseMachineJson(R"({"drives": [
        {"vendor": "NORDA", "product": "CDW-4816", "revision": "A150",
         "flash_id": "37 8c 0 01", "becoming_ready": 3, "medium": true,
         "revision_after_burn": "A1B3",
         "faults": [{"opcode": "3B", "occurrence": 5, "sense": "03 0C 00"},
                    {"opcode": "3b", "occurrence": 2, "transport": "fail"},
                    {"opcode": "DF", "transport": "timeout"},
                    {"opcode": "3C", "occurrence": 2, "corrupt_offset": 100},
                    {"opcode": "3C", "occurrence": 3, "short_transfer": 12288}]},
        {"vendor": "OTHERCO", "product": "DVD-RW 9000", "revision": "1.00"}]})");
    ASSERT_TRUE(machine.Ok()) << machine.error;
    ASSERT_EQ(machine.drives.size(), 2u);

    const auto& first = machine.drives[0];
    EXPECT_EQ(first.vendor, "NORDA");
    EXPECT_EQ(first.product, "CDW-4816");
    EXPECT_EQ(first.revision, "A150");
    EXPECT_EQ(first.flashId, (std::array<uint8_t, 4>{0x37, 0x8C, 0x00, 0x01}));
    EXPECT_EQ(first.becomingReady, 3u);
    EXPECT_TRUE(first.medium);
    EXPECT_EQ(first.revisionAfterBurn, "A1B3");
    ASSERT_EQ(first.faults.size(), 5u);
    EXPECT_EQ(first.faults[0].opcode, 0x3B);
    EXPECT_EQ(first.faults[0].occurrence, 5u);
    EXPECT_EQ(first.faults[0].kind, Fault::Kind::Sense);
    EXPECT_EQ(first.faults[0].key, 0x03);
    EXPECT_EQ(first.faults[0].asc, 0x0C);
    EXPECT_EQ(first.faults[0].ascq, 0x00);
    EXPECT_EQ(first.faults[1].kind, Fault::Kind::TransportFailure);
    EXPECT_EQ(first.faults[1].opcode, 0x3B);
    EXPECT_EQ(first.faults[2].kind, Fault::Kind::Timeout);
    EXPECT_EQ(first.faults[2].occurrence, 1u);  // the first command of that opcode
    EXPECT_EQ(first.faults[3].kind, Fault::Kind::CorruptByte);
    EXPECT_EQ(first.faults[3].corruptOffset, 100u);
    EXPECT_EQ(first.faults[4].kind, Fault::Kind::ShortTransfer);
    EXPECT_EQ(first.faults[4].occurrence, 3u);
    EXPECT_EQ(first.faults[4].transferred, 12288u);

    // Optional keys keep the simulated drive's defaults.
    const auto& second = machine.drives[1];
    const drive::sim::SimDriveConfig defaults;
    EXPECT_EQ(second.flashId, defaults.flashId);
    EXPECT_EQ(second.becomingReady, 0u);
    EXPECT_FALSE(second.medium);
    EXPECT_TRUE(second.revisionAfterBurn.empty());
    EXPECT_TRUE(second.faults.empty());
}

TEST(MachineJson, AMachineWithoutDrivesIsValid) {
    const auto machine = ParseMachineJson(R"({"drives": []})");
    EXPECT_TRUE(machine.Ok()) << machine.error;
    EXPECT_TRUE(machine.drives.empty());
}

TEST(MachineJson, RefusesMalformedDescriptionsNamingThePlaceAndReason) {
    const std::string drive = R"("vendor": "NORDA", "product": "CDW-4816", "revision": "A150")";
    const auto withDrive = [&](const std::string& extra) {
        return R"({"drives": [{)" + drive + extra + "}]}";
    };
    const auto withFault = [&](const std::string& fault) {
        return withDrive(R"(, "faults": [)" + fault + "]");
    };
    struct Case {
        std::string json;
        std::string error;
    };
    const Case cases[] = {
        {"", "not valid JSON: "},
        {R"({"drives": [)", "not valid JSON: parse error at line 1, column 13"},
        {R"([])", "machine: expected an object with a \"drives\" list"},
        {R"({})", "machine: missing key \"drives\""},
        {R"({"drives": {}})", "drives: expected a list"},
        {R"({"drives": [], "drive": []})", "machine: unknown key \"drive\""},
        {R"({"drives": [1]})", "drives[0]: expected an object"},
        {R"({"drives": [{"vendor": "NORDA", "revision": "A150"}]})",
         "drives[0]: missing key \"product\""},
        {R"({"drives": [{"vendor": "NORDA", "product": 4816, "revision": "A150"}]})",
         "drives[0].product: expected a text"},
        {R"({"drives": [{"vendor": "NORDA-LONG", "product": "X", "revision": "A150"}]})",
         "drives[0].vendor: at most 8 characters, got \"NORDA-LONG\""},
        {R"({"drives": [{"vendor": "N", "product": "X", "revision": "A1500"}]})",
         "drives[0].revision: at most 4 characters"},
        {R"({"drives": [{"vendor": "N\u00e9", "product": "X", "revision": "A"}]})",
         "drives[0].vendor: only printable ASCII"},
        {withDrive(R"(, "flashid": "37 8C 00 01")"), "drives[0]: unknown key \"flashid\""},
        {withDrive(R"(, "flash_id": "37 8C 00")"),
         "drives[0].flash_id: expected 4 hex bytes separated by blanks, such as \"37 8C 00 "
         "01\", got \"37 8C 00\""},
        {withDrive(R"(, "flash_id": "37 8C 00 0G")"), "drives[0].flash_id: expected 4 hex"},
        {withDrive(R"(, "flash_id": "378C0001")"), "drives[0].flash_id: expected 4 hex"},
        {withDrive(R"(, "flash_id": [55, 140, 0, 1])"), "drives[0].flash_id: expected 4 hex"},
        {withDrive(R"(, "becoming_ready": -1)"),
         "drives[0].becoming_ready: expected a whole number from 0 to 4294967295, got -1"},
        {withDrive(R"(, "becoming_ready": 2.5)"), "drives[0].becoming_ready: expected a whole"},
        {withDrive(R"(, "becoming_ready": "3")"), "drives[0].becoming_ready: expected a whole"},
        {withDrive(R"(, "becoming_ready": 4294967296)"),
         "drives[0].becoming_ready: expected a whole number from 0 to 4294967295, got "
         "4294967296"},
        {withDrive(R"(, "medium": "no")"), "drives[0].medium: expected true or false"},
        {withDrive(R"(, "revision_after_burn": "A1B3X")"),
         "drives[0].revision_after_burn: at most 4 characters"},
        {withDrive(R"(, "faults": {})"), "drives[0].faults: expected a list"},
        {withFault(R"({"occurrence": 1, "sense": "03 0C 00"})"),
         "drives[0].faults[0]: missing key \"opcode\""},
        {withFault(R"({"opcode": "13B", "sense": "03 0C 00"})"),
         "drives[0].faults[0].opcode: expected one hex byte such as \"3B\""},
        {withFault(R"({"opcode": 59, "sense": "03 0C 00"})"), "drives[0].faults[0].opcode"},
        {withFault(R"({"opcode": "3B", "occurrence": 0, "sense": "03 0C 00"})"),
         "drives[0].faults[0].occurrence: expected a whole number from 1 to"},
        {withFault(R"({"opcode": "3B", "occurrence": 5})"),
         "drives[0].faults[0]: needs exactly one of \"sense\", \"transport\", \"corrupt_offset\", "
         "\"signal\" and \"short_transfer\""},
        // A system without SIGHUP (Windows) names only the signals it has.
        {withFault(R"({"opcode": "3B", "signal": "SIGKILL"})"),
#ifdef SIGHUP
         "drives[0].faults[0].signal: expected \"SIGINT\", \"SIGTERM\", \"SIGHUP\", "
         "\"SIGQUIT\" or \"SIGABRT\""},
#else
         "drives[0].faults[0].signal: expected \"SIGINT\", \"SIGTERM\" or \"SIGABRT\""},
#endif
        {withFault(R"({"opcode": "3B", "sense": "03 0C 00", "transport": "fail"})"),
         "drives[0].faults[0]: needs exactly one of"},
        {withFault(R"({"opcode": "3B", "sense": "03 0C"})"),
         "drives[0].faults[0].sense: expected 3 hex bytes"},
        {withFault(R"({"opcode": "3B", "transport": "lost"})"),
         "drives[0].faults[0].transport: expected \"fail\" or \"timeout\""},
        {withFault(R"({"opcode": "3C", "corrupt_offset": -4})"),
         "drives[0].faults[0].corrupt_offset: expected a whole number"},
        {withFault(R"({"opcode": "3C", "short_transfer": "half"})"),
         "drives[0].faults[0].short_transfer: expected a whole number"},
        {withFault(R"({"opcode": "3C", "short_transfer": 8, "corrupt_offset": 1})"),
         "drives[0].faults[0]: needs exactly one of"},
        {withFault(R"({"opcode": "3C", "corrupt_offset": 1, "kind": 2})"),
         "drives[0].faults[0]: unknown key \"kind\""},
    };
    for (const auto& c : cases) {
        const auto machine = ParseMachineJson(c.json);
        EXPECT_FALSE(machine.Ok()) << c.json;
        EXPECT_EQ(machine.error.rfind(c.error, 0), 0u)
            << "input: " << c.json << "\nerror: " << machine.error << "\nwanted: " << c.error;
        EXPECT_TRUE(machine.drives.empty());
    }
}

TEST(MachineJson, RefusesMoreDrivesThanTheMachineHasLetters) {
    std::string json = R"({"drives": [)";
    for (std::size_t i = 0; i <= kMaxSimDrives; ++i) {
        if (i > 0) json += ",";
        json += R"({"vendor": "N", "product": "P", "revision": "R"})";
    }
    json += "]}";
    const auto machine = ParseMachineJson(json);
    EXPECT_EQ(machine.error, "drives: at most 23 drives (letters D to Z), got 24");
}

TEST(MachineJson, LoadingNamesTheFile) {
    const auto missing = LoadMachineJson("/nonexistent/machine.json");
    EXPECT_EQ(missing.error, "/nonexistent/machine.json: No such file or directory");
}

}  // namespace
}  // namespace fwpak::drive::sim
