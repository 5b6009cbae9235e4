// Package regions for tests, made with the builder's own header encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/HeaderEncoder.h"

namespace fwpak::test {

// A full-size region of a template build: key-word, blank header, marker at the image area.
std::vector<uint8_t> TemplateRegion();

// Writes the header fields and the image into a region (as the builder does).
void WritePackage(std::vector<uint8_t>& region, const package::HeaderFields& fields,
                  const std::vector<uint8_t>& image);

// A full-size region holding these fields and an image of fields.imageSize bytes (zeros),
// clipped to the image area.
std::vector<uint8_t> MakeRegion(const package::HeaderFields& fields);

// A region with these fields and this image (imageSize is set from the image).
std::vector<uint8_t> MakeRegion(package::HeaderFields fields, const std::vector<uint8_t>& image);

}  // namespace fwpak::test
