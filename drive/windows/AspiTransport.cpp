#include "drive/windows/AspiTransport.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "drive/ChannelState.h"
#include "drive/windows/AspiSrb.h"
#include "drive/windows/Outcome.h"
#include "drive/windows/SystemErrorText.h"

namespace fwpak::drive::windows {

// One execute-command request with everything the library may write into: the request itself,
// the data area its buffer pointer names and the event it signals.
struct AspiTransport::Request {
    SrbExecScsiCmd srb{};
    HANDLE event = nullptr;
    std::vector<uint8_t> data;

    uint8_t Status() { return std::atomic_ref<uint8_t>(srb.SRB_Status).load(); }
};

namespace {

constexpr const char* kLibraryName = "WNASPI32.DLL";
constexpr const char* kSupportInfoName = "GetASPI32SupportInfo";
constexpr const char* kSendCommandName = "SendASPI32Command";
constexpr const char* kLibraryAddress = "https://fwpak.example.org/aspi/";
constexpr uintptr_t kLoadFailureLimit = 32;  // a returned value below it counts as failure
constexpr uint8_t kAdapters = 20;
constexpr uint8_t kTargets = 2;
constexpr DWORD kMillisecondsPerSecond = 1000;

SendAspi32CommandFunction SendFunction(void* address) {
    return reinterpret_cast<SendAspi32CommandFunction>(address);
}

class AspiHandle : public DeviceHandle {
  public:
    AspiHandle(AspiTransport& transport, DeviceAddress address)
        : transport_(transport), address_(address) {}
    CommandOutcome Execute(const ScsiCommand& command) override {
        return transport_.Execute(address_, command);
    }

  private:
    AspiTransport& transport_;
    DeviceAddress address_;
};

void FillRequest(SrbExecScsiCmd& srb, const DeviceAddress& address, const ScsiCommand& command,
                 uint8_t* buffer, HANDLE event) {
    srb = SrbExecScsiCmd{};
    srb.SRB_Cmd = kScExecScsiCmd;
    srb.SRB_HaId = address.haId;
    srb.SRB_Flags = static_cast<uint8_t>(
        (command.direction == DataDirection::In ? kSrbDirIn : kSrbDirOut) | kSrbEventNotify);
    srb.SRB_Target = address.target;
    srb.SRB_Lun = 0;
    srb.SRB_BufLen = static_cast<uint32_t>(command.data.size());
    srb.SRB_BufPointer = buffer;
    srb.SRB_SenseLen = kAspiSenseLength;
    srb.SRB_CDBLen = static_cast<uint8_t>(command.cdb.size());
    srb.SRB_PostProc = event;
    std::copy(command.cdb.begin(), command.cdb.end(), srb.CDBByte);
}

}  // namespace

std::string AspiLoadFailureText() {
    return std::string("Unable to load WNASPI32.DLL !\n") + "You can down the DLL from " +
           kLibraryAddress + "\n" + " and copy the DLL to system directory." + "\n\n";
}

AspiTransport::AspiTransport() = default;

AspiTransport::~AspiTransport() {
    // Requests the library has not ended may still be written into: they stay allocated.
    for (auto& request : setAside_) static_cast<void>(request.release());
}

TransportSetup AspiTransport::Setup() {
    HMODULE library = LoadLibraryA(kLibraryName);
    if (reinterpret_cast<uintptr_t>(library) < kLoadFailureLimit) {
        return {kOpenLibraryMissing, AspiLoadFailureText()};
    }
    const auto fail = [library](uint8_t openResult) {
        FreeLibrary(library);
        return TransportSetup{openResult, {}};
    };
    const auto supportInfo = reinterpret_cast<GetAspi32SupportInfoFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, kSupportInfoName)));
    if (supportInfo == nullptr) return fail(kOpenEntryMissing);
    if (SupportInfoStatus(supportInfo()) != kSsComp) return fail(kOpenSupportInfoFailed);
    void* send = reinterpret_cast<void*>(GetProcAddress(library, kSendCommandName));
    if (send == nullptr) return fail(kOpenEntryMissing);

    // A later set-up loads the same library again: one reference is enough.
    if (library_ != nullptr) {
        FreeLibrary(library);
    } else {
        library_ = library;
    }
    send_ = send;
    return {};
}

std::vector<DeviceAddress> AspiTransport::Scan() {
    std::vector<DeviceAddress> addresses;
    for (uint8_t adapter = 0; adapter < kAdapters; ++adapter) {
        for (uint8_t target = 0; target < kTargets; ++target) {
            addresses.push_back({' ', adapter, target, 0});
        }
    }
    return addresses;
}

std::string AspiTransport::DevicePath(const DeviceAddress& address) const {
    return "ASPI " + std::to_string(address.haId) + "-" + std::to_string(address.target) + "-" +
           std::to_string(address.lun);
}

// ASPI knows no opening of a device, shared or not: every address is reached as it is.
OpenOutcome AspiTransport::Open(const DeviceAddress& address, OpenMode) {
    if (send_ == nullptr) return {nullptr, kErrorDeviceNotOpen};
    return {std::make_unique<AspiHandle>(*this, address), 0};
}

std::string AspiTransport::ErrorText(uint32_t errorCode) const {
    return SystemErrorText(errorCode);
}

CommandOutcome AspiTransport::Execute(const DeviceAddress& address, const ScsiCommand& command) {
    CommandOutcome failed;
    if (send_ == nullptr) {
        failed.errorCode = kErrorDeviceNotOpen;
        return failed;
    }
    FreeEndedRequests();
    if (!request_) request_ = std::make_unique<Request>();
    Request& request = *request_;

    request.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (request.event == nullptr) {
        failed.errorCode = GetLastError();
        return failed;
    }
    // The library reads and writes a data area of the request's own; the caller's buffer gets
    // the data back only from a request that ended.
    request.data.assign(command.data.begin(), command.data.end());
    if (request.data.empty()) request.data.resize(1);
    FillRequest(request.srb, address, command, request.data.data(), request.event);

    const uint32_t sent = SendFunction(send_)(&request.srb);
    bool ended = true;
    if (sent == kSsPending) {
        const DWORD waited = WaitForSingleObject(
            request.event, static_cast<DWORD>(command.timeoutSeconds) * kMillisecondsPerSecond);
        if (waited == WAIT_OBJECT_0) {
            ResetEvent(request.event);
        } else {
            ended = false;
        }
    }

    AspiReply reply;
    reply.lastError = GetLastError();
    if (!ended) {
        // The library may still write into the request and signal its event: ask it to give
        // the request up and keep everything of it alive; the next command gets a new one.
        SrbAbort abort{};
        abort.SRB_Cmd = kScAbortSrb;
        abort.SRB_HaId = address.haId;
        abort.SRB_ToAbort = &request.srb;
        SendFunction(send_)(&abort);
        setAside_.push_back(std::move(request_));
        reply.srbStatus = kSsPending;
        return ClassifyAspiReply(reply);
    }

    CloseHandle(request.event);
    request.event = nullptr;
    reply.srbStatus = request.Status();
    reply.haStat = request.srb.SRB_HaStat;
    reply.targStat = request.srb.SRB_TargStat;
    reply.sense = std::span<const uint8_t>(request.srb.SenseArea);
    const CommandOutcome outcome = ClassifyAspiReply(reply);
    if (command.direction == DataDirection::In) {
        std::copy_n(request.data.begin(), command.data.size(), command.data.begin());
    }
    return outcome;
}

void AspiTransport::FreeEndedRequests() {
    std::erase_if(setAside_, [](const std::unique_ptr<Request>& request) {
        // Ended and signalled: the library will touch it no more.
        if (request->Status() == kSsPending) return false;
        if (WaitForSingleObject(request->event, 0) != WAIT_OBJECT_0) return false;
        CloseHandle(request->event);
        return true;
    });
}

}  // namespace fwpak::drive::windows
