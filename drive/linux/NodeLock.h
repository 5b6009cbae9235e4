// The drive lock on Linux: flock(2) on the drive's device nodes. The lock belongs to the open
// node, so the kernel lifts it when the node closes, and so when the process that held it ends
// in any way (a crash, a kill): a dead flash never leaves a drive locked. No lock file is needed
// (no directory every user may write to, nothing left behind), and whoever may open the node may
// lock it. A drive has two nodes (/dev/srN and its SCSI generic /dev/sgM) with locks of their
// own: a drive list locks the node it opened, a flash locks both.
#pragma once

#include <vector>

#include "drive/DriveLock.h"

namespace fwpak::drive::linuxos {

class NodeLock : public DriveLock {
  public:
    // `node`: the opened node, closed by its handle. `companions`: the drive's other nodes,
    // opened only to be locked exclusively; this lock closes them.
    NodeLock(int node, std::vector<int> companions);
    ~NodeLock() override;
    NodeLock(const NodeLock&) = delete;
    NodeLock& operator=(const NodeLock&) = delete;

    bool TryShared() override;
    bool TryExclusive() override;
    void Release() override;

  private:
    int node_;
    std::vector<int> companions_;
};

}  // namespace fwpak::drive::linuxos
