// The program files of the signature tests, laid out field by field.
#include "integrity/SyntheticPe.h"

namespace fwpak::test {
namespace {

void Put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> SyntheticPe() {
    std::vector<uint8_t> pe(0x400, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    constexpr size_t kPe = 0x40;
    Put32(pe, 0x3C, kPe);
    pe[kPe] = 'P';
    pe[kPe + 1] = 'E';
    constexpr size_t kFile = kPe + 4;
    Put16(pe, kFile, 0x14C);           // i386
    Put16(pe, kFile + 2, 1);           // one section
    Put32(pe, kFile + 4, 0x5F5E1000);  // time stamp
    Put16(pe, kFile + 16, 0xE0);       // optional header size
    Put16(pe, kFile + 18, 0x0102);     // executable, 32-bit
    constexpr size_t kOptional = kFile + 20;
    Put16(pe, kOptional, 0x10B);          // PE32
    Put32(pe, kOptional + 4, 0x200);      // size of code
    Put32(pe, kOptional + 16, 0x1000);    // entry point
    Put32(pe, kOptional + 20, 0x1000);    // base of code
    Put32(pe, kOptional + 28, 0x400000);  // image base
    Put32(pe, kOptional + 32, 0x1000);    // section alignment
    Put32(pe, kOptional + 36, 0x200);     // file alignment
    Put16(pe, kOptional + 40, 4);         // OS version
    Put16(pe, kOptional + 48, 4);         // subsystem version
    Put32(pe, kOptional + 56, 0x2000);    // size of image
    Put32(pe, kOptional + 60, 0x200);     // size of headers
    Put16(pe, kOptional + 68, 3);         // console
    Put32(pe, kOptional + 72, 0x100000);  // stack reserve
    Put32(pe, kOptional + 76, 0x1000);    // stack commit
    Put32(pe, kOptional + 80, 0x100000);  // heap reserve
    Put32(pe, kOptional + 84, 0x1000);    // heap commit
    Put32(pe, kOptional + 92, 16);        // data directories
    constexpr size_t kSection = kOptional + 0xE0;
    const char name[] = ".text";
    for (size_t i = 0; i < 5; ++i) pe[kSection + i] = static_cast<uint8_t>(name[i]);
    Put32(pe, kSection + 8, 0x200);    // virtual size
    Put32(pe, kSection + 12, 0x1000);  // virtual address
    Put32(pe, kSection + 16, 0x200);   // raw size
    Put32(pe, kSection + 20, kSyntheticPeCodeOffset);
    Put32(pe, kSection + 36, 0x60000020);  // code, execute, read
    pe[kSyntheticPeCodeOffset] = 0xC3;     // ret
    for (size_t i = kSyntheticPeCodeOffset + 1; i < pe.size(); ++i) {
        pe[i] = static_cast<uint8_t>(i * 7);
    }
    return pe;
}

std::vector<uint8_t> SyntheticElf() {
    std::vector<uint8_t> elf(4096);
    for (size_t i = 0; i < elf.size(); ++i) elf[i] = static_cast<uint8_t>(i * 13);
    const uint8_t header[] = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
    for (size_t i = 0; i < sizeof header; ++i) elf[i] = header[i];
    return elf;
}

}  // namespace fwpak::test
