/*
 * Takes and drops flock locks on a drive's nodes without waiting, since each lock request carries
 * LOCK_NB.
 */
#include "drive/linux/NodeLock.h"

#include <sys/file.h>
#include <unistd.h>

namespace fwpak::drive::linuxos {

NodeLock::NodeLock(int node, std::vector<int> companions)
    : node_(node), companions_(std::move(companions)) {}

NodeLock::~NodeLock() {
    for (const int fd : companions_) ::close(fd);
}

bool NodeLock::TryShared() {
    return ::flock(node_, LOCK_SH | LOCK_NB) == 0;
}

bool NodeLock::TryExclusive() {
    if (::flock(node_, LOCK_EX | LOCK_NB) != 0) return false;
    for (const int fd : companions_) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Gives back the main node and the companions already taken, so a refusal leaves no
            // partial lock; unlocking a node not yet locked does nothing.
            Release();
            return false;
        }
    }
    return true;
}

void NodeLock::Release() {
    ::flock(node_, LOCK_UN);
    for (const int fd : companions_) ::flock(fd, LOCK_UN);
}

}  // namespace fwpak::drive::linuxos
