// The advisory lock every Fwpak program takes on a drive it opens, so that among Fwpak's
// programs one flash has the drive to itself: a drive list holds the lock shared for each
// command it sends, a flash holds it exclusively from its open (before the first command that
// changes the drive) until the drive is closed. A program that finds the lock taken sends the
// drive nothing. Programs that do not take the lock are not kept off by it.
#pragma once

#include <cstdint>
#include <memory>

#include "drive/Transport.h"

namespace fwpak::drive {

// The lock of one opened drive, as the system (or the simulated machine) keeps it. Never waits:
// each call says at once whether it was granted.
class DriveLock {
  public:
    virtual ~DriveLock() = default;
    virtual bool TryShared() = 0;
    virtual bool TryExclusive() = 0;
    virtual void Release() = 0;
};

// An open or a command refused because another Fwpak program holds the lock fails with
// kErrorDriveLocked (Transport.h), whose text is this.
inline constexpr const char* kDriveLockedText =
    "Another Fwpak program is using the drive (a flash, or a drive list asking it); nothing was "
    "sent to it.";

// The opened device, made to honour `lock`. Exclusive: the lock is taken now and held until the
// device closes; refused, the device is closed again and the open fails with kErrorDriveLocked.
// Shared: the open fails the same way while a flash holds the lock, and afterwards each command
// is sent only while the shared lock is granted (a command refused is not delivered, with
// kErrorDriveLocked), so an idle drive list never keeps a flash off. A failed open passes as
// it is.
OpenOutcome HonourDriveLock(OpenOutcome opened, OpenMode mode, std::unique_ptr<DriveLock> lock);

}  // namespace fwpak::drive
