// Opening a drive's device node only when it is the device sysfs lists: never through a
// symbolic link, only a block device (/dev/srN) or character device (/dev/sgM), and only with
// the device number that sysfs gives for it. A node replaced by something else under the same
// name (a link to a disk, a file, another device) is not opened.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace fwpak::drive::linuxos {

// The transport's own error code for a node that is not the listed device.
inline constexpr uint32_t kNodeNotTheDrive = 0x4000;

enum class NodeKind { Block, Character };

struct DeviceNumber {
    unsigned major = 0;
    unsigned minor = 0;
    bool operator==(const DeviceNumber&) const = default;
};

// The number in a sysfs entry's "dev" file ("11:0\n"); nullopt when it is missing or malformed.
std::optional<DeviceNumber> SysfsDeviceNumber(const std::filesystem::path& sysfsEntry);

// What fstat says of an opened node, and whether it is the device that was listed.
struct NodeFacts {
    bool block = false;
    bool character = false;
    DeviceNumber number;
};
bool NodeIsTheDevice(const NodeFacts& facts, NodeKind kind,
                     const std::optional<DeviceNumber>& listed);

struct OpenedNode {
    int fd = -1;             // -1 when not opened
    uint32_t errorCode = 0;  // errno, or kNodeNotTheDrive
};

// Opens `path` with `flags` and O_NOFOLLOW; closes it again and says kNodeNotTheDrive unless
// it is a node of `kind` with the number `listed`.
OpenedNode OpenDeviceNode(const std::string& path, int flags, NodeKind kind,
                          const std::optional<DeviceNumber>& listed);

}  // namespace fwpak::drive::linuxos
