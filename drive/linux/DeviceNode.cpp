/*
 * Opens a node first and judges it afterwards through its descriptor, so the type and number
 * compared belong to the object actually opened, whatever the path names by then. The expected
 * number comes from SysfsDeviceNumber, and the caller gets a descriptor only when NodeIsTheDevice
 * accepts it.
 */
#include "drive/linux/DeviceNode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace fwpak::drive::linuxos {

std::optional<DeviceNumber> SysfsDeviceNumber(const std::filesystem::path& sysfsEntry) {
    std::ifstream file(sysfsEntry / "dev");
    std::string line;
    if (!std::getline(file, line)) return std::nullopt;
    DeviceNumber number;
    char colon = 0;
    char rest = 0;
    // The fourth conversion catches leftovers: "11:0" fills three fields and passes, "11:0x" fills
    // four and is refused.
    const int read =
        std::sscanf(line.c_str(), "%u%c%u%c", &number.major, &colon, &number.minor, &rest);
    if (read != 3 || colon != ':') return std::nullopt;
    return number;
}

bool NodeIsTheDevice(const NodeFacts& facts, NodeKind kind,
                     const std::optional<DeviceNumber>& listed) {
    const bool rightKind = kind == NodeKind::Block ? facts.block : facts.character;
    // Without a listed number nothing matches, so an unreadable sysfs entry refuses the node.
    return rightKind && listed && facts.number == *listed;
}

OpenedNode OpenDeviceNode(const std::string& path, int flags, NodeKind kind,
                          const std::optional<DeviceNumber>& listed) {
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW);
    if (fd < 0) return {-1, static_cast<uint32_t>(errno)};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        return {-1, static_cast<uint32_t>(error)};
    }
    const NodeFacts facts{S_ISBLK(status.st_mode),
                          S_ISCHR(status.st_mode),
                          {::major(status.st_rdev), ::minor(status.st_rdev)}};
    if (!NodeIsTheDevice(facts, kind, listed)) {
        ::close(fd);
        return {-1, kNodeNotTheDrive};
    }
    return {fd, 0};
}

}  // namespace fwpak::drive::linuxos
