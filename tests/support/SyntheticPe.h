// A small 32-bit Windows program file made in memory: the headers of a real one (DOS header,
// PE header, optional header with its 16 data directories, one section) around a body of the
// test's choosing, and the tools that look at such files from outside the program (the PE
// checksum as python3-pefile computes it, osslsigncode's signing).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fwpak::test {

// Where the body starts in the file (the headers take one file-alignment unit).
inline constexpr std::size_t kSyntheticPeBodyOffset = 0x200;
// The optional header's checksum field and the certificate table's directory entry.
inline constexpr std::size_t kSyntheticPeChecksumOffset = 0x58 + 64;
inline constexpr std::size_t kSyntheticPeCertEntryOffset = 0x58 + 96 + 4 * 8;

// The program: headers, then `body` as its one section, padded to a multiple of 512 bytes.
std::vector<uint8_t> SyntheticPe(std::span<const uint8_t> body);

// Runs a shell command; its standard output, or nothing when it failed.
std::optional<std::string> ShellOutput(const std::string& command);

// python3-pefile's generate_checksum() of the file (the system's Python, where Debian puts
// the module); nothing when it could not run.
std::optional<uint32_t> PefileChecksum(const std::filesystem::path& file);

// A test certificate authority and a code-signing certificate issued by it, made with openssl
// in `directory`: ca.pem, signer.pem, signer.key. False when openssl failed.
bool MakeSigningCertificates(const std::filesystem::path& directory);

// `in` signed with osslsigncode (SHA-256) by the signer made above, written to `out`.
bool SignWithOsslsigncode(const std::filesystem::path& directory, const std::filesystem::path& in,
                          const std::filesystem::path& out);

}  // namespace fwpak::test
