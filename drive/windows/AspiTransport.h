// Real drives on the other Windows family, through the ASPI library WNASPI32.DLL: loaded by name
// when the first device is set up, its two entry points bound by name, 40 addresses probed
// (host adapters 0-19, targets 0-1, logical unit 0), each command one request whose end the
// library signals on an event. Windows builds only.
#pragma once

#include <memory>
#include <vector>

#include "drive/Transport.h"
#include "drive/windows/AspiSrb.h"
#include "drive/windows/Outcome.h"

namespace fwpak::drive::windows {

// The error box text when the library cannot be loaded.
std::string AspiLoadFailureText();

class AspiTransport : public Transport {
  public:
    AspiTransport();
    // The library stays loaded: a request given up at its time-out may still be written into.
    ~AspiTransport() override;
    AspiTransport(const AspiTransport&) = delete;
    AspiTransport& operator=(const AspiTransport&) = delete;

    // A clean command's result is its length.
    bool PassThrough() const override { return false; }

    // Loads and binds the library and asks it whether it works: open result 0x62 (with the
    // load-failure text for the error box), 0x61 (an entry point is missing), 0x60 (the
    // library's support information does not report completion) or 0.
    TransportSetup Setup() override;

    // Adapters 0 to 19, targets 0 and 1, logical unit 0, with a space for the letter.
    std::vector<DeviceAddress> Scan() override;

    // "ASPI 0-1-0": a readable name for messages; ASPI has no device path.
    std::string DevicePath(const DeviceAddress& address) const override;

    // An address needs no opening: the device is whatever answers the INQUIRY.
    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override;

    std::string ErrorText(uint32_t errorCode) const override;
    ErrorKind ErrorKindOf(uint32_t errorCode) const override { return OwnErrorKind(errorCode); }

    // Sends one execute-command request and waits for its end at most the command's time-out.
    // A request still pending then is aborted and set aside with its event and data area, never
    // reused or freed while the library may still write into it; the next command gets a fresh
    // request. Set-aside requests are freed once they have ended and their event is signalled.
    CommandOutcome Execute(const DeviceAddress& address, const ScsiCommand& command);

    // Requests given up at their time-out and not yet ended.
    std::size_t SetAsideCount() const { return setAside_.size(); }

    struct Request;

  private:
    void FreeEndedRequests();

    void* library_ = nullptr;
    void* send_ = nullptr;  // SendASPI32Command
    std::unique_ptr<Request> request_;
    std::vector<std::unique_ptr<Request>> setAside_;
};

}  // namespace fwpak::drive::windows
