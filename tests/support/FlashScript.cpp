/*
 * Spells out by hand the command blocks a flash run should send, and turns a simulated drive's log
 * into the same Sent records so the two lists can be compared. Each step method appends through
 * Add and returns the script, so steps chain in sending order; that order is part of the
 * comparison. CompleteRun puts the steps together for one whole run.
 */
#include "support/FlashScript.h"

#include <algorithm>
#include <iomanip>

namespace fwpak::test {

using drive::DataDirection;

namespace {

// Largest piece of an image moved by one command; WriteImage and ReadImage both step by it.
constexpr uint32_t kBlock = 16384;

// Offset and length are stored high byte first in three bytes each, so both must stay below
// 0x1000000. Offset 0x80000 becomes 08 00 00 and length 1284 becomes 00 05 04.
std::array<uint8_t, 12> Buffer(uint8_t opcode, uint8_t mode, uint32_t offset, uint32_t length,
                               uint8_t control) {
    return {opcode,
            mode,
            0x01,
            static_cast<uint8_t>(offset >> 16),
            static_cast<uint8_t>(offset >> 8),
            static_cast<uint8_t>(offset),
            static_cast<uint8_t>(length >> 16),
            static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length),
            control,
            0,
            0};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    out << std::hex << std::uppercase << std::setfill('0');
    // The width lasts for one output only, so it is set again for each byte; int{byte} prints a
    // number where a uint8_t would print a character.
    for (uint8_t byte : sent.cdb) out << std::setw(2) << int{byte} << ' ';
    out << std::dec << (sent.direction == DataDirection::In ? "in " : "out ") << sent.length << " t"
        << sent.timeout;
    return out;
}

std::vector<Sent> SentTo(const drive::sim::SimDrive& drive) {
    std::vector<Sent> sent;
    for (const auto& logged : drive.Log()) {
        sent.push_back({logged.cdb, logged.direction, logged.length, logged.timeoutSeconds});
    }
    return sent;
}

FlashScript& FlashScript::Add(std::array<uint8_t, 12> cdb, DataDirection direction, uint32_t length,
                              uint16_t timeout) {
    sent_.push_back({cdb, direction, length, timeout});
    return *this;
}

// Gives 3 + 2 * polls commands: a poll is TEST UNIT READY followed by its own STOP PLAY/SCAN, and
// one more STOP PLAY/SCAN comes after the last poll.
FlashScript& FlashScript::Quiet(int polls) {
    Add({0x1B, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 0);
    for (int i = 0; i < polls; ++i) {
        Add({0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 0);
        Add({0x4E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 0);
    }
    Add({0x4E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 0);
    return Add({0x1B, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 0);
}

FlashScript& FlashScript::ReadFlashId() {
    return Add({0xDF, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 128);
}

FlashScript& FlashScript::WriteProfile(uint32_t offset, uint32_t size) {
    return Add(Buffer(0x3B, 0x05, offset, size, 0x7F), DataDirection::Out, size);
}

FlashScript& FlashScript::WriteImage(uint32_t imageSize) {
    for (uint32_t offset = 0; offset < imageSize; offset += kBlock) {
        // The last piece may be shorter: 20000 bytes go as 16384 at offset 0 and 3616 at offset
        // 16384. An image of size 0 adds no command.
        const uint32_t length = std::min(kBlock, imageSize - offset);
        Add(Buffer(0x3B, 0x05, offset, length, 0x00), DataDirection::Out, length);
    }
    return *this;
}

// Carries no data: the same opcode, mode and control byte as WriteProfile, but with offset and
// length zero.
FlashScript& FlashScript::EntryCritical() {
    return Add(Buffer(0x3B, 0x05, 0, 0, 0x7F), DataDirection::In, 0);
}

FlashScript& FlashScript::ReadProfile(uint32_t size) {
    return Add(Buffer(0x3C, 0x01, 0x80000, size, 0x00), DataDirection::In, size);
}

FlashScript& FlashScript::ReadImage(uint32_t imageSize) {
    for (uint32_t offset = 0; offset < imageSize; offset += kBlock) {
        const uint32_t length = std::min(kBlock, imageSize - offset);
        Add(Buffer(0x3C, 0x01, offset, length, 0x00), DataDirection::In, length);
    }
    return *this;
}

// The length inside the command is zero although 16 bytes are expected back, and the timeout is
// 180 instead of Add's default of 60.
FlashScript& FlashScript::Burn(uint8_t control) {
    return Add(Buffer(0x3B, 0x05, 0, 0, control), DataDirection::In, 16, 180);
}

FlashScript& FlashScript::Inquiry() {
    return Add({0x12, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}, DataDirection::In, 128);
}

// A method other than Profile or Critical gets no profile steps. For 49152 bytes, Plain gives 5
// quiet commands, 3 writes, 3 reads, the burn and the inquiry, 13 in all; Critical adds four and
// gives 17.
std::vector<Sent> CompleteRun(app::FlashMethod method, uint32_t imageSize, uint8_t burn) {
    using app::FlashMethod;
    FlashScript script;
    script.Quiet();
    if (method == FlashMethod::Profile) script.ReadFlashId().WriteProfile(0, 1004);
    if (method == FlashMethod::Critical) script.ReadFlashId().WriteProfile(0x80000, 1284);
    script.WriteImage(imageSize);
    if (method == FlashMethod::Critical) script.EntryCritical().ReadProfile(1284);
    script.ReadImage(imageSize).Burn(burn).Inquiry();
    return script.Commands();
}

}  // namespace fwpak::test
