#pragma once
// Whole set files for the runtime tests that load sets the way the game
// does, from bytes: scenes with their views, one standing frame per view (a
// literal picture of one palette index), optional scene scripts and stars.
//
//     SetFilePlan plan{"Harbour", {{"Dock", {{"North", 0, 11}, {"South", 3.14159, 12}}}}};
//     std::string bytes = SetFile(plan);
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/set_writer.h"

namespace orvik::test {

struct SetViewFilePlan {
    std::string name;
    double rotation = 0; // radians
    int picture = 1;     // the palette index every pixel of its frame shows
};

struct SetSceneFilePlan {
    std::string name;
    std::vector<SetViewFilePlan> views;
    std::string script; // compiled scene script; empty for none
};

struct SetFilePlan {
    std::string name;
    std::vector<SetSceneFilePlan> scenes;
    std::string defaultScene, defaultView; // empty: the first
    int frameWidth = 4, frameHeight = 2;
    std::vector<StarPlan> stars; // placed one per star record, alone
};

// A version 4 set file in little-endian order.
std::string SetFile(const SetFilePlan& plan);

// A frame picture of literal rows, every pixel `value`.
std::string LiteralFramePicture(int width, int height, uint8_t value);

} // namespace orvik::test
