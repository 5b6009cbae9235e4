/*
 * Byte 0 alone settles READ BUFFER; the vendor code also needs byte 1, since just one form counts.
 */
#include "drive/WholeAnswer.h"

namespace fwpak::drive {

namespace {

constexpr uint8_t kReadBuffer = 0x3C;
constexpr uint8_t kVendor = 0xDF;
constexpr uint8_t kReadFlashId = 0x11;  // the vendor command's byte 1

}  // namespace

bool AnswerReadWhole(const std::array<uint8_t, 12>& cdb) {
    return cdb[0] == kReadBuffer || (cdb[0] == kVendor && cdb[1] == kReadFlashId);
}

}  // namespace fwpak::drive
