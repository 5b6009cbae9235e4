/*
 * Checks the profile tables and the two form methods that use them. The first tests compare the
 * tables of both editions, and one built from a distributor's files, with the directories, offsets
 * and lengths written out here. The rest run SetupFlashProfile, which reads the chip's identity,
 * finds its directory entry and writes a header with the code to the drive, and then
 * ReadVerifyProfile, which relies on the sizes and offsets that SetupFlashProfile left in the
 * form. The critical and profile methods differ in how they match, in the header and in the check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "app/Texts.h"
#include "profiles/ProfileTable.h"
#include "support/FlashFixture.h"

namespace fwpak::profiles {
// Generated from tests/data/profiles/distributor/fixture.profiles.
const ProfileTable& FixtureTable();
}  // namespace fwpak::profiles

namespace fwpak::test {
namespace {

using Cdb = std::array<uint8_t, 12>;
using Bytes = std::vector<uint8_t>;

// Where an entry's code lies in the code area, in bytes. Two entries may name the same block.
struct Entry {
    uint32_t offset;
    uint32_t length;
    const char* text;  // carried inside the code; empty for none
};

// Each entry has six bytes: two of the chip's identity, the code length with its high byte first,
// and two more that the profile method compares with bytes 2 and 3 of the identity. In the first
// entry 01 3A is 314. No offset is stored, so the order of the entries matters.
const std::vector<Bytes> kEdition1Directory{
    {0xDA, 0xC8, 0x01, 0x3A, 0x00, 0x00}, {0xBF, 0xB4, 0x01, 0xC4, 0x00, 0x00},
    {0xBF, 0xD6, 0x05, 0x00, 0x00, 0x01}, {0xBF, 0xB6, 0x05, 0x00, 0x00, 0x01},
    {0x37, 0x8C, 0x05, 0x00, 0x00, 0x01}, {0xBF, 0xD7, 0x03, 0xE6, 0x00, 0x03},
    {0x37, 0x0D, 0x03, 0x1C, 0x00, 0x02}, {0xBF, 0xB6, 0x02, 0xB6, 0x00, 0x02},
    {0xBF, 0xD6, 0x02, 0xB6, 0x00, 0x02}, {0xDA, 0xB5, 0x02, 0xBA, 0x00, 0x02},
};
// Same order as the directory. An offset is the sum of the lengths of the distinct blocks before
// it: 314 + 452 = 766, and 766 + 1280 = 2046. Entries 2 and 3 share a block, as do 7 and 8, and
// such a block counts once. The last one ends at 5814 + 698 = 6512, the size of the code area.
const std::vector<Entry> kEdition1Code{
    {0, 314, ""},
    {314, 452, ""},
    {766, 1280, "This profile is for SST39VF020/SST39SF020 V1.2"},
    {766, 1280, "This profile is for SST39VF020/SST39SF020 V1.2"},
    {2046, 1280, "This profile is for AMIC A29002 Top V1.2"},
    {3326, 998, "This profile is for SST39VF040/SST39SF040 V1.1"},
    {4324, 796, "This profile is for AMIC A290021 Top V1.0"},
    {5120, 694, "This profile is for SST39SF020 V1.1 in KMV318"},
    {5120, 694, "This profile is for SST39SF020 V1.1 in KMV318"},
    {5814, 698, "This profile is for W39L020 V1.1 in KMV318"},
};
// Nine entries: the one for DA B5 is absent, and the block of entries 7 and 8 has 02 B4 = 692
// bytes instead of 694.
const std::vector<Bytes> kEdition2Directory{
    {0xDA, 0xC8, 0x01, 0x3A, 0x00, 0x00}, {0xBF, 0xB4, 0x01, 0xC4, 0x00, 0x00},
    {0xBF, 0xD6, 0x05, 0x00, 0x00, 0x01}, {0xBF, 0xB6, 0x05, 0x00, 0x00, 0x01},
    {0x37, 0x8C, 0x05, 0x00, 0x00, 0x01}, {0xBF, 0xD7, 0x03, 0xE6, 0x00, 0x03},
    {0x37, 0x0D, 0x03, 0x1C, 0x00, 0x02}, {0xBF, 0xB6, 0x02, 0xB4, 0x00, 0x02},
    {0xBF, 0xD6, 0x02, 0xB4, 0x00, 0x02},
};
// The offsets equal those of the first edition, because the changed length belongs to the last
// block. The area ends at 5120 + 692 = 5812.
const std::vector<Entry> kEdition2Code{
    {0, 314, ""},
    {314, 452, ""},
    {766, 1280, "This profile is for SST39VF020/SST39SF020 V1.2"},
    {766, 1280, "This profile is for SST39VF020/SST39SF020 V1.2"},
    {2046, 1280, "This profile is for AMIC A29002 Top V1.2"},
    {3326, 998, "This profile is for SST39VF040/SST39SF040 V1.0"},
    {4324, 796, "This profile is for AMIC A290021 Top V1.0"},
    {5120, 692, "This profile is for SST39SF020 V1.0 in KMV318"},
    {5120, 692, "This profile is for SST39SF020 V1.0 in KMV318"},
};

// An empty text is found in any code that is not empty, so callers leave such entries out.
bool Carries(std::span<const uint8_t> code, std::string_view text) {
    return std::search(code.begin(), code.end(), text.begin(), text.end()) != code.end();
}

Bytes Concat(const Bytes& a, std::span<const uint8_t> b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST(ProfileTables, HaveTheDirectoriesLengthsAndOffsetsOfBothEditions) {
    // The tables and lists are held by reference; they outlive the cases because they are not
    // local to the test.
    struct Case {
        const profiles::ProfileTable& table;
        std::size_t codeArea;
        const std::vector<Bytes>& directory;
        const std::vector<Entry>& code;
    };
    const Case cases[] = {
        {profiles::Edition1Table(), 6512, kEdition1Directory, kEdition1Code},
        {profiles::Edition2Table(), 5812, kEdition2Directory, kEdition2Code},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.codeArea.size(), c.codeArea);
        // Ends the test on a wrong size, since the loop below reads six bytes for each expected
        // entry.
        ASSERT_EQ(c.table.directory.size(), c.directory.size() * 6);
        // The directory follows the code area at once.
        EXPECT_EQ(c.table.directory.data(), c.table.codeArea.data() + c.codeArea);
        for (std::size_t i = 0; i < c.directory.size(); ++i) {
            EXPECT_EQ(
                Bytes(c.table.directory.begin() + i * 6, c.table.directory.begin() + i * 6 + 6),
                c.directory[i])
                << "entry " << i;
        }
        if (!c.table.standIn) continue;  // a distributor's code carries its own bytes
        for (std::size_t i = 0; i < c.code.size(); ++i) {
            const auto code = c.table.codeArea.subspan(c.code[i].offset, c.code[i].length);
            if (*c.code[i].text != '\0') {
                EXPECT_TRUE(Carries(code, c.code[i].text)) << i;
            }
        }
    }
    // The editions share entries 0-4 and 6, not entry 5's version.
    const auto& one = profiles::Edition1Table().codeArea;
    const auto& two = profiles::Edition2Table().codeArea;
    // Entry 5 occupies 3326 up to 4324, so the ranges before and after it must be equal and the
    // one between must differ. The block from 5120 on is left out, as its length is not the same
    // in the two editions.
    EXPECT_TRUE(std::equal(one.begin(), one.begin() + 3326, two.begin()));
    EXPECT_FALSE(std::equal(one.begin() + 3326, one.begin() + 4324, two.begin() + 3326));
    EXPECT_TRUE(std::equal(one.begin() + 4324, one.begin() + 5120, two.begin() + 4324));
}

TEST(ProfileTables, StandInCodeBlocksDifferFromEachOther) {
    const auto& table = profiles::Edition1Table();
    if (!table.standIn) GTEST_SKIP() << "real profile code";
    // Any two blocks compared over their common length: a wrong offset would show.
    for (std::size_t a = 0; a < kEdition1Code.size(); ++a) {
        for (std::size_t b = a + 1; b < kEdition1Code.size(); ++b) {
            // Entries that share a block would compare equal, such as 2 and 3.
            if (kEdition1Code[a].offset == kEdition1Code[b].offset) continue;
            // The shorter length keeps both ranges inside their blocks: entries 0 and 1 are
            // compared over 314 bytes, not 452.
            const uint32_t n = std::min(kEdition1Code[a].length, kEdition1Code[b].length);
            EXPECT_FALSE(std::equal(table.codeArea.begin() + kEdition1Code[a].offset,
                                    table.codeArea.begin() + kEdition1Code[a].offset + n,
                                    table.codeArea.begin() + kEdition1Code[b].offset))
                << a << " " << b;
        }
    }
}

TEST(ProfileTables, DistributorTableIsBuiltFromItsCodeFiles) {
    const auto& table = profiles::FixtureTable();
    EXPECT_FALSE(table.standIn);
    // Three blocks of 4, 6 and 3 bytes, joined without gaps. The directory below has four entries,
    // since the last two both have length 3 and share the block at offset 10.
    EXPECT_EQ(
        Bytes(table.codeArea.begin(), table.codeArea.end()),
        (Bytes{0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x30, 0x31, 0x32}));
    EXPECT_EQ(Bytes(table.directory.begin(), table.directory.end()),
              (Bytes{0xA1, 0x01, 0x00, 0x04, 0x00, 0x01, 0xA2, 0x02, 0x00, 0x06, 0x00, 0x02,
                     0xA3, 0x03, 0x00, 0x03, 0x00, 0x03, 0xA4, 0x04, 0x00, 0x03, 0x00, 0x04}));
}

// A window over a drive whose flash chip answers `flashId`, with the method flags set as the
// classification would.
struct ProfileRig {
    // The fixture takes its setup when it is built, so a lambda fills the setup inside the
    // initializer. The method flags are set by hand afterwards because no click runs that would
    // classify an image; exactly one of them is 1.
    ProfileRig(std::array<uint8_t, 4> flashId, bool critical, app::Edition edition,
               bool realLooking = false)
        : fixture([&] {
              FlashSetup setup;
              setup.drive.flashId = flashId;
              setup.edition = edition;
              setup.realLooking = realLooking;
              return setup;
          }()) {
        auto& form = fixture.Form();
        form.CriticalMethod = critical ? 1 : 0;
        form.ProfileMethod = critical ? 0 : 1;
    }
    // Leaves the block in the buffer, as well as sending it to the drive, so tests can compare the
    // two.
    bool Setup() { return fixture.Form().SetupFlashProfile(buffer); }
    const std::vector<drive::sim::LoggedCommand>& Log() { return fixture.Drive().Log(); }

    FlashFixture fixture;
    // Filled with 0xCC so that bytes the method did not write do not pass for zeros in a block.
    Bytes buffer = Bytes(16384, 0xCC);
};

TEST(SetupFlashProfile, WorkedExamples) {
    const auto& code = profiles::Edition1Table().codeArea;
    {
        ProfileRig rig({0x37, 0x8C, 0x00, 0x00}, true, app::FirstEdition());
        ASSERT_TRUE(rig.Setup());
        auto& form = rig.fixture.Form();
        // Reading the identity and writing the profile take one command each.
        ASSERT_EQ(rig.Log().size(), 2u);
        EXPECT_EQ(rig.Log()[0].cdb, (Cdb{0xDF, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(rig.Log()[0].direction, drive::DataDirection::In);
        EXPECT_EQ(rig.Log()[0].length, 128u);
        // The critical method writes to 0x80000, hence 08 00 00. The size is 4 header bytes + 1280
        // code bytes = 1284 = 0x504, hence 05 04.
        EXPECT_EQ(rig.Log()[1].cdb,
                  (Cdb{0x3B, 0x05, 0x01, 0x08, 0x00, 0x00, 0x00, 0x05, 0x04, 0x7F, 0x00, 0x00}));
        EXPECT_EQ(rig.Log()[1].direction, drive::DataDirection::Out);
        EXPECT_EQ(rig.Log()[1].length, 1284u);
        EXPECT_EQ(form.ProfileSize, 1284u);
        EXPECT_EQ(form.ProfileCodeOffset, 2046u);
        EXPECT_EQ(form.ProfileHeaderSize, 4u);
        EXPECT_EQ(form.VerifyProfile, 1);
        // The critical header is two identity bytes and the code length, 05 00 for 1280; the
        // length does not count the header.
        const Bytes block = Concat({0x37, 0x8C, 0x05, 0x00}, code.subspan(2046, 1280));
        EXPECT_EQ(rig.fixture.Drive().Profile(), block);
        EXPECT_EQ(rig.fixture.Drive().ProfileOffset(), 0x80000u);
        EXPECT_EQ(Bytes(rig.buffer.begin(), rig.buffer.begin() + 1284), block);
    }
    {
        ProfileRig rig({0xBF, 0xD7, 0x00, 0x03}, false, app::FirstEdition());
        ASSERT_TRUE(rig.Setup());
        auto& form = rig.fixture.Form();
        ASSERT_EQ(rig.Log().size(), 2u);
        // The profile method writes to offset 0, and its header has six bytes: 6 + 998 = 1004 =
        // 0x3EC, hence 03 EC.
        EXPECT_EQ(rig.Log()[1].cdb,
                  (Cdb{0x3B, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0xEC, 0x7F, 0x00, 0x00}));
        EXPECT_EQ(form.ProfileSize, 1004u);
        EXPECT_EQ(form.ProfileCodeOffset, 3326u);
        EXPECT_EQ(form.ProfileHeaderSize, 6u);
        // The header holds all four identity bytes, then the code length 03 E6 = 998.
        EXPECT_EQ(rig.fixture.Drive().Profile(),
                  Concat({0xBF, 0xD7, 0x00, 0x03, 0x03, 0xE6}, code.subspan(3326, 998)));
        EXPECT_EQ(rig.fixture.Drive().ProfileOffset(), 0u);
    }
}

TEST(SetupFlashProfile, IdentityAndVariantChooseTheEntry) {
    struct Case {
        const char* name;
        int edition;
        bool critical;
        std::array<uint8_t, 4> id;
        std::optional<Entry> expected;  // text unused
    };
    // The critical method compares the first two identity bytes and takes the first match, so BF
    // D6 00 02 finds entry 2 and not entry 8. The profile method also needs bytes 2 and 3 to
    // match: 00 02 leads to entry 8, 00 01 to entry 2, and 00 03 to none.
    const Case cases[] = {
        {"critical BF D6 is entry 2", 1, true, {0xBF, 0xD6, 0x00, 0x02}, Entry{766, 1280, ""}},
        {"critical BF B6 is entry 3", 1, true, {0xBF, 0xB6, 0x00, 0x02}, Entry{766, 1280, ""}},
        {"critical DA C8 ignores bytes 2-3", 1, true, {0xDA, 0xC8, 0x12, 0x34}, Entry{0, 314, ""}},
        {"critical DA B5 is entry 9", 1, true, {0xDA, 0xB5, 0x77, 0x77}, Entry{5814, 698, ""}},
        {"profile BF D6 00 02 is entry 8",
         1,
         false,
         {0xBF, 0xD6, 0x00, 0x02},
         Entry{5120, 694, ""}},
        {"profile BF B6 00 02 is entry 7",
         1,
         false,
         {0xBF, 0xB6, 0x00, 0x02},
         Entry{5120, 694, ""}},
        {"profile BF D6 00 01 is entry 2",
         1,
         false,
         {0xBF, 0xD6, 0x00, 0x01},
         Entry{766, 1280, ""}},
        {"profile BF D6 00 03 is none", 1, false, {0xBF, 0xD6, 0x00, 0x03}, std::nullopt},
        {"unknown chip", 1, true, {0xFF, 0xFF, 0x00, 0x00}, std::nullopt},
        {"edition 2: profile BF D6 00 02 is entry 8",
         2,
         false,
         {0xBF, 0xD6, 0x00, 0x02},
         Entry{5120, 692, ""}},
        {"edition 2: DA B5 is none", 2, true, {0xDA, 0xB5, 0x00, 0x02}, std::nullopt},
    };
    for (const Case& c : cases) {
        const app::Edition edition = c.edition == 1 ? app::FirstEdition() : app::SecondEdition();
        ProfileRig rig(c.id, c.critical, edition);
        ASSERT_TRUE(rig.Setup()) << c.name;
        auto& form = rig.fixture.Form();
        const auto& sent = rig.Log().back().cdb;
        // Without an entry the block is FF FF 00 00 for both methods, four bytes even where the
        // profile header would have six. It still goes to the method's own offset, and the
        // verification flag stays 0 as there is no code to compare.
        if (!c.expected) {
            EXPECT_EQ(rig.fixture.Drive().Profile(), (Bytes{0xFF, 0xFF, 0x00, 0x00})) << c.name;
            EXPECT_EQ(form.ProfileSize, 4u) << c.name;
            EXPECT_EQ(form.VerifyProfile, 0) << c.name;
            EXPECT_EQ(sent[7], 0x00) << c.name;
            EXPECT_EQ(sent[8], 0x04) << c.name;
            EXPECT_EQ(sent[9], 0x7F) << c.name;
            EXPECT_EQ(sent[3], c.critical ? 0x08 : 0x00) << c.name;
            continue;
        }
        const auto code =
            edition.profileTable->codeArea.subspan(c.expected->offset, c.expected->length);
        // The length is split as in the directory: 1280 = 0x500 gives 05 and 00.
        const auto high = static_cast<uint8_t>(c.expected->length >> 8);
        const auto low = static_cast<uint8_t>(c.expected->length);
        const Bytes header = c.critical ? Bytes{c.id[0], c.id[1], high, low}
                                        : Bytes{c.id[0], c.id[1], c.id[2], c.id[3], high, low};
        EXPECT_EQ(rig.fixture.Drive().Profile(), Concat(header, code)) << c.name;
        EXPECT_EQ(form.ProfileCodeOffset, c.expected->offset) << c.name;
        EXPECT_EQ(form.ProfileSize, header.size() + c.expected->length) << c.name;
        EXPECT_EQ(form.VerifyProfile, 1) << c.name;
    }
}

TEST(SetupFlashProfile, FailuresNameTheirCommand) {
    {
        FlashSetup setup;
        setup.drive.flashId = {0x37, 0x8C, 0, 0};
        setup.drive.faults = {{0xDF, 1, drive::sim::Fault::Kind::Sense, 0x02, 0x3A, 0x00, 0}};
        FlashFixture fixture(setup);
        fixture.Form().CriticalMethod = 1;
        // A value no profile here would produce, to show that a failed identity read leaves the
        // form's size as it was.
        fixture.Form().ProfileSize = 77;
        Bytes buffer(16384);
        EXPECT_FALSE(fixture.Form().SetupFlashProfile(buffer));
        EXPECT_EQ(fixture.Messages(),
                  std::vector<std::string>{"Read Flash ID> 02 3A 00. 02, 0000"});
        // Nothing is written once the chip could not be identified.
        EXPECT_EQ(fixture.Drive().Log().size(), 1u);
        EXPECT_EQ(fixture.Form().ProfileSize, 77u);
    }
    {
        FlashSetup setup;
        setup.drive.flashId = {0x37, 0x8C, 0, 0};
        // The profile is written with the same opcode as a data block, yet the message must name
        // Write Profile and not Write Buffer.
        setup.drive.faults = {{0x3B, 1, drive::sim::Fault::Kind::TransportFailure, 0, 0, 0, 0}};
        FlashFixture fixture(setup);
        fixture.Form().CriticalMethod = 1;
        Bytes buffer(16384);
        EXPECT_FALSE(fixture.Form().SetupFlashProfile(buffer));
        EXPECT_EQ(fixture.Messages(),
                  std::vector<std::string>{"Write Profile> 00 00 00. 00, 0005"});
    }
}

// Stand-in code never reaches a real drive; the empty block carries no code and may.
TEST(SetupFlashProfile, StandInCodeIsRefusedForARealDrive) {
    {
        ProfileRig rig({0x37, 0x8C, 0, 0}, true, app::FirstEdition(), true);
        EXPECT_FALSE(rig.Setup());
        // The refusal comes after the identity was read, for that decides whether there is any
        // code to send, and before the write.
        ASSERT_EQ(rig.Log().size(), 1u);
        EXPECT_EQ(rig.Log()[0].cdb[0], 0xDF);
        EXPECT_EQ(rig.fixture.Messages(), std::vector<std::string>{app::StandInProfileRefusal});
    }
    {
        ProfileRig rig({0xFF, 0xFF, 0, 0}, true, app::FirstEdition(), true);
        EXPECT_TRUE(rig.Setup());
        EXPECT_EQ(rig.fixture.Drive().Profile(), (Bytes{0xFF, 0xFF, 0x00, 0x00}));
    }
}

// Real code goes to a real drive; an odd code length gets a fill byte that the check of the kept
// copy does not compare with the table.
TEST(SetupFlashProfile, DistributorCodeReachesARealDriveWithAnOddLengthFilled) {
    const app::Edition edition{1, &profiles::FixtureTable()};
    ProfileRig rig({0xA4, 0x04, 0x00, 0x04}, false, edition, true);
    ASSERT_TRUE(rig.Setup());
    auto& form = rig.fixture.Form();
    EXPECT_EQ(form.ProfileCodeOffset, 10u);
    // Six header bytes, three code bytes and one fill byte. The header still gives the true code
    // length, 00 03, and not the four bytes sent.
    EXPECT_EQ(form.ProfileSize, 10u);
    EXPECT_EQ(rig.fixture.Drive().Profile(),
              (Bytes{0xA4, 0x04, 0x00, 0x04, 0x00, 0x03, 0x30, 0x31, 0x32, 0x00}));
    EXPECT_TRUE(form.ReadVerifyProfile(rig.fixture.Drive().Profile()));
}

TEST(ReadVerifyProfile, ProfileMethodComparesTheCodeOfTheCopyWithTheTable) {
    ProfileRig rig({0xBF, 0xD7, 0x00, 0x03}, false, app::FirstEdition());
    ASSERT_TRUE(rig.Setup());
    auto& form = rig.fixture.Form();
    Bytes copy(rig.buffer.begin(), rig.buffer.begin() + form.ProfileSize);
    // Empties the log, so that the check further down shows whether the verification itself sent a
    // command.
    rig.fixture.ForgetRecords();

    copy[0] ^= 0xFF;  // header bytes are not compared
    EXPECT_TRUE(form.ReadVerifyProfile(copy));
    // The code starts after 6 header bytes and has 998 bytes, so its last byte is at 6 + 997 =
    // 1003, the end of the 1004-byte block. A comparison that stopped one byte short would miss
    // this change.
    copy[6 + 997] ^= 0x01;  // the last code byte is
    EXPECT_FALSE(form.ReadVerifyProfile(copy));
    // This method compares with the table in memory: it sends nothing to the drive, and a mismatch
    // is told by the return value alone.
    EXPECT_TRUE(rig.Log().empty());
    EXPECT_TRUE(rig.fixture.backend.shown.empty());
}

TEST(ReadVerifyProfile, CriticalMethodReadsTheWholeBlockBack) {
    ProfileRig rig({0x37, 0x8C, 0x00, 0x00}, true, app::FirstEdition());
    ASSERT_TRUE(rig.Setup());
    auto& form = rig.fixture.Form();
    // Cut to the profile's size, since the rest of the buffer is not part of the block.
    Bytes copy(rig.buffer.begin(), rig.buffer.begin() + form.ProfileSize);
    rig.fixture.ForgetRecords();

    EXPECT_TRUE(form.ReadVerifyProfile(copy));
    ASSERT_EQ(rig.Log().size(), 1u);
    // The read uses the offset and size of the write, 0x80000 and 0x504 = 1284 bytes, header
    // included.
    EXPECT_EQ(rig.Log()[0].cdb,
              (Cdb{0x3C, 0x01, 0x01, 0x08, 0x00, 0x00, 0x00, 0x05, 0x04, 0x00, 0x00, 0x00}));
    EXPECT_EQ(rig.Log()[0].direction, drive::DataDirection::In);
    EXPECT_EQ(rig.Log()[0].length, 1284u);

    // The copy is changed and not the drive's memory, so the block read back no longer agrees with
    // it. Unlike the profile method, this one shows a message for a mismatch.
    copy[1] ^= 0xFF;  // the header counts here
    EXPECT_FALSE(form.ReadVerifyProfile(copy));
    EXPECT_EQ(rig.fixture.Messages(), std::vector<std::string>{"Compared profile error!"});
}

TEST(ReadVerifyProfile, CriticalMethodReadFailureNamesTheCommand) {
    FlashSetup setup;
    setup.drive.flashId = {0x37, 0x8C, 0, 0};
    // SetupFlashProfile sends no command with opcode 0x3C, so the fault waits for the read made by
    // the verification. The message must name Read Profile, although Read Buffer uses the same
    // opcode.
    setup.drive.faults = {{0x3C, 1, drive::sim::Fault::Kind::Sense, 0x04, 0x00, 0x00, 0}};
    FlashFixture fixture(setup);
    auto& form = fixture.Form();
    form.CriticalMethod = 1;
    Bytes buffer(16384);
    ASSERT_TRUE(form.SetupFlashProfile(buffer));
    EXPECT_FALSE(form.ReadVerifyProfile(buffer));
    EXPECT_EQ(fixture.Messages(), std::vector<std::string>{"Read Profile> 04 00 00. 02, 0000"});
}

}  // namespace
}  // namespace fwpak::test
