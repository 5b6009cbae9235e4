// A platform that hands every service to another one: the base of platforms that change one or
// two services and keep the rest of the system's. Every service is forwarded here, also those
// the base class gives a default for: a default taken by mistake would silently drop the
// system's service (a termination request no longer held off during a flash).
#pragma once

#include "platform/Platform.h"

namespace fwpak::platform {

class ForwardingPlatform : public Platform {
  public:
    explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

    void Wait(unsigned milliseconds) override { inner_.Wait(milliseconds); }
    uint64_t ElapsedMilliseconds() const override { return inner_.ElapsedMilliseconds(); }
    std::filesystem::path ExecutablePath() const override { return inner_.ExecutablePath(); }
    std::filesystem::path CurrentDirectory() const override { return inner_.CurrentDirectory(); }
    std::filesystem::path SettingsDirectory() const override { return inner_.SettingsDirectory(); }
    bool SetCurrentDirectory(const std::filesystem::path& directory) override {
        return inner_.SetCurrentDirectory(directory);
    }
    std::unique_ptr<ProfileFile> OpenProfileFile(const std::filesystem::path& path) const override {
        return inner_.OpenProfileFile(path);
    }
    RestartOutcome Restart() override { return inner_.Restart(); }
    std::unique_ptr<ShutdownHold> HoldOffShutdown(const std::string& who,
                                                  const std::string& why) override {
        return inner_.HoldOffShutdown(who, why);
    }
    void HoldTermination() override { inner_.HoldTermination(); }
    void ReleaseTermination() override { inner_.ReleaseTermination(); }
    bool TerminationRequested() const override { return inner_.TerminationRequested(); }
    bool IsTerminal(StandardStream stream) const override { return inner_.IsTerminal(stream); }
    int TerminalColumns(StandardStream stream) const override {
        return inner_.TerminalColumns(stream);
    }
    PowerState Power() const override { return inner_.Power(); }

  protected:
    Platform& Inner() const { return inner_; }

  private:
    Platform& inner_;
};

}  // namespace fwpak::platform
