// The drive channel's transport through the privileged drive helper: every scan, open and
// command is a request over the channel to the helper, which runs it with its own transport and
// its own rights. Used when this process may not write to drives itself.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "drive/Transport.h"
#include "drive/helper/Channel.h"

namespace fwpak::drive::helper {

class HelperTransport : public Transport {
  public:
    // Reads the helper's greeting. Null when the channel ends first (the helper did not start,
    // or the user cancelled the authentication), the helper speaks another protocol version, or
    // no greeting came within `greetingLimit` (a program that is no helper and never answers);
    // without a limit the wait is as long as the authentication before it takes.
    // `local` supplies the system's error texts and must outlive the transport.
    static std::unique_ptr<HelperTransport> Connect(
        std::unique_ptr<Channel> channel, const Transport& local,
        std::optional<std::chrono::milliseconds> greetingLimit = std::nullopt);
    ~HelperTransport() override;

    bool PassThrough() const override { return true; }
    // The helper's scan, with the paths it gave.
    std::vector<DeviceAddress> Scan() override;
    std::string DevicePath(const DeviceAddress& address) const override;
    OpenOutcome Open(const DeviceAddress& address, OpenMode mode) override;
    std::string ErrorText(uint32_t errorCode) const override;
    // The helper's error codes are this system's: the local transport reads them.
    bool LacksRights(uint32_t errorCode) const override { return local_.LacksRights(errorCode); }
    ErrorKind ErrorKindOf(uint32_t errorCode) const override {
        return local_.ErrorKindOf(errorCode);
    }
    // What the helper said of itself when it greeted.
    bool MayWriteToDrives() const override { return ready_.mayWrite; }
    bool Simulated() const override { return ready_.simulated; }

    struct Connection;

  private:
    HelperTransport(std::shared_ptr<Connection> connection, const Transport& local, bool mayWrite,
                    bool simulated);

    std::shared_ptr<Connection> connection_;
    const Transport& local_;
    struct Ready {
        bool mayWrite = false;
        bool simulated = false;
    } ready_;
    std::map<char, std::string> paths_;  // by the address's character, from the last scan
};

}  // namespace fwpak::drive::helper
