/*
 * Creates a uniquely named directory for one test and deletes it in the destructor, and reads and
 * writes whole files as raw bytes.
 */
#include "support/ScratchDirectory.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace fwpak::test {

ScratchDirectory::ScratchDirectory() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("fwpak-test-" + std::to_string(random()) + std::to_string(random()));
        std::error_code error;
        // Returns false when the name already exists as well as on an error, so a directory left
        // by someone else is not taken over; the next attempt draws new numbers.
        if (std::filesystem::create_directory(candidate, error)) {
            // Resolves symbolic links in the temporary path, so it matches paths that a test has
            // resolved too.
            path_ = std::filesystem::canonical(candidate);
            return;
        }
    }
    throw std::runtime_error("no scratch directory");
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code error;
    // Gives the owner full rights back first, as a test may have made the directory read-only.
    // Both calls take an error code, so a failed clean-up does not throw out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

std::set<std::string> ScratchDirectory::Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::filesystem::perms KeptPermissions(std::filesystem::perms permissions) {
#ifdef _WIN32
    return permissions & std::filesystem::perms::owner_write;
#else
    return permissions;
#endif
}

std::filesystem::perms KeptPermissions(const std::filesystem::path& path) {
    return KeptPermissions(std::filesystem::status(path).permissions());
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    // Opened at the end so that tellg gives the size. A file that can't be opened gives the same
    // empty result as an empty one.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    // Binary mode keeps line feeds as they are on Windows too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace fwpak::test
