#include "drive/AnsweringTransport.h"

#include <future>

#include "drive/ForwardingDeviceHandle.h"

namespace fwpak::drive {

namespace {

class AnsweringHandle : public ForwardingDeviceHandle {
  public:
    AnsweringHandle(std::unique_ptr<DeviceHandle> inner, std::function<void()> keepAnswering,
                    std::chrono::milliseconds interval)
        : ForwardingDeviceHandle(std::move(inner)),
          keepAnswering_(std::move(keepAnswering)),
          interval_(interval) {}

    // The command's data buffer stays the caller's: the caller waits here until the worker is
    // done with it, whatever happens.
    CommandOutcome Execute(const ScsiCommand& command) override {
        auto outcome =
            std::async(std::launch::async, [this, &command] { return Inner().Execute(command); });
        while (outcome.wait_for(interval_) != std::future_status::ready) {
            if (keepAnswering_) keepAnswering_();
        }
        return outcome.get();  // an exception of the command reaches the caller
    }

  private:
    std::function<void()> keepAnswering_;
    std::chrono::milliseconds interval_;
};

}  // namespace

OpenOutcome AnsweringTransport::Open(const DeviceAddress& address, OpenMode mode) {
    OpenOutcome opened = Inner().Open(address, mode);
    if (opened.handle) {
        opened.handle =
            std::make_unique<AnsweringHandle>(std::move(opened.handle), keepAnswering_, interval_);
    }
    return opened;
}

}  // namespace fwpak::drive
