#pragma once
// The decoded forms of a saved game: the restorable state, the binary
// save's containers and plan, and what the decoders read out of it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/vk/container.h"

namespace save {

struct SavedProp {
    std::string Name, View, Owner;
    bool Visible = false, Is3d = false;
    double X = 0, Y = 0, Deg = 0, Dist = 0, Scale = 0, Value = 0, Zclip = 0;
};

struct Placement {
    std::string Set, Star, Pose;
    double X = 0, Y = 0, Z = 0, Deg = 0, Speed = 0, Turn = 0, Scale = 0, Zclip = 0;
    bool Visible = false;
};

struct SavedActor {
    std::string Name, Owner;
    double Value = 0;
    save::Placement Placement;
};

struct SavedLoop {
    std::string Kind, Name, Handler;
    double Period = 0;
};

struct SavedCricket {
    std::string Name, Set;
    double X = 0, Y = 0, Radius = 0, Base = 0, Jitter = 0, Next = 0;
};

struct Waypoint {
    double X = 0, Y = 0, Z = 0;
    double Cum = 0; // distance along the path up to this point
};

struct SavedWalk {
    std::string Actor, Star;
    double Type = 0, TurnTo = 0, Deg = 0;
    double StartX = 0, StartY = 0, StartZ = 0, DestX = 0, DestY = 0, DestZ = 0;
    double Progress = 0, Dist = 0;
    bool HasPayload = false, Paused = false;
    std::vector<Waypoint> Path; // left out of the document when empty
};

struct SavedTheme {
    std::string Track;
    double Volume = 0;
    double Extras = 0; // further saved sound loops that were not restored
};

// The restorable state of a game.
struct State {
    std::string Disk, Set, Scene, View;
    double Frame = 0;
    std::vector<SavedProp> Inventory;
    std::vector<SavedActor> Actors;
    std::vector<SavedLoop> Loops;
    std::vector<SavedCricket> Crickets;
    std::vector<SavedWalk> Walks;
    std::optional<SavedTheme> Theme;
    std::vector<std::string> CastFiles, TrackFiles;
};

// A script variable of the binary records.
struct SavedVar {
    std::string Name;
    int64_t Type = 0;
    double Num = 0;                 // the value, or for type 3 the pool offset
    std::optional<std::string> Str; // the pool text of a type-3 variable, when valid
};

// A binary save as containers, by number.
struct RawFile {
    std::vector<uint8_t> Header; // the first 1024 bytes
    std::vector<uint8_t> Table;  // bytes 1024 to 1535
    std::vector<vk::Container> Containers;
};

// Container numbers of the parts of a save (TrackCount is a count).
struct Index {
    int64_t Actors = 0, Casts = 0, Inventory = 0, Shops = 0, Tracks = 0, TrackCount = 0;
    int64_t Globals = 0, Pool = 0, Loops = 0, Crickets = 0, Walks = 0;
};

struct Game : State {
    std::string Title, Stage, Clock, Hallside, Savedeck;
    std::vector<SavedVar> Vars;
    std::map<std::string, double> NumGlobals;
    std::map<std::string, std::string> StrGlobals;
    std::vector<std::string> NumGlobalOrder, StrGlobalOrder;
    RawFile Raw;
    save::Index Index;
};

} // namespace save
