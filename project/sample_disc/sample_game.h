#pragma once
// The sample game: the smallest whole adventure the runtime plays, made of
// the same container builders the tests use. Two rooms (the sets "Harbour"
// and "Beacon"), a prop ("Lamp"), an actor ("Marina") and a sound
// ("Door"); a click walks Marina, plays the door and takes the player from
// one room to the other.
//
//     for (const auto& [name, bytes] : sample_disc::SampleGameFiles()) write(folder / name, bytes);
#include <map>
#include <string>

namespace sample_disc {

// Each room's single view: its name and the palette index it is painted in.
inline constexpr const char* kHarbourView = "North";
inline constexpr const char* kBeaconView = "East";
inline constexpr int kHarbourPicture = 5;
inline constexpr int kBeaconPicture = 9;
inline constexpr int kViewWidth = 128, kViewHeight = 96;
// The palette indexes Marina and the lamp are painted in.
inline constexpr int kMarinaColour = 40, kLampColour = 60;

// Where the first click sends Marina, in screen units.
inline constexpr int kWalkX = 90;

// The game's files by their disc names (lower case, as the runtime asks for
// them). Each name keeps to eight letters and a three-letter extension: the
// plain ISO 9660 the disc is written in cuts longer ones.
std::map<std::string, std::string> SampleGameFiles();

} // namespace sample_disc
