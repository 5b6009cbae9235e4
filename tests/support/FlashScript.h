// The commands a flash run sends, written out step by step, to compare with what the simulated
// drive logged.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "app/ImageClassification.h"
#include "drive/sim/SimDrive.h"

namespace fwpak::test {

struct Sent {
    std::array<uint8_t, 12> cdb{};
    drive::DataDirection direction = drive::DataDirection::In;
    uint32_t length = 0;
    uint16_t timeout = 60;
    bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sent& sent);

std::vector<Sent> SentTo(const drive::sim::SimDrive& drive);

class FlashScript {
  public:
    // START STOP UNIT, `polls` readiness polls, STOP PLAY/SCAN, stop the disc.
    FlashScript& Quiet(int polls = 1);
    FlashScript& ReadFlashId();
    FlashScript& WriteProfile(uint32_t offset, uint32_t size);
    FlashScript& WriteImage(uint32_t imageSize);
    FlashScript& EntryCritical();
    FlashScript& ReadProfile(uint32_t size);
    FlashScript& ReadImage(uint32_t imageSize);
    FlashScript& Burn(uint8_t control);
    FlashScript& Inquiry();

    const std::vector<Sent>& Commands() const { return sent_; }

  private:
    FlashScript& Add(std::array<uint8_t, 12> cdb, drive::DataDirection direction, uint32_t length,
                     uint16_t timeout = 60);
    std::vector<Sent> sent_;
};

// Everything a successful run of `method` sends with the first edition's profiles (the sample
// drives' chips), for an image of `imageSize` bytes.
std::vector<Sent> CompleteRun(app::FlashMethod method, uint32_t imageSize, uint8_t burn = 0x80);

}  // namespace fwpak::test
