#pragma once
// Set files: one place of the game seen as pre-rendered pictures. A set holds
// its scenes (standing points), each scene's views with their clickable
// objects and its two rings of turning frames, the transitions (walks from
// one view to another), the stars (named positions) with the routes between
// them, the palette and a few map settings.
//
// Every number of a set is little-endian whatever the file's byte order;
// reals are IEEE doubles stored big-endian. Every …Register, …Location…,
// …Loc and Container field is a slot number of the container file.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/container.h"
#include "game/vk/result.h"

namespace vk {

// One frame of a turn ring or a transition's frame run.
struct FrameInfo {
    double PosX = 0, PosZ = 0, PosY = 0, AxisX = 0;
    int64_t PosX16 = 0, PosZ16 = 0, PosY16 = 0, AxisX8 = 0;
    // The frame's motion kind; a frame with a value above 0 and a ViewID of 0
    // or more is one that shows a view.
    int64_t MotionInfo = 0;
    int64_t FrameContainerLoc = 0; // slot of the frame's picture
    int64_t FramePairID = 0;
    int64_t TransitionLog = 0;
    int64_t ViewID = 0; // the view this frame shows, or negative
};

struct FrameRegister {
    int64_t Destination = 0;
    std::vector<FrameInfo> Frames;
};

struct ObjectEntry {
    int64_t Rotation8 = 0;
    int64_t StartRegionX = 0, StartRegionY = 0, EndRegionX = 0, EndRegionY = 0;
    int64_t LocationScript = 0;
    std::string Identifier;
    int64_t Record = 0; // offset of the record in the object table
};

struct SceneView {
    double Rotation = 0;
    int64_t Rotation8 = 0;
    int64_t ViewPairType = 0;
    double CameraHeight = 0;
    int64_t ViewID = 0;
    int64_t LocationObjects = 0; // 0: the view has no objects
    std::string ViewName;
    std::vector<ObjectEntry> Objects;
    int64_t Record = 0; // offset of the record in the view table
};

struct TurnResult {
    int64_t ViewID = 0;
    std::vector<FrameInfo> Frames;
};

struct Scene {
    int64_t Index = 0; // position in Set::Scenes
    std::string SceneName;
    int64_t Record = 0; // offset of the record in the scene table
    int64_t XAxisMap = 0, ZAxisMap = 0, YAxisMap = 0;
    int64_t LocationViews = 0;
    int64_t LocationScript = 0;
    std::array<double, 3> SceneLocation{}; // in the order stored
    std::vector<SceneView> Views;
    std::array<FrameRegister, 2> Turns;

    // The frames of one turn from view `viewID` in direction `direction`
    // (0 or 1: which of Turns) up to the next frame that shows a view, and
    // that view. An unknown view or direction gives (viewID, no frames).
    TurnResult TurnRing(int64_t viewID, int64_t direction) const;
};

struct Transition {
    int64_t LocationTransitionInfo = 0;
    int64_t ViewIDstart = 0, ViewIDend = 0;
    std::array<double, 3> Start{}, End{};
    std::string TransitionName;
    std::vector<std::array<double, 3>> Waypoints;
    // [0]: the walk from ViewIDstart to ViewIDend; [1]: the walk back.
    std::array<FrameRegister, 2> FrameRegisters;
};

// A star: a named position for actors and walk routes.
struct Actor {
    int64_t Rotation8 = 0;
    int64_t PositionX = 0, PositionZ = 0, PositionY = 0;
    std::string Identifier; // case as stored
    int64_t Record = 0;     // offset of the star's first field in the star table
    int64_t IDLimit = 0;    // 17 for the first star of a record, 15 for the second; not enforced
};

struct StarPath {
    std::string A, B;      // the two stars' identifiers
    int64_t Container = 0; // slot of the route
};

struct StarPathPoint {
    int64_t X = 0, Y = 0, Z = 0, FromPrev = 0;
};

// A way out of the current view, built by the set viewer from Transitions.
struct Road {
    const vk::Transition* Transition = nullptr;
    int64_t Register = 0; // 0: start → end with FrameRegisters[0]; 1: back with [1]
    int64_t ArriveViewID = 0;
};

struct Set {
    // Camera settings that no file holds; the set viewer uses its defaults
    // while they are unset.
    std::optional<double> FocalLength;
    double SpriteZBias = 0;
    double CameraSetback = 0;

    std::shared_ptr<const vk::File> File;
    int64_t Version = 4;
    int64_t MainSceneRegister = 0, TransitionRegister = 0, ActorRegister = 0;
    std::string SetName, DefaultSceneName, DefaultViewName;
    int64_t ViewPortWidth = 0, ViewPortHeight = 0;
    int64_t ZFarMax = 0, ZLevelCount = 0;
    int64_t MapLight = 0, MapDark = 0, MapWidth = 0, MapHeight = 0;
    int64_t SetDimensionsX = 0, SetDimensionsY = 0;
    int64_t MainScript = 0;
    Bytes PaletteRaw;
    int64_t ColorCount = 128; // the set's pictures use the first 128 palette entries
    std::vector<Scene> Scenes;
    std::vector<Transition> Transitions;
    std::vector<Actor> Actors;
    std::vector<StarPath> StarPaths;
};

// Reads a set file. An unsupported version or a broken file structure gives
// no set; otherwise the set comes with the first reading failure, if any.
Result<std::shared_ptr<const Set>> ReadSet(Bytes data);

// Reads the points of one route on demand. A slot that holds no container
// gives no points and no error.
Result<std::vector<StarPathPoint>> ReadStarPath(const File& file, int64_t slot, int64_t version);

// Whether an identifier may name a star: 1 to 20 bytes of A–Z, a–z, 0–9,
// "-", "." and "_".
bool ValidStarIdentifier(std::string_view id);

} // namespace vk
