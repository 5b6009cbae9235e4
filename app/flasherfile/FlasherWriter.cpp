/*
 * Builds a flasher in memory by laying the fields and the image over a template's bytes, and works
 * out how many progress steps belong to a given count of written bytes. WriteFlasher makes its
 * checks before it takes over the buffer, so a fault comes back with no bytes. ProgressStepsAt
 * keeps no state between calls; its result rests on its four arguments alone.
 */
#include "app/flasherfile/FlasherWriter.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "package/KeyWordSearch.h"

namespace fwpak::app::flasherfile {

namespace {

// Multiples of 1024 in [0, end).
std::size_t MultiplesBelow(std::size_t end) {
    // Division rounded up, because position 0 is itself a multiple: end 0 gives 0, 1 and 1024 give
    // 1, 1025 gives 2.
    return (end + kProgressStepBytes - 1) / kProgressStepBytes;
}

}  // namespace

FlasherBytes WriteFlasher(std::vector<uint8_t> templateBytes, std::span<const uint8_t> keyWord,
                          std::span<const uint8_t, package::kFieldsSize> fields,
                          std::span<const uint8_t> image) {
    FlasherBytes out;
    if (image.size() > package::kImageAreaSize) {
        out.fault = FlasherFault::ImageTooLong;
        return out;
    }
    const auto position = package::FindKeyWord(templateBytes, keyWord);
    if (!position) {
        out.fault = FlasherFault::KeyWordNotFound;
        return out;
    }
    // Set before the last check, so ImageRunsPastEnd still reports where the key-word was found.
    out.keyWordPosition = *position;
    const std::size_t fieldsAt = *position + package::kKeyWordSize;
    const std::size_t imageAt = *position + package::kHeaderSize;
    // An empty image still needs room for the whole header.
    if (imageAt + image.size() > templateBytes.size()) {
        out.fault = FlasherFault::ImageRunsPastEnd;
        return out;
    }
    out.bytes = std::move(templateBytes);
    std::copy(fields.begin(), fields.end(), out.bytes.begin() + static_cast<long>(fieldsAt));
    std::copy(image.begin(), image.end(), out.bytes.begin() + static_cast<long>(imageAt));
    return out;
}

std::size_t ProgressStepsAt(std::size_t written, std::size_t keyWordPosition, std::size_t imageSize,
                            std::size_t length) {
    const std::size_t copiedUpTo = keyWordPosition + package::kKeyWordSize;
    const std::size_t imageAt = keyWordPosition + package::kHeaderSize;
    const std::size_t restAt = imageAt + imageSize;

    std::size_t steps = MultiplesBelow(std::min(written, copiedUpTo));
    if (written > imageAt) {
        // Counted from the image's start, not from the file's, and whole steps only: an image of
        // 2500 bytes makes 2.
        steps += (std::min(written, restAt) - imageAt) / kProgressStepBytes;
    }
    if (written > restAt) {
        // Multiples that fall under the header or image are taken off: with restAt 5000 and all
        // 10000 bytes written, 10 - 5 adds 5 steps, for 5120 to 9216.
        steps += MultiplesBelow(std::min(written, length)) - MultiplesBelow(restAt);
    }
    return steps;
}

}  // namespace fwpak::app::flasherfile
