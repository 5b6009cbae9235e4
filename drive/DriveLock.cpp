/*
 * Wraps an opened device handle so that its commands respect a drive lock. An exclusive handle
 * keeps the lock from open until it is destroyed, while a shared one takes it only around each
 * command.
 */
#include "drive/DriveLock.h"

namespace fwpak::drive {

namespace {

class LockedHandle : public DeviceHandle {
  public:
    LockedHandle(std::unique_ptr<DeviceHandle> inner, std::unique_ptr<DriveLock> lock,
                 OpenMode mode)
        : lock_(std::move(lock)), inner_(std::move(inner)), mode_(mode) {}

    CommandOutcome Execute(const ScsiCommand& command) override {
        if (mode_ == OpenMode::Exclusive) return inner_->Execute(command);
        // Tried anew for each command, so a handle that opened without trouble can still be
        // refused later, before the device sees the command.
        if (!lock_->TryShared()) {
            CommandOutcome refused;
            refused.errorCode = kErrorDriveLocked;
            return refused;
        }
        const CommandOutcome outcome = inner_->Execute(command);
        lock_->Release();
        return outcome;
    }
    std::optional<uint32_t> LastTransferredIn() const override {
        return inner_->LastTransferredIn();
    }
    uint32_t HoldForFlash() override { return inner_->HoldForFlash(); }
    void ReleaseFlashHold() override { inner_->ReleaseFlashHold(); }

  private:
    // Declared first, destroyed last: the device closes while the lock is still held.
    std::unique_ptr<DriveLock> lock_;
    std::unique_ptr<DeviceHandle> inner_;
    OpenMode mode_;
};

}  // namespace

OpenOutcome HonourDriveLock(OpenOutcome opened, OpenMode mode, std::unique_ptr<DriveLock> lock) {
    // A failed open keeps its own error code, and without a lock the handle goes back unwrapped.
    if (!opened.handle || !lock) return opened;
    if (mode == OpenMode::Exclusive) {
        if (!lock->TryExclusive()) return {nullptr, kErrorDriveLocked};
    } else {
        if (!lock->TryShared()) return {nullptr, kErrorDriveLocked};
        // Opening only tests the lock; holding it here would block an exclusive open even between
        // commands.
        lock->Release();
    }
    return {std::make_unique<LockedHandle>(std::move(opened.handle), std::move(lock), mode), 0};
}

}  // namespace fwpak::drive
