#pragma once
// Builders of the game's sprite, cast and shop files, shared by the format
// tests and the runtime tests that draw from real files.
//
//     CastWriter cast;
//     int body = cast.add(SpriteFromPixels(2, 2, {1, 2, -1, 3}));
//     cast.member("Marina", {{"stand", {{body, 0, 0, 0, 0}}, {}, {}}});
//     std::string file = cast.build();
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/container_writer.h"

namespace orvik::test {

// Sprite run codes: the run length in the high six bits, the kind in the low two.
constexpr uint8_t SpriteCopy(int n) {
    return static_cast<uint8_t>(n << 2 | 0);
}
constexpr uint8_t SpriteSkip(int n) {
    return static_cast<uint8_t>(n << 2 | 1);
}
constexpr uint8_t SpriteFill(int n) {
    return static_cast<uint8_t>(n << 2 | 2);
}
constexpr uint8_t SpriteLiteral(int n) {
    return static_cast<uint8_t>(n << 2 | 3);
}

// A sprite container: the head (height, width, origin y, origin x), then
// each row entry's length and run codes, as given.
std::string SpriteRuns(int height, int width, const std::vector<std::vector<uint8_t>>& rows, int originY = 0,
                       int originX = 0);

// A sprite container for a width × height picture of palette indexes, row
// by row; -1 marks a transparent pixel.
std::string SpriteFromPixels(int width, int height, const std::vector<int>& pixels, int originX = 0,
                             int originY = 0);

// Cast files. A frame names its sprite slot, its step, direction, angle and
// reference scale; a pose's play list holds 1-based step numbers.
struct CastFramePlan {
    int64_t location, step, direction, angle, scale;
};

struct CastPosePlan {
    std::string name;
    std::vector<CastFramePlan> frames;
    std::vector<int> play;
    std::optional<int> playCount; // defaults to play.size()
};

std::string CastPoseContainer(const CastPosePlan& pose);

class CastWriter {
public:
    explicit CastWriter(ByteOrder order = ByteOrder::Little);
    // Any slot (a sprite, a script); gives its number.
    int add(std::string_view data) { return w_.add(data); }
    // A member with its poses; its script slot is 60 + its index.
    CastWriter& member(const std::string& name, const std::vector<CastPosePlan>& poses);
    // The head goes into slot 0: the test palette, main script slot 5 and
    // the member table.
    std::string build();

private:
    ContainerWriter w_;
    std::vector<int> members_;
};

std::string CastFile(ByteOrder order,
                     const std::vector<std::pair<std::string, std::vector<CastPosePlan>>>& members);

// Shop files. A frame names its sprite slot, heading and reference scale; a
// state's play list holds 1-based frame numbers.
struct ShopFramePlan {
    int64_t sprite, degrees, scale;
};

struct ShopStatePlan {
    std::string identifier;
    std::vector<ShopFramePlan> frames;
    std::vector<int> play;
    std::optional<int> playCount; // defaults to play.size()
};

std::string ShopStateContainer(const ShopStatePlan& state);

class ShopWriter {
public:
    explicit ShopWriter(ByteOrder order = ByteOrder::Little);
    int add(std::string_view data) { return w_.add(data); }
    // A prop group with its states; its script slot is 70 + its index.
    ShopWriter& group(const std::string& name, const std::vector<ShopStatePlan>& states);
    // The head goes into slot 0: the version, the test palette, main script
    // slot 12, the reference name "Toys" and the group table.
    std::string build(int32_t version = 4);

private:
    ContainerWriter w_;
    std::vector<int64_t> groups_;
};

} // namespace orvik::test
