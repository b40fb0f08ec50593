#pragma once
// The prop runtime: the objects of the game's shop files. Every prop group
// of every open shop is one prop, and scripts clone more from them. Props
// have named states (each a list of frames), play a state's frames once
// through as a timed animation, and may pick their frame by heading. Like
// the actor runtime it decides which sprite a prop shows, where it lies (at
// a screen anchor or projected from the world), the drawing order, which
// prop lies under a point and what goes into the frame's draw signature.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/engine/actors.h"
#include "game/engine/geometry.h"
#include "game/engine/ordered.h"
#include "game/engine/signature.h"
#include "game/engine/sprites.h"
#include "game/script/value.h"
#include "game/vk/result.h"
#include "game/vk/shop.h"

namespace engine {

class HDSurface;

// One open shop file.
struct LoadedShop {
    std::string Name; // lower-cased file name
    std::shared_ptr<const vk::Shop> Shp;
    // While a set shows, only the screen props of persistent shops (the
    // inventory and the house) are drawn and hit.
    bool Persistent = false;
    spriteCache Sprites; // over the shop's own file
    // The draw identity of each group, and its states' identifiers
    // lower-cased once. The keys point into Shp, which this record keeps.
    std::unordered_map<const vk::PropGroup*, uint64_t> groupIDs;
    std::unordered_map<const vk::PropGroup*, std::vector<std::string>> stateKeys;
};

struct PropInstance {
    std::string Name;      // as given
    std::string StateName; // lower case; empty: the group's first state
    std::string StarName;  // lower case
    std::string SetName;   // empty: every set (world props)
    bool Visible = false;
    bool Hidden = false; // neither drawn nor hit, even when visible
    bool ScreenPlaced = false;
    bool WorldSpace = false;
    bool StarPending = false;
    bool Directional = false; // a world prop whose frame follows the view
    double AnchorX = 256, AnchorY = 192;
    double Dist = 0;
    double Speed = 0;
    double WorldX = 0, WorldY = 0, WorldZ = 0; // Z is height
    double Scale = 0;
    double Zclip = 0;
    double LastTick = 0; // 0: the animation has not started timing
    script::Value Owner = script::Str("none");
    script::Value Value;
    script::Value Deg; // a number, or text read as one
    int64_t FrameIdx = 0;
    std::optional<std::vector<int64_t>> FrameOrder;
    bool FrameLocked = false;
    bool DegVariants = false;
    bool Animating = false;
    double DegEvent = -1;
    const vk::PropGroup* Group = nullptr; // points into Shop->Shp
    std::shared_ptr<LoadedShop> Shop;

    const vk::PropState* State() const;
    int64_t CurrentFrameIdx(const vk::PropState& state) const;
    vk::Result<SpritePtr> frame(const vk::PropState& state, int64_t index) const;
    vk::Result<std::optional<SpriteRect>> ScreenRect() const;
    // The heading as a number; NaN when its text does not read.
    double Heading() const { return propertyNumber(Deg); }
};

using PropRef = std::shared_ptr<PropInstance>;

struct PropDrawEntry {
    PropRef P;
    Projection Proj;
};

// The frame whose heading is nearest (on the 256-step circle) to the
// heading rounded half up; the earliest on a tie, 0 without headings. A
// heading that is not a finite number counts as 0.
int64_t FrameIndexForDegree(const vk::PropState& state, double heading);
// The frames drawn for one heading when the state holds equal groups of
// frames per heading value (0..7); none when it does not.
std::optional<std::vector<int64_t>> DegreeVariantFrames(const vk::PropState& state, double heading);
// The frames to play after applying the state's play order.
std::optional<std::vector<int64_t>> PlaySequence(const vk::PropState& state,
                                                 const std::optional<std::vector<int64_t>>& frames);

class PropRuntime {
public:
    orderedMap<PropRef> Props;                     // by lower-cased name
    orderedMap<std::shared_ptr<LoadedShop>> Shops; // by lower-cased file name
    std::string CurrentSet;

    std::shared_ptr<LoadedShop> AddShop(std::string_view name, std::shared_ptr<const vk::Shop> shop);
    void RemoveShop(std::string_view name);
    void Remove(std::string_view name);
    PropRef Get(std::string_view name) const;
    void Instance(std::string_view source, std::string_view newName);
    // Places pending props of the shown set on their stars, as world props.
    // Version-1 sets give a placed prop of scale 0 the scale 1000.
    int64_t SettleStars(std::span<const StarPoint> points, bool version1);
    // Steps the one-shot animations: one frame per `interval` ms.
    void Tick(double now, double interval);

    // Largest Dist first; the shown set is not consulted.
    std::vector<PropRef> ScreenDrawList(bool persistentOnly) const;
    // Farthest first.
    std::vector<PropDrawEntry> WorldDrawList(const WorldCamera& camera) const;
    vk::Result<std::optional<SpriteRect>> WorldRect(const PropInstance& p, const Projection& proj,
                                                    const WorldCamera& camera) const;
    vk::Result<PropRef> PropAtPoint(const WorldCamera* camera, bool persistentOnly,
                                    const Occlusion* occlusion, double x, double y) const;
    vk::Error CompositeWorldOne(const PropInstance& p, RGBATarget dst, const Projection& proj,
                                const WorldCamera& camera, std::span<const uint8_t> palette,
                                const Occlusion* occlusion, HDSurface* hd) const;
    // World props (with a camera), then the screen props whose anchor Y is
    // not below `lowestAnchorY`.
    vk::Error Composite(RGBATarget dst, std::span<const uint8_t> palette, double lowestAnchorY,
                        const WorldCamera* camera, bool persistentOnly, const Occlusion* occlusion,
                        HDSurface* hd) const;

    // Mixes every prop's visible state in; allocates nothing.
    void DrawSignature(engine::DrawSignature& sig) const;

private:
    // The state with at least one frame a listed prop needs.
    static bool hasFrames(const PropInstance& p);
};

} // namespace engine
