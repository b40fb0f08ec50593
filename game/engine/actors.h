#pragma once
// The actor runtime: the live characters of the game world. Every member of
// every open cast file is one actor, and scripts clone more from them. The
// runtime decides which sprite an actor shows (pose, animation step and
// heading relative to the camera), where it lies on the 512 × 384 screen
// (projected from the world, or at a fixed screen anchor), the order in
// which actors are drawn, which actor lies under a point, and what of them
// goes into the frame's draw signature.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/engine/geometry.h"
#include "game/engine/ordered.h"
#include "game/engine/signature.h"
#include "game/engine/sprites.h"
#include "game/script/value.h"
#include "game/vk/cast.h"
#include "game/vk/result.h"

namespace engine {

class HDSurface;

using SpritePtr = std::shared_ptr<const vk::Sprite>;

// One open cast file.
struct LoadedCast {
    std::string Name; // lower-cased file name
    std::shared_ptr<const vk::Cast> Cst;
    spriteCache Sprites; // over the cast's own file
    // The draw identity of each member. The keys point into Cst, which this
    // record keeps alive, so no key can outlive the member it names.
    std::unordered_map<const vk::CastMember*, uint64_t> memberIDs;
};

struct ActorInstance {
    std::string Name;    // as given
    std::string SetName; // empty: every set
    std::string PoseName = "stand";
    std::string StarName; // also the walk markers "defer", "walktoxyz", "walkonpath"
    bool Visible = false;
    bool WorldSpace = true;                    // clear: placed at the screen anchor
    bool StarPending = false;                  // the position comes from the star once the set shows
    double WorldX = 0, WorldY = 0, WorldZ = 0; // Z is height
    double AnchorX = 0, AnchorY = 0;
    double Dist = 0;  // screen actors: larger is drawn earlier
    double Deg = 0;   // 256ths of a turn
    double Scale = 0; // thousandths; 0 or less keeps it out of the world
    double Zclip = 0;
    double Speed = 0;
    double Turn = 16;
    int64_t Step = 0; // index into the pose's play list
    script::Value Owner = script::Str("none");
    script::Value Value;
    const vk::CastMember* Member = nullptr; // points into Cast->Cst
    std::shared_ptr<LoadedCast> Cast;
};

using ActorRef = std::shared_ptr<ActorInstance>;

struct ActorDrawEntry {
    ActorRef A;
    Projection Proj;
};

// A star of the shown set as the set file gives it: PositionY is the height.
struct StarPoint {
    std::string Identifier;
    double PositionX = 0, PositionY = 0, PositionZ = 0;
};

// Whether the room's depth mask hides the object at depth level `level` at
// the point (x, y) of a hit test. The point must fall on a whole mask
// index; a fractional point is never hidden.
bool HitOccluded(const Occlusion* occlusion, double x, double y, double level);

// The depth level at which an object projected at `depth` meets the mask.
double ObjectLevel(const Occlusion* occlusion, double depth, double zclip);

// Stable sorting key of a draw distance set by scripts: NaN sorts as 0.
inline double DrawDistance(double d) {
    return d == d ? d : 0;
}

class ActorRuntime {
public:
    orderedMap<ActorRef> Actors;                   // by lower-cased name
    orderedMap<std::shared_ptr<LoadedCast>> Casts; // by lower-cased file name
    std::string CurrentSet;

    std::shared_ptr<LoadedCast> AddCast(std::string_view name, std::shared_ptr<const vk::Cast> cast);
    void RemoveCast(std::string_view name);
    void Remove(std::string_view name);
    ActorRef Get(std::string_view name) const;
    void Instance(std::string_view source, std::string_view newName);

    // Places pending actors of the shown set on their stars; an actor for
    // which `busy` answers true (by key) keeps its place. Gives the count.
    int64_t SettleStars(std::span<const StarPoint> points,
                        const std::function<bool(const std::string&)>& busy = {});
    void AdvanceAnimation();

    vk::Result<SpritePtr> FrameFor(const ActorInstance& a, const WorldCamera* camera) const;
    vk::Result<std::optional<SpriteRect>> Rect(const ActorInstance& a, const Projection& proj,
                                               const WorldCamera& camera) const;
    vk::Result<std::optional<SpriteRect>> ScreenRect(const ActorInstance& a) const;
    vk::Result<bool> OnScreen(const ActorInstance& a, const WorldCamera& camera) const;

    // Farthest first; equal depths keep key order.
    std::vector<ActorDrawEntry> DrawList(const WorldCamera& camera) const;
    // Screen-placed actors with a sprite, largest Dist first.
    vk::Result<std::vector<ActorRef>> ScreenDrawList() const;

    vk::Error CompositeScreen(RGBATarget dst, std::span<const uint8_t> palette, HDSurface* hd) const;
    vk::Error Composite(RGBATarget dst, std::span<const uint8_t> palette, const WorldCamera& camera,
                        const Occlusion* occlusion, HDSurface* hd) const;
    vk::Error CompositeOne(const ActorInstance& a, RGBATarget dst, const Projection& proj,
                           const WorldCamera& camera, std::span<const uint8_t> palette,
                           const Occlusion* occlusion, HDSurface* hd) const;

    vk::Result<ActorRef> ActorAtPoint(const WorldCamera* camera, const Occlusion* occlusion, double x,
                                      double y) const;

    // Mixes every actor's visible state in; allocates nothing.
    void DrawSignature(engine::DrawSignature& sig) const;

    // The pose an actor shows: the first of its member's poses named
    // PoseName, else the first pose, else none.
    static const vk::CastPose* PoseOf(const ActorInstance& a);
    // 96 unless the pose's first frame gives a reference scale.
    static double ReferenceScale(const ActorInstance& a);

private:
    bool inCurrentSet(const ActorInstance& a) const { return a.SetName.empty() || a.SetName == CurrentSet; }
};

} // namespace engine
