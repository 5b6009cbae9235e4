// A platform that hands every service to another one: the base of platforms that change one or
// two services and keep the rest of the system's.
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
    bool IsTerminal(StandardStream stream) const override { return inner_.IsTerminal(stream); }

  protected:
    Platform& Inner() const { return inner_; }

  private:
    Platform& inner_;
};

}  // namespace fwpak::platform
