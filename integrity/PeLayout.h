// Where the fields a Windows program's integrity rests on lie in its file: the optional header's
// checksum, the certificate table's data directory entry (directory 4, the Authenticode
// signature) and the table itself. An ELF program has none of them: ReadPeLayout says so with
// nullopt. Portable: reads bytes, never the system's image loader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace fwpak::integrity {

struct PeLayout {
    size_t checksumOffset = 0;       // the 4-byte checksum field of the optional header
    size_t certDirectoryOffset = 0;  // the 8-byte directory entry: table's file offset, size
    uint32_t certTableOffset = 0;    // where the certificate table starts (0: no table)
    uint32_t certTableSize = 0;      // its size in bytes (0: no table)
    bool pe32Plus = false;           // a 64-bit program's optional header

    bool HasCertificateTable() const { return certTableOffset != 0 || certTableSize != 0; }
};

// The layout of a PE file, or nullopt when the bytes are not one (no "MZ", no "PE\0\0" where
// e_lfanew points, an optional header too short to hold directory 4, or any of these fields
// outside the file). The certificate table's entry is returned as it stands: whether it points
// inside the file is the signature check's question.
std::optional<PeLayout> ReadPeLayout(std::span<const uint8_t> file);

// The PE checksum of a file (what the linker writes and the system's MapFileAndCheckSum
// computes): the file's 16-bit little-endian words summed with the carry folded back, the
// checksum field itself skipped, then the file's length added. An odd last byte counts as a
// word with a zero high byte.
uint32_t PeChecksum(std::span<const uint8_t> file, size_t checksumOffset);

// The 32-bit little-endian value at an offset known to lie inside the file.
uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t offset);
void WriteLe32(std::span<uint8_t> bytes, size_t offset, uint32_t value);

}  // namespace fwpak::integrity
