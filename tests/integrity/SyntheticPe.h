// Small program files for the signature tests: a minimal but well-formed 32-bit Windows
// program (headers, one code section) and the start of an ELF program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fwpak::test {

// 1 KB: DOS header, PE headers with 16 data directories, one .text section at 0x200.
std::vector<uint8_t> SyntheticPe();
inline constexpr size_t kSyntheticPeCodeOffset = 0x200;
inline constexpr size_t kSyntheticPeTimeStampOffset = 0x48;

// An ELF header followed by a recognisable pattern.
std::vector<uint8_t> SyntheticElf();

}  // namespace fwpak::test
