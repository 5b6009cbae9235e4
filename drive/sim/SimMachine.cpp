/*
 * Opening a drive leads from an address to an index, past the drive's configured open errors, to a
 * handle that forwards commands to the SimDrive. That handle goes to HonourDriveLock together with
 * a SimLock and the requested mode. Both objects keep plain references, so the machine must
 * outlive whatever Open returned. Locks from separate opens of one drive meet in that drive's
 * SimLockState, and its mutex guards each change.
 */
#include "drive/sim/SimMachine.h"

#include "drive/DriveLock.h"

namespace fwpak::drive::sim {

namespace {

class SimHandle : public drive::DeviceHandle {
  public:
    explicit SimHandle(SimDrive& drive) : drive_(drive) {}
    drive::CommandOutcome Execute(const drive::ScsiCommand& command) override {
        return drive_.Execute(command);
    }
    std::optional<uint32_t> LastTransferredIn() const override {
        return drive_.LastTransferredIn();
    }

  private:
    SimDrive& drive_;
};

// The two flags record what this object has added to the shared state: nothing, one count in
// shared, or the exclusive flag. Release relies on them to take back exactly that.
class SimLock : public drive::DriveLock {
  public:
    explicit SimLock(SimLockState& state) : state_(state) {}
    ~SimLock() override { Release(); }
    SimLock(const SimLock&) = delete;
    SimLock& operator=(const SimLock&) = delete;

    bool TryShared() override {
        const std::lock_guard guard(state_.mutex);
        if (state_.exclusive) return false;
        // A repeated call adds no second count, because a single Release takes back only one.
        if (!held_) ++state_.shared;
        held_ = true;
        return true;
    }
    bool TryExclusive() override {
        const std::lock_guard guard(state_.mutex);
        if (held_ && exclusive_) return true;
        // The lock's own shared hold does not block its upgrade: with held_ set, a count of 1
        // passes, while 2 means another holder, and the call fails with the shared hold kept.
        if (state_.exclusive || state_.shared > (held_ ? 1u : 0u)) return false;
        // Release will take the exclusive branch from now on, so a count left here would never be
        // taken back and would block later exclusive locks.
        if (held_) --state_.shared;
        state_.exclusive = held_ = exclusive_ = true;
        return true;
    }
    void Release() override {
        const std::lock_guard guard(state_.mutex);
        // The destructor calls Release again after an explicit one; without this test the shared
        // count would be lowered twice.
        if (!held_) return;
        if (exclusive_) {
            state_.exclusive = false;
        } else {
            --state_.shared;
        }
        held_ = exclusive_ = false;
    }

  private:
    SimLockState& state_;
    bool held_ = false;
    bool exclusive_ = false;
};

}  // namespace

SimMachine::SimMachine(std::vector<SimDriveConfig> drives) {
    for (auto& config : drives) Add(std::move(config));
}

SimDrive& SimMachine::Add(SimDriveConfig config) {
    // Each drive has its own allocation, so references to it stay valid when the vector grows.
    drives_.push_back(std::make_unique<SimDrive>(std::move(config)));
    return *drives_.back();
}

std::vector<drive::DeviceAddress> SimMachine::Scan() {
    std::vector<drive::DeviceAddress> addresses;
    for (std::size_t i = 0; i < drives_.size(); ++i) addresses.push_back({LetterOf(i), 0, 0, 0});
    return addresses;
}

std::string SimMachine::DevicePath(const drive::DeviceAddress& address) const {
    return std::string("sim:") + address.letter;
}

drive::OpenOutcome SimMachine::Open(const drive::DeviceAddress& address, drive::OpenMode mode) {
    // 'D' gives 0 and 'F' gives 2. A letter below 'D' turns into a huge unsigned index, so the one
    // comparison below refuses it as well.
    const std::size_t index = static_cast<std::size_t>(address.letter - 'D');
    if (index >= drives_.size()) return {nullptr, 2};
    SimDrive& drive = *drives_[index];
    if (drive.Config().openError != 0) return {nullptr, drive.Config().openError};
    // This error affects exclusive opens alone; a shared open of the same drive goes on to the
    // lock.
    if (mode == drive::OpenMode::Exclusive && drive.Config().exclusiveOpenError != 0) {
        return {nullptr, drive.Config().exclusiveOpenError};
    }
    return drive::HonourDriveLock({std::make_unique<SimHandle>(drive), 0}, mode,
                                  std::make_unique<SimLock>(drive.LockState()));
}

std::string SimMachine::ErrorText(uint32_t errorCode) const {
    switch (errorCode) {
        case 0:
            return "The operation completed successfully.";
        case 5:
            return "Simulated transport failure.";
        case 16:
            return "Device or resource busy";
        case 110:
            return "Simulated time-out.";
        case drive::kErrorDriveLocked:
            return drive::kDriveLockedText;
        default:
            return {};
    }
}

}  // namespace fwpak::drive::sim
