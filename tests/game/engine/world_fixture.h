#pragma once
// Pieces shared by the actor and prop runtime tests: solid sprites, a
// palette whose entries are easy to tell apart, a small RGBA frame, a
// camera looking along +x, and a golden-picture check through Pillow.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/engine/geometry.h"
#include "game/engine/sprites.h"
#include "tests/support/asset_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_paths.h"

namespace engine::test {

// A w × h sprite of one palette index; `clear` lists transparent pixels.
inline std::string Solid(int w, int h, int index, int originX = 0, int originY = 0,
                         std::vector<int> clear = {}) {
    std::vector<int> px(static_cast<size_t>(w * h), index);
    for (int i : clear) px[static_cast<size_t>(i)] = -1;
    return orvik::test::SpriteFromPixels(w, h, px, originX, originY);
}

// Entry i is (i, 255 − i, 3i mod 256, 200).
inline std::vector<uint8_t> TestRGBA() {
    std::vector<uint8_t> p;
    for (int i = 0; i < 256; ++i)
        p.insert(p.end(),
                 {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(3 * i), 200});
    return p;
}

struct Frame {
    int64_t w, h;
    std::vector<uint8_t> px;
    Frame(int64_t w_, int64_t h_) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_ * 4), 0) {
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    }
    RGBATarget target() { return {px, w, h}; }
    // The palette index a pixel was drawn from (its red byte), 0 when untouched.
    int at(int64_t x, int64_t y) const { return px[static_cast<size_t>((x + y * w) * 4)]; }
};

// Deg 0 looks along +x: a point (d, s, z) lies at depth d, s·F/d right of
// the centre and z·F/d above it.
inline WorldCamera AlongX(int64_t clipW = 64, int64_t clipH = 48) {
    WorldCamera c;
    c.F = 100;
    c.CX = static_cast<double>(clipW / 2);
    c.CY = static_cast<double>(clipH / 2);
    c.ClipW = clipW;
    c.ClipH = clipH;
    return c;
}

// Compares a frame with a committed PNG under tests/data/engine, read with
// Pillow. ORVIK_WRITE_GOLDEN=1 writes the PNG from the frame instead.
inline void ExpectGolden(const Frame& f, const std::string& name) {
    orvik::test::TempDir dir;
    const auto raw = dir.write("frame.rgba", std::string(f.px.begin(), f.px.end()));
    const std::string golden = orvik::test::test_data_dir() + "/engine/" + name;
    const char* write = std::getenv("ORVIK_WRITE_GOLDEN");
    const std::string mode = write && std::string(write) == "1" ? "write" : "check";
    const std::string script =
        "import sys\nfrom PIL import Image\n"
        "mode, raw, png, w, h = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])\n"
        "data = open(raw, 'rb').read()\n"
        "if mode == 'write':\n    Image.frombytes('RGBA', (w, h), data).save(png); sys.exit(0)\n"
        "sys.exit(0 if Image.open(png).convert('RGBA').tobytes() == data else 1)\n";
    const auto py = dir.write("check.py", script);
    const std::string cmd = "/usr/bin/python3 " + py.string() + " " + mode + " " + raw.string() + " " +
                            golden + " " + std::to_string(f.w) + " " + std::to_string(f.h);
    EXPECT_EQ(orvik::test::run_command(cmd), 0) << "frame differs from " << golden;
}

} // namespace engine::test
