/*
 * Answers "plain" with no marker offset, whatever bytes the image holds.
 */
#include "cli/ImageMethod.h"

namespace fwpak::cli {

ImageMethod DescribeImageMethod(std::span<const uint8_t>) {
    return {};
}

}  // namespace fwpak::cli
