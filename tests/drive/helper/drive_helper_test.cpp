// The privileged drive helper: whole flashes through HelperTransport and the helper's request
// loop over a socket pair, against the simulated machine; the helper's refusals, spoken to it
// frame by frame; its end when the program goes away; and the built helper program itself.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

#include "app/Texts.h"
#include "common/TextFormat.h"
#include "drive/Cddrives.h"
#include "drive/helper/Frames.h"
#include "drive/helper/HelperDeclined.h"
#include "drive/helper/HelperLoop.h"
#include "drive/helper/HelperTransport.h"
#include "drive/helper/posix/FdChannel.h"
#include "drive/helper/posix/HelperProcess.h"
#include "support/FlashFixture.h"
#include "support/FlashScript.h"

namespace fwpak::drive::helper {
namespace {

using app::FlashMethod;
using test::FlashFixture;
using test::FlashSetup;
using test::NameOf;

constexpr uint32_t kFullImage = 524288;

// The identity answers that pick the first edition's profile and critical entries.
constexpr std::array<uint8_t, 4> kProfileChip{0xBF, 0xD7, 0x00, 0x03};
constexpr std::array<uint8_t, 4> kCriticalChip{0x37, 0x8C, 0x00, 0x00};

// The program's side of a helper whose request loop runs on its own thread over a socket pair,
// serving `served`. Ending the transport closes the program's end; the loop then ends.
class ThroughHelper : public Transport {
  public:
    explicit ThroughHelper(Transport& served) {
        posix::IgnoreBrokenPipes();
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return;
        helperSocket_ = sockets[1];
        loop_ = std::thread([this, &served, socket = sockets[1]] {
            posix::FdChannel channel(socket, socket, true);
            loopResult_ = ServeRequests(served, channel);
        });
        helper_ = HelperTransport::Connect(
            std::make_unique<posix::FdChannel>(sockets[0], sockets[0], true), served);
    }
    ~ThroughHelper() override {
        helper_.reset();
        if (loop_.joinable()) loop_.join();
    }

    bool Connected() const { return helper_ != nullptr; }
    // The helper goes away: its loop sees the end of its stream and returns.
    void EndHelper() {
        ::shutdown(helperSocket_, SHUT_RDWR);
        loop_.join();
    }

    bool PassThrough() const override { return helper_->PassThrough(); }
    std::vector<DeviceAddress> Scan() override { return helper_->Scan(); }
    std::string DevicePath(const DeviceAddress& a) const override { return helper_->DevicePath(a); }
    OpenOutcome Open(const DeviceAddress& a, OpenMode mode) override {
        return helper_->Open(a, mode);
    }
    std::string ErrorText(uint32_t code) const override { return helper_->ErrorText(code); }
    bool Simulated() const override { return helper_->Simulated(); }
    bool MayWriteToDrives() const override { return helper_->MayWriteToDrives(); }

  private:
    std::unique_ptr<HelperTransport> helper_;
    std::thread loop_;
    int helperSocket_ = -1;
    int loopResult_ = -1;
};

FlashSetup SetupFor(FlashMethod method, bool realLooking = false) {
    FlashSetup setup;
    setup.image = test::SampleImage(kFullImage, method);
    setup.drive.flashId = method == FlashMethod::Critical ? kCriticalChip : kProfileChip;
    setup.realLooking = realLooking;
    setup.through = [](Transport& machine) { return std::make_unique<ThroughHelper>(machine); };
    return setup;
}

TEST(DriveHelper, FlashesEachMethodThroughTheHelperWithExactlyTheCommandsOfADirectRun) {
    for (FlashMethod method : {FlashMethod::Plain, FlashMethod::Profile, FlashMethod::Critical}) {
        FlashFixture fixture(SetupFor(method));
        ASSERT_TRUE(static_cast<ThroughHelper&>(*fixture.through).Connected());
        fixture.Click({ui::Answer::Yes, ui::Answer::No});

        EXPECT_EQ(test::SentTo(fixture.Drive()), test::CompleteRun(method, kFullImage))
            << NameOf(method);
        EXPECT_TRUE(fixture.Drive().Burned()) << NameOf(method);
        EXPECT_TRUE(fixture.Drive().FlashMemory().Holds(0, fixture.Image())) << NameOf(method);
        EXPECT_EQ(fixture.Form().GroupBox2.Caption(), "Flash Completed.") << NameOf(method);
        EXPECT_EQ(fixture.Form().ComboBox.Items(),
                  std::vector<std::string>{"0-0-0 D: NORDA   DVD-ROM KRV-204 A130"});
    }
}

TEST(DriveHelper, ARealDriveBehindTheHelperStillGetsNoStandInProfileCode) {
    FlashFixture fixture(SetupFor(FlashMethod::Critical, true));
    fixture.Click();
    EXPECT_EQ(fixture.Messages(), std::vector<std::string>{app::StandInProfileRefusal});
    EXPECT_FALSE(fixture.Drive().Burned());
}

TEST(DriveHelper, HelperGoneBeforeTheFlashFailsTheFirstCommandAndNothingIsBurnt) {
    FlashFixture fixture(SetupFor(FlashMethod::Plain));
    static_cast<ThroughHelper&>(*fixture.through).EndHelper();
    fixture.ForgetRecords();
    fixture.Click();

    EXPECT_TRUE(fixture.Drive().Log().empty());
    EXPECT_FALSE(fixture.Drive().Burned());
    // The drive is opened for the flash first: the helper's own error code, in words.
    EXPECT_EQ(fixture.Messages(),
              std::vector<std::string>{"The drive sim:D" + std::string(app::DriveInUse) +
                                       "\nError: 3758096641, The drive helper has ended.\n" +
                                       app::DriveInUseHint});
    EXPECT_EQ(fixture.through->ErrorText(kErrorHelperGone), "The drive helper has ended.");
}

TEST(DriveHelper, TheHelperOpensTheDriveExclusivelyForAFlash) {
    FlashSetup setup = SetupFor(FlashMethod::Plain);
    setup.drive.exclusiveOpenError = 16;  // another program holds it
    FlashFixture fixture(setup);
    fixture.ForgetRecords();
    fixture.Click({ui::Answer::Yes});

    EXPECT_TRUE(fixture.Drive().Log().empty());
    ASSERT_EQ(fixture.Messages().size(), 1u);
    EXPECT_NE(fixture.Messages()[0].find("\nError: 16, Device or resource busy\n"),
              std::string::npos)
        << fixture.Messages()[0];
    EXPECT_EQ(fixture.backend.shown.size(), 1u);  // nothing asked
}

TEST(DriveHelper, WithoutTheRightsTheHelpersAnswerDecidesAndADeclinedHelperExtendsTheHint) {
    FlashSetup noRights = SetupFor(FlashMethod::Plain);
    noRights.mayWrite = false;
    noRights.rightsHint =
        "Run this program as root (or with the CAP_SYS_RAWIO capability) and try again.";
    FlashFixture refusedByHelper(noRights);
    refusedByHelper.Click();
    EXPECT_EQ(refusedByHelper.Messages(),
              std::vector<std::string>{"Flashing a drive needs administrator rights."});
    EXPECT_TRUE(refusedByHelper.Drive().Log().empty());

    noRights.through = [](Transport& machine) {
        return std::make_unique<HelperDeclinedTransport>(machine);
    };
    FlashFixture declined(noRights);
    declined.Click();
    EXPECT_EQ(declined.Messages(),
              std::vector<std::string>{
                  "Flashing a drive needs administrator rights.\n"
                  "Run this program as root (or with the CAP_SYS_RAWIO capability) and try "
                  "again.\nOr start this program again and authenticate as an administrator "
                  "when the system asks."});
    EXPECT_TRUE(declined.Drive().Log().empty());
}

// Over a transport that has no rights hint of its own, a declined helper's line stands alone
// under the refusal; the window never shows an empty line for the missing hint.
TEST(DriveHelper, ADeclinedHelperOverATransportWithoutAHintAddsOnlyItsOwnLine) {
    FlashSetup noRights = SetupFor(FlashMethod::Plain);
    noRights.mayWrite = false;
    noRights.rightsHint.clear();
    noRights.through = [](Transport& machine) {
        return std::make_unique<HelperDeclinedTransport>(machine);
    };
    FlashFixture declined(noRights);
    declined.Click();
    EXPECT_EQ(declined.Messages(),
              std::vector<std::string>{"Flashing a drive needs administrator rights.\n"
                                       "Or start this program again and authenticate as an "
                                       "administrator when the system asks."});
    EXPECT_EQ(declined.backend.shown.size(), 1u);
    EXPECT_TRUE(declined.Drive().Log().empty());
    EXPECT_FALSE(declined.Drive().Burned());
}

// A program's end of the helper's stream held in memory: what the program sent, and what the
// helper wrote back, frame by frame. Writes fail once `writesLeft` runs out (the program died).
class ScriptedProgram : public Channel {
  public:
    ScriptedProgram& Send(const std::vector<uint8_t>& payload) {
        const auto length = static_cast<uint32_t>(payload.size());
        for (int i = 0; i < 4; ++i) input_.push_back(static_cast<uint8_t>(length >> (8 * i)));
        input_.insert(input_.end(), payload.begin(), payload.end());
        return *this;
    }
    ScriptedProgram& SendRaw(std::vector<uint8_t> bytes) {
        input_.insert(input_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The sent bytes without their last `count`: the program died while sending.
    ScriptedProgram& CutLast(std::size_t count) {
        input_.resize(input_.size() - count);
        return *this;
    }

    bool Read(std::span<uint8_t> bytes) override {
        if (input_.size() - position_ < bytes.size()) {
            position_ = input_.size();
            return false;
        }
        std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(position_), bytes.size(),
                    bytes.begin());
        position_ += bytes.size();
        return true;
    }
    bool Write(std::span<const uint8_t> bytes) override {
        if (writesLeft == 0) return false;
        --writesLeft;
        std::vector<uint8_t> frame(bytes.begin(), bytes.end());
        replies.emplace_back(frame.begin() + 4, frame.end());
        return true;
    }

    std::vector<ReplyType> ReplyTypes() const {
        std::vector<ReplyType> types;
        for (const auto& payload : replies) types.push_back(ParseReply(payload)->type);
        return types;
    }
    Reply ReplyAt(std::size_t index) const { return *ParseReply(replies.at(index)); }

    int writesLeft = INT_MAX;
    std::vector<std::vector<uint8_t>> replies;

  private:
    std::vector<uint8_t> input_;
    std::size_t position_ = 0;
};

std::vector<uint8_t> OpenRequest(const std::string& path, RequestType type = RequestType::Open) {
    Request request = RequestOf(type);
    request.path = path;
    return EncodeRequest(request);
}

// WRITE BUFFER of `length` bytes (all 0x5A) to the device opened as handle 1.
std::vector<uint8_t> WriteBufferRequest(uint32_t length) {
    static const std::vector<uint8_t> data(length, 0x5A);
    Request request = RequestOf(RequestType::Execute, 1);
    request.cdb = {0x3B,
                   0x05,
                   0x01,
                   0,
                   0,
                   0,
                   static_cast<uint8_t>(length >> 16),
                   static_cast<uint8_t>(length >> 8),
                   static_cast<uint8_t>(length),
                   0,
                   0,
                   0};
    request.direction = DataDirection::Out;
    request.length = length;
    request.timeoutSeconds = 60;
    request.dataOut = std::span<const uint8_t>(data).first(length);
    return EncodeRequest(request);
}

struct HelperOverSim : ::testing::Test {
    HelperOverSim() {
        machine.Add(test::SampleDrive());
        served = std::make_unique<test::RealLookingTransport>(machine);
    }
    int Serve() { return ServeRequests(*served, program); }

    sim::SimMachine machine;
    std::unique_ptr<test::RealLookingTransport> served;
    ScriptedProgram program;
};

TEST_F(HelperOverSim, RefusesWhatIsNotAWellFormedRequestAndGoesOn) {
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        Refusal refusal;
    };
    std::vector<uint8_t> shortData = WriteBufferRequest(16);
    shortData.pop_back();
    std::vector<uint8_t> badDirection = WriteBufferRequest(16);
    badDirection[17] = 2;
    std::vector<uint8_t> overCap = WriteBufferRequest(16);
    overCap[20] = 0x01;  // length 16 + 65536
    const Case cases[] = {
        {"empty payload", {}, Refusal::Malformed},
        {"unknown request", {0x09}, Refusal::Malformed},
        {"scan with a trailing byte", {0x01, 0x00}, Refusal::Malformed},
        {"open without a path", {0x02}, Refusal::Malformed},
        {"open with a zero byte in the path", OpenRequest(std::string("/dev/sr0\0x", 10)),
         Refusal::Malformed},
        {"open of a disk", OpenRequest("/dev/sda"), Refusal::NotAnOpticalDrive},
        {"open of a file", OpenRequest("/etc/shadow"), Refusal::NotAnOpticalDrive},
        {"open of another name for the drive", OpenRequest("sim:D/"), Refusal::NotAnOpticalDrive},
        {"execute cut inside its header", {0x03, 1, 0, 0, 0, 0x3B}, Refusal::Malformed},
        {"execute with less data than its length", shortData, Refusal::Malformed},
        {"execute with a direction of 2", badDirection, Refusal::Malformed},
        {"execute of more than 16384 bytes", overCap, Refusal::LengthOverCap},
        {"execute before any open", WriteBufferRequest(16), Refusal::UnknownHandle},
        {"close before any open", EncodeRequest(RequestOf(RequestType::Close, 1)),
         Refusal::UnknownHandle},
    };
    for (const Case& c : cases) {
        ScriptedProgram script;
        script.Send(c.payload).Send(EncodeRequest(RequestOf(RequestType::Scan)));
        EXPECT_EQ(ServeRequests(*served, script), kHelperEnded) << c.name;
        ASSERT_EQ(script.ReplyTypes(),
                  (std::vector<ReplyType>{ReplyType::Ready, ReplyType::Refused, ReplyType::Drives}))
            << c.name;
        EXPECT_EQ(script.ReplyAt(1).refusal, c.refusal) << c.name;
        EXPECT_TRUE(machine.Drive(0).Log().empty()) << c.name;
    }
}

TEST_F(HelperOverSim, OpensOnlyWhatItsScanFoundAndExecutesUpToTheCap) {
    program.Send(EncodeRequest(RequestOf(RequestType::Scan)))
        .Send(OpenRequest("sim:D", RequestType::OpenExclusive))
        .Send(WriteBufferRequest(16384))
        .Send(EncodeRequest(RequestOf(RequestType::Close, 1)))
        .Send(WriteBufferRequest(16));
    EXPECT_EQ(Serve(), kHelperEnded);
    ASSERT_EQ(program.ReplyTypes(),
              (std::vector<ReplyType>{ReplyType::Ready, ReplyType::Drives, ReplyType::Opened,
                                      ReplyType::Executed, ReplyType::Closed, ReplyType::Refused}));
    ASSERT_EQ(program.ReplyAt(1).drives.size(), 1u);
    EXPECT_EQ(program.ReplyAt(1).drives[0].path, "sim:D");
    EXPECT_EQ(program.ReplyAt(2).handle, 1u);
    EXPECT_TRUE(program.ReplyAt(3).outcome.delivered);
    EXPECT_EQ(program.ReplyAt(5).refusal, Refusal::UnknownHandle);  // closed
    ASSERT_EQ(machine.Drive(0).Log().size(), 1u);
    EXPECT_EQ(machine.Drive(0).Log()[0].cdb[0], 0x3B);
    EXPECT_EQ(machine.Drive(0).Log()[0].length, 16384u);
}

// One Execute request of `cdb` on `handle`: data out is `length` bytes of 0x5A.
std::vector<uint8_t> ExecuteRequest(uint32_t handle, const std::array<uint8_t, 12>& cdb,
                                    DataDirection direction, uint32_t length) {
    static const std::vector<uint8_t> data(kMaxTransferLength, 0x5A);
    Request request = RequestOf(RequestType::Execute, handle);
    request.cdb = cdb;
    request.direction = direction;
    request.length = length;
    request.timeoutSeconds = 60;
    if (direction == DataDirection::Out) request.dataOut = std::span(data).first(length);
    return EncodeRequest(request);
}

// The allow-list: every command the program sends passes in its own form, those that change the
// drive only on an exclusive open; any other command, or another form of an allowed one, is
// refused with its operation code named, and never reaches the drive.
TEST_F(HelperOverSim, PassesOnlyTheCommandsOfAFlashAndTheDriveList) {
    enum Outcome { Passes, ExclusiveOnly, Refused };
    constexpr auto In = DataDirection::In;
    constexpr auto Out = DataDirection::Out;
    struct Case {
        const char* name;
        std::array<uint8_t, 12> cdb;
        DataDirection direction;
        uint32_t length;
        Outcome outcome;
    };
    const Case cases[] = {
        // What the drive list and the eligibility check send.
        {"INQUIRY", {0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, In, 128, Passes},
        {"TEST UNIT READY", {}, In, 0, Passes},
        {"READ CD, the disc probe", {0xBE, 0, 0, 0, 0, 0x10, 0, 0, 1, 0x10, 0, 0}, In, 8, Passes},
        {"READ BUFFER", {0x3C, 1, 1, 0, 0, 0, 0, 0x40, 0, 0, 0, 0}, In, 16384, Passes},
        {"Read Flash ID", {0xDF, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, In, 128, Passes},
        // What only a flash sends, on the drive it holds alone.
        {"START STOP UNIT load", {0x1B, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0}, In, 0, ExclusiveOnly},
        {"START STOP UNIT stop", {0x1B, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0}, In, 0, ExclusiveOnly},
        {"STOP PLAY/SCAN", {0x4E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, In, 0, ExclusiveOnly},
        {"WRITE BUFFER data",
         {0x3B, 5, 1, 0, 0x40, 0, 0, 0x40, 0, 0, 0, 0},
         Out,
         16384,
         ExclusiveOnly},
        {"WRITE BUFFER profile",
         {0x3B, 5, 1, 8, 0, 0, 0, 1, 0, 0x7F, 0, 0},
         Out,
         256,
         ExclusiveOnly},
        {"entry critical", {0x3B, 5, 1, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0}, In, 0, ExclusiveOnly},
        {"burn", {0x3B, 5, 1, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}, In, 16, ExclusiveOnly},
        {"burn all", {0x3B, 5, 1, 0, 0, 0, 0, 0, 0, 0xA0, 0, 0}, In, 16, ExclusiveOnly},
        // Never.
        {"READ(10)", {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, In, 2048, Refused},
        {"START STOP UNIT eject", {0x1B, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0}, In, 0, Refused},
        {"INQUIRY of a page", {0x12, 1, 0x80, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, In, 128, Refused},
        {"INQUIRY longer than asked", {0x12, 0, 0, 0, 0x24, 0, 0, 0, 0, 0, 0, 0}, In, 128, Refused},
        {"READ CD of another block", {0xBE, 0, 0, 0, 0, 0x11, 0, 0, 1, 0x10, 0, 0}, In, 8, Refused},
        {"READ CD, more data", {0xBE, 0, 0, 0, 0, 0x10, 0, 0, 1, 0x10, 0, 0}, In, 2048, Refused},
        {"WRITE BUFFER mode 7", {0x3B, 7, 1, 0, 0, 0, 0, 0, 16, 0, 0, 0}, Out, 16, Refused},
        {"WRITE BUFFER buffer 0", {0x3B, 5, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}, Out, 16, Refused},
        {"WRITE BUFFER length unlike its data",
         {0x3B, 5, 1, 0, 0, 0, 0, 0, 32, 0, 0, 0},
         Out,
         16,
         Refused},
        {"WRITE BUFFER control 0x81", {0x3B, 5, 1, 0, 0, 0, 0, 0, 0, 0x81, 0, 0}, In, 16, Refused},
        {"burn with data out", {0x3B, 5, 1, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}, Out, 16, Refused},
        {"READ BUFFER mode 2", {0x3C, 2, 1, 0, 0, 0, 0, 0, 16, 0, 0, 0}, In, 16, Refused},
        {"vendor 0x12", {0xDF, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, In, 0, Refused},
        // Write E2: nothing in the program writes the drive's E2 bytes, at any address.
        {"Write E2", {0xDF, 0x0A, 0, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0, 0}, In, 0, Refused},
        {"Write E2 at 0", {0xDF, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, In, 0, Refused},
        {"Write E2 at FFFF", {0xDF, 0x0A, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}, In, 0, Refused},
        {"Write E2 with data", {0xDF, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Out, 16, Refused},
        {"TEST UNIT READY with a stray byte", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, In, 0, Refused},
        {"WRITE(10)", {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, Out, 2048, Refused},
        {"FORMAT UNIT", {0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, In, 0, Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimMachine fresh;
        fresh.Add(test::SampleDrive());
        test::RealLookingTransport served(fresh);
        ScriptedProgram script;
        // The shared handle's command goes first: while the drive is opened exclusively, the
        // drive lock keeps every shared handle's commands off it, the same program's too.
        script.Send(OpenRequest("sim:D"))
            .Send(ExecuteRequest(1, c.cdb, c.direction, c.length))
            .Send(OpenRequest("sim:D", RequestType::OpenExclusive))
            .Send(ExecuteRequest(2, c.cdb, c.direction, c.length));
        EXPECT_EQ(ServeRequests(served, script), kHelperEnded);
        ASSERT_EQ(script.replies.size(), 5u);
        const Reply shared = script.ReplyAt(2);
        const Reply exclusive = script.ReplyAt(4);
        const std::string named = "command 0x" + text::Hex(c.cdb[0], 2) + " refused: ";
        switch (c.outcome) {
            case Passes:
                EXPECT_EQ(shared.type, ReplyType::Executed);
                EXPECT_EQ(exclusive.type, ReplyType::Executed);
                EXPECT_EQ(fresh.Drive(0).Log().size(), 2u);
                break;
            case ExclusiveOnly:
                ASSERT_EQ(shared.type, ReplyType::Refused);
                EXPECT_EQ(shared.refusal, Refusal::NotExclusive);
                EXPECT_EQ(shared.text, named +
                                           "it changes the drive, and the drive is not opened "
                                           "for one program alone");
                EXPECT_EQ(exclusive.type, ReplyType::Executed);
                EXPECT_EQ(fresh.Drive(0).Log().size(), 1u);
                break;
            case Refused:
                ASSERT_EQ(shared.type, ReplyType::Refused);
                ASSERT_EQ(exclusive.type, ReplyType::Refused);
                EXPECT_EQ(shared.refusal, Refusal::CommandNotAllowed);
                EXPECT_EQ(exclusive.text, named + "not a command the flash sends in this form");
                EXPECT_TRUE(fresh.Drive(0).Log().empty());
                break;
        }
    }
}

// A drive-changing command holds off the shutdown from the helper's side until its device is
// closed; the program's own hold may go with the program. Shared opens and reading commands
// take no hold.
TEST_F(HelperOverSim, HoldsOffTheShutdownFromTheFirstDriveChangeUntilTheDriveCloses) {
    struct Hold : platform::ShutdownHold {
        explicit Hold(int& held) : held_(held) { ++held_; }
        ~Hold() override { --held_; }
        int& held_;
    };
    int held = 0;
    int taken = 0;
    const HoldOffShutdown hold = [&]() -> std::unique_ptr<platform::ShutdownHold> {
        ++taken;
        return std::make_unique<Hold>(held);
    };
    const std::array<uint8_t, 12> stop{0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::array<uint8_t, 12> inquiry{0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
    struct Observer : Channel {
        ScriptedProgram& inner;
        int& held;
        std::vector<int> heldAtReply;
        Observer(ScriptedProgram& inner, int& held) : inner(inner), held(held) {}
        bool Read(std::span<uint8_t> bytes) override { return inner.Read(bytes); }
        bool Write(std::span<const uint8_t> bytes) override {
            heldAtReply.push_back(held);
            return inner.Write(bytes);
        }
    };
    program.Send(OpenRequest("sim:D", RequestType::OpenExclusive))
        .Send(ExecuteRequest(1, inquiry, DataDirection::In, 128))
        .Send(ExecuteRequest(1, stop, DataDirection::In, 0))
        .Send(ExecuteRequest(1, stop, DataDirection::In, 0))
        .Send(EncodeRequest(RequestOf(RequestType::Close, 1)));
    Observer observer(program, held);
    EXPECT_EQ(ServeRequests(*served, observer, hold), kHelperEnded);
    // Ready, Opened, INQUIRY: no hold; both stops: one hold; Closed: released.
    EXPECT_EQ(observer.heldAtReply, (std::vector<int>{0, 0, 0, 1, 1, 0}));
    EXPECT_EQ(taken, 1);
}

// Data in goes back as far as the drive delivered it: nothing of the disc probe's sector, and
// nothing for a command that failed. The program's side fills the rest with zero and tells the
// refusal's reason in its error text.
TEST(DriveHelper, DataInIsOnlyWhatTheDriveDeliveredAndARefusalSaysWhy) {
    sim::SimMachine machine;
    machine.Add(test::SampleDrive());
    test::RealLookingTransport served(machine);
    ThroughHelper helper(served);
    ASSERT_TRUE(helper.Connected());
    const auto addresses = helper.Scan();
    ASSERT_EQ(addresses.size(), 1u);
    const OpenOutcome opened = helper.Open(addresses[0], OpenMode::Shared);
    ASSERT_NE(opened.handle, nullptr);

    std::vector<uint8_t> data(8, 0xEE);  // left from an earlier command
    ScsiCommand probe;
    probe.cdb = {0xBE, 0, 0, 0, 0, 0x10, 0, 0, 1, 0x10, 0, 0};
    probe.data = data;
    const CommandOutcome probed = opened.handle->Execute(probe);
    EXPECT_TRUE(probed.delivered);
    EXPECT_EQ(opened.handle->LastTransferredIn(), 0u);
    EXPECT_EQ(data, std::vector<uint8_t>(8, 0));

    std::vector<uint8_t> sector(2048, 0xEE);
    ScsiCommand read10;
    read10.cdb = {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    read10.data = sector;
    const CommandOutcome refused = opened.handle->Execute(read10);
    EXPECT_FALSE(refused.delivered);
    EXPECT_EQ(refused.errorCode, kErrorHelperRefused);
    EXPECT_EQ(helper.ErrorText(refused.errorCode),
              "The drive helper refused the request: command 0x28 refused: not a command the "
              "flash sends in this form.");
    EXPECT_EQ(machine.Drive(0).Log().size(), 1u);  // the probe only

    // A READ BUFFER the drive answers short comes back as short: the program counts what came.
    sim::Fault cut{0x3C, 1, sim::Fault::Kind::ShortTransfer};
    cut.transferred = 12288;
    machine.Drive(0).InjectFault(cut);
    std::vector<uint8_t> block(16384, 0xEE);
    ScsiCommand readBuffer;
    readBuffer.cdb = {0x3C, 1, 1, 0, 0, 0, 0, 0x40, 0, 0, 0, 0};
    readBuffer.data = block;
    EXPECT_TRUE(opened.handle->Execute(readBuffer).delivered);
    EXPECT_EQ(opened.handle->LastTransferredIn(), 12288u);
    EXPECT_EQ(block[12287], 0xFF);  // the drive's erased download memory
    EXPECT_TRUE(std::all_of(block.begin() + 12288, block.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(HelperOverSim, AFrameLongerThanAnyRequestEndsTheHelper) {
    program.SendRaw({0xFF, 0xFF, 0x00, 0x00}).Send(EncodeRequest(RequestOf(RequestType::Scan)));
    EXPECT_EQ(Serve(), kHelperStreamBroken);
    ASSERT_EQ(program.ReplyTypes(), (std::vector<ReplyType>{ReplyType::Ready, ReplyType::Refused}));
    EXPECT_EQ(program.ReplyAt(1).refusal, Refusal::FrameTooLong);
}

TEST_F(HelperOverSim, ProgramDyingWhileSendingACommandLeavesTheDriveUntouched) {
    program.Send(OpenRequest("sim:D", RequestType::OpenExclusive))
        .Send(WriteBufferRequest(16384))
        .CutLast(100);
    EXPECT_EQ(Serve(), kHelperEnded);
    EXPECT_EQ(program.ReplyTypes(), (std::vector<ReplyType>{ReplyType::Ready, ReplyType::Opened}));
    EXPECT_TRUE(machine.Drive(0).Log().empty());
}

TEST_F(HelperOverSim, ProgramGoneWhenTheReplyIsDueEndsTheHelperBeforeTheNextCommand) {
    program.Send(OpenRequest("sim:D", RequestType::OpenExclusive))
        .Send(WriteBufferRequest(16))
        .Send(WriteBufferRequest(16));
    program.writesLeft = 2;  // the greeting and the open's reply reach the program; no more
    EXPECT_EQ(Serve(), kHelperStreamBroken);
    EXPECT_EQ(machine.Drive(0).Log().size(), 1u);
}

// The built program: started directly, it greets, refuses what its scan did not find and ends
// when the program closes its pipe (the channel's end waits for it, so a helper that did not
// end would hang this test).
TEST(DriveHelperProgram, GreetsRefusesAnyOtherDeviceAndEndsWithThePipe) {
    auto channel = posix::StartHelperProcess({FWPAK_DRIVE_HELPER_PROGRAM});
    ASSERT_NE(channel, nullptr);
    std::vector<uint8_t> payload;
    ASSERT_EQ(ReadFrame(*channel, payload), FrameRead::Ok);
    EXPECT_EQ(ParseReply(payload)->type, ReplyType::Ready);
    EXPECT_EQ(ParseReply(payload)->version, kProtocolVersion);

    ASSERT_TRUE(WriteFrame(*channel, OpenRequest("/dev/null")));
    ASSERT_EQ(ReadFrame(*channel, payload), FrameRead::Ok);
    ASSERT_EQ(ParseReply(payload)->type, ReplyType::Refused);
    EXPECT_EQ(ParseReply(payload)->refusal, Refusal::NotAnOpticalDrive);
    EXPECT_EQ(ParseReply(payload)->text, "not an optical drive of this machine");
    channel.reset();
}

// Started by hand on a terminal (here a pseudo-terminal of script(1), in a session of its own)
// it says what it is and exits 2, writing no frame to the screen.
TEST(DriveHelperProgram, StartedOnATerminalItSaysWhatItIs) {
    const std::string command = std::string("setsid -w script -qec '") +
                                FWPAK_DRIVE_HELPER_PROGRAM + " --help' /dev/null </dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string shown;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        shown.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(shown.rfind("fwpak-drive-helper: the drive helper of Fwpak,", 0), 0u) << shown;
    EXPECT_EQ(shown.find('\0'), std::string::npos);
}

TEST(DriveHelperProgram, ANamedProgramThatIsNoHelperGivesNoTransport) {
    sim::SimMachine local;
    EXPECT_EQ(HelperTransport::Connect(posix::StartHelperProcess({"/bin/true"}), local), nullptr);
    EXPECT_EQ(posix::StartHelperProcess({"/nonexistent/fwpak-drive-helper"}), nullptr);
}

// A program that never greets is given up once the hand-shake's limit has passed, and ended
// (the channel's end waits for it): one that waits for input, and one that reads none. The
// real helper greets well within the same limit.
TEST(DriveHelperProgram, AProgramThatNeverGreetsIsGivenUpAfterTheLimit) {
    sim::SimMachine local;
    constexpr std::chrono::milliseconds kLimit{100};
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"/bin/cat"}, std::vector<std::string>{"/bin/sleep", "600"}}) {
        SCOPED_TRACE(command.front());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(HelperTransport::Connect(posix::StartHelperProcess(command), local, kLimit),
                  nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    }
    EXPECT_NE(HelperTransport::Connect(posix::StartHelperProcess({FWPAK_DRIVE_HELPER_PROGRAM}),
                                       local, std::chrono::milliseconds(5000)),
              nullptr);
}

}  // namespace
}  // namespace fwpak::drive::helper
