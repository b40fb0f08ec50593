#pragma once
// Reading a region of the current GL framebuffer, with its rows top first.
#include "tests/support/golden_image.h"

namespace orvik::test {

// The p_width x p_height pixels at the top left of the bound draw
// framebuffer of height p_framebuffer_height (its back buffer for the
// window), top row first.
RgbaImage read_top_left(int p_width, int p_height, int p_framebuffer_height);

// How many pixels differ from the golden file's by more than p_tolerance in
// some channel; -1 when the golden cannot be read or differs in size. With
// ORVIK_UPDATE_GOLDEN=1 a missing golden is written from the image.
int count_golden_differences(const RgbaImage& p_image, const std::string& p_golden_path, int p_tolerance);

} // namespace orvik::test
