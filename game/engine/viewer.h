#pragma once
// The set viewer: shows one set of the game. A set is a group of scenes
// (standpoints); each scene has views (the headings a player can face
// there) with a pre-rendered frame and hot spots ("paintings"), and roads
// lead from a view of one scene to a view of another. The viewer keeps the
// current scene and view, hands the screen director the frame to show with
// its palettes, camera and depth mask, answers the pointer and keys on the
// room, and plays turns and walks frame by frame from the set's ring cache.
//
// Everything runs on the thread that calls into the runtime, inside or
// outside a script task; only the ring cache decodes in the background.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/engine/cached_frame.h"
#include "game/engine/drawing.h"
#include "game/engine/executor.h"
#include "game/engine/gamma.h"
#include "game/engine/geometry.h"
#include "game/engine/hd_surface.h"
#include "game/engine/ring_cache.h"
#include "game/engine/session.h"
#include "game/engine/setscripts.h"
#include "game/engine/signature.h"
#include "game/script/value.h"
#include "game/vk/error.h"
#include "game/vk/result.h"
#include "game/vk/set.h"

namespace engine {

using FramePtr = std::shared_ptr<const CachedFrame>;

// A hot spot of the current view under a point.
struct RoomHit {
    int64_t Index = 0;
    const vk::ObjectEntry* Object = nullptr;
};

// Where a road ends.
struct roomArrival {
    int64_t SceneIdx = 0;
    int64_t ViewIdx = 0;
};

// The session's navigation hooks and gesture flag, saved while the viewer
// has its own installed.
struct NavHooks {
    Session::NameHook OnNavigate, OnSceneJump, OnViewJump;
    bool Active = false;
};

// What the viewer needs of the screen director.
class ViewerDirector {
public:
    virtual ~ViewerDirector() = default;
    // The room animates, a movie plays, a puppet is visible or a fade is queued.
    virtual bool Busy() = 0;
    virtual vk::Error Click(double x, double y) = 0;
    virtual vk::Result<bool> KeyDown(const std::string& key, bool special) = 0;
    // The room animates or a script task is busy.
    virtual bool MovingCamera() = 0;
};

// A star of the set as the actor and prop runtimes are placed on it.
struct RoomStar {
    std::string Identifier; // as written in the set
    double PositionX = 0, PositionY = 0, PositionZ = 0;
};

// The actor and prop runtimes as the viewer reaches them. A hook the
// viewer's maker leaves unset reaches the hub's own runtimes
// (HubRoomRuntimes); tests put stand-ins in their place.
struct RoomRuntimes {
    // Sets the current set's name on the actor and prop runtimes.
    std::function<void(const std::string& set)> SetCurrentSet;
    // Settles waiting actors (with the scheduler's walk test) and then
    // waiting props (with the flag of a version 1 set) on the stars.
    std::function<void(const std::vector<RoomStar>& stars, bool version1)> SettleStars;
    // The actor under a point: its name (or its cast member's when it has
    // none), none when no actor is there, or the hit test's failure.
    std::function<vk::Result<std::optional<std::string>>(const WorldCamera* camera, const Occlusion* mask,
                                                         double x, double y)>
        ActorAt;
};

// The room as the screen director uses it.
class RoomLayer {
public:
    virtual ~RoomLayer() = default;
    virtual vk::Result<FramePtr> AdvanceRoom(double now) = 0;
    virtual void ApplyRoomClut(const std::optional<ClutDim>& dim) = 0;
    virtual NavHooks ArmNavHooks() = 0;
    virtual Palette BandPropPalette(const Palette& stage) = 0;
    virtual void DisarmNavHooks(const NavHooks* saved) = 0;
    virtual void DrawRoomHotspots(DrawContext& ctx) = 0;
    virtual bool PointInRoomImage(double x, double y) = 0;
    virtual void RefreshRoomGamma() = 0;
    virtual bool RoomAnimating() const = 0;
    virtual std::optional<WorldCamera> RoomCamera() const = 0;
    virtual vk::Result<bool> RoomClickAt(double x, double y) = 0;
    virtual FramePtr RoomFrame() const = 0;
    virtual vk::Result<std::optional<HitTarget>> RoomHitTest(double x, double y) = 0;
    virtual vk::Result<bool> RoomKeyDown(const std::string& key) = 0;
    virtual std::optional<Occlusion> RoomOcclusion() const = 0;
    virtual const Palette& RoomPalette() const = 0;
    virtual const Palette& RoomPropPalette() const = 0;
    virtual void RoomSignature(DrawSignature& sig) const = 0;
    virtual int64_t RoomVersion() const = 0;
    virtual void SendRoomPainting(const std::string& object, const std::string& event,
                                  const script::Value& arg) = 0;
};

// Milliseconds per animation frame for the session's move speed.
double PlayerPace(const std::string& moveSpeed);

// Distance of two headings in radians, 0 to π.
double angularDistance(double a, double b);

// The view of the scene whose heading is nearest (the first of equals);
// 0 for a scene without views.
int64_t nearestView(const vk::Scene& scene, double heading);

class SetViewer : public RoomLayer, public std::enable_shared_from_this<SetViewer> {
public:
    // Warming gives up on a view after this many background attempts.
    static constexpr int64_t kMaxWarmTicks = 1800;
    // Frames of HD motion art prepared ahead of the animation.
    static constexpr int64_t kWarmAhead = 4;
    // Frames a scripted direction or a walk waits for the screen or a fade.
    static constexpr int64_t kMaxWaitFrames = 240;

    std::shared_ptr<const vk::Set> Set;
    engine::Session* Session = nullptr;
    std::shared_ptr<SetScripts> Scripts;
    ViewerDirector* Director = nullptr; // may be none
    ScreenGamma* Gamma = nullptr;       // the director's, or the viewer's own
    std::unique_ptr<RingCache> Rings;
    int64_t SceneIdx = 0;
    int64_t ViewIdx = 0;
    bool ShowMap = false;
    bool ShowHotspots = false;
    std::function<void(const std::string&)> OnHUD;
    std::function<void(const std::string&)> Log;
    HDSurface* Art = nullptr; // may be none
    RoomRuntimes Runtimes;

    // --- the room layer
    vk::Result<FramePtr> AdvanceRoom(double now) override;
    void ApplyRoomClut(const std::optional<ClutDim>& dim) override;
    NavHooks ArmNavHooks() override;
    Palette BandPropPalette(const Palette& stage) override;
    void DisarmNavHooks(const NavHooks* saved) override;
    void DrawRoomHotspots(DrawContext& ctx) override;
    bool PointInRoomImage(double x, double y) override;
    void RefreshRoomGamma() override;
    bool RoomAnimating() const override { return animation.has_value(); }
    std::optional<WorldCamera> RoomCamera() const override;
    vk::Result<bool> RoomClickAt(double x, double y) override;
    FramePtr RoomFrame() const override { return current; }
    vk::Result<std::optional<HitTarget>> RoomHitTest(double x, double y) override;
    vk::Result<bool> RoomKeyDown(const std::string& key) override;
    std::optional<Occlusion> RoomOcclusion() const override;
    const Palette& RoomPalette() const override { return palette; }
    const Palette& RoomPropPalette() const override { return propPalette; }
    void RoomSignature(DrawSignature& sig) const override;
    int64_t RoomVersion() const override { return Set->Version; }
    void SendRoomPainting(const std::string& object, const std::string& event,
                          const script::Value& arg) override;

    // --- showing views
    void Start();
    bool Busy();
    bool Animating() const { return animation.has_value(); }
    std::vector<vk::Road> AvailableRoads() const;
    vk::Result<bool> JumpTo(const std::string& scene, const std::string& view);
    vk::Error ShowView();
    // Forgets a scene jump that waits for its view.
    void ClearPendingJump() { pendingJumpScene.reset(); }
    vk::Error StartTheme();
    WorldCamera CurrentWorldCamera() const;

    // --- pointer
    std::optional<RoomHit> HitTest(double x, double y);

    // --- navigation
    void Navigate(const std::string& direction);
    void SceneJump(const std::string& scene);
    void ViewJump(const std::string& view);
    vk::Error Teleport(const std::string* scene, const std::string& view);
    vk::Result<bool> KeyDown(const std::string& key, bool special);
    vk::Error PressNav(const std::string& key);
    vk::Error Turn(int64_t direction, std::optional<double> pace = std::nullopt);
    vk::Error Walk(std::optional<double> pace = std::nullopt);
    std::optional<roomArrival> roadArrival(const vk::FrameRegister& reg, int64_t arriveViewID) const;

    // Read-only views of the state, for the host and tests.
    const std::optional<std::vector<FramePtr>>& Animation() const { return animation; }
    bool WarmDone() const { return warmDone; }
    int64_t WarmTicks() const { return warmTicks; }
    uint64_t PaletteID() const { return paletteID; }

private:
    friend vk::Result<std::shared_ptr<SetViewer>> NewSetViewer(std::shared_ptr<const vk::Set>,
                                                               engine::Session&, const std::string&,
                                                               const std::string&, ScreenGamma*,
                                                               ViewerDirector*, RoomRuntimes);

    const vk::Scene& scene() const { return Set->Scenes[static_cast<size_t>(SceneIdx)]; }
    const vk::SceneView& view() const { return scene().Views[static_cast<size_t>(ViewIdx)]; }
    void report(const vk::Error& err) const;
    void log(const std::string& text) const {
        if (Log) Log(text);
    }
    void updatePalettes();
    WorldCamera cameraFrom(double x, double y, double z, double deg) const;
    bool roomShown() const;
    bool onRoomImage(double x, double y) const;
    std::optional<Occlusion> hitMask() const { return RoomOcclusion(); }
    std::vector<vk::Road> roadsOf(int64_t viewID) const;
    void roadsInto(int64_t viewID, std::vector<vk::Road>& roads) const;

    // frames and animation
    vk::Result<FramePtr> standFrame();
    vk::Result<FramePtr> twinImage(const vk::FrameInfo& record, const vk::Scene& scene, int ring,
                                   int64_t motion);
    vk::Result<std::vector<FramePtr>> standpointFrames(const vk::FrameInfo& record, FramePtr image,
                                                       const vk::Scene& scene);
    vk::Result<std::vector<FramePtr>> turnFrames(const std::vector<vk::FrameInfo>& records,
                                                 const FrameTable& table);
    vk::Error warmNeighbourRing();
    vk::Error prefetchRings(const std::vector<const vk::FrameRegister*>& regs,
                            const std::vector<vk::Road>& roads);
    void prefetchStand(const vk::Scene& scene);
    std::pair<FramePtr, bool> peekStand(int64_t scene, int64_t view);
    void warmArt();

    // pointer
    vk::Result<bool> clickActor(double x, double y);
    bool clickHotspot(double x, double y);

    // navigation
    vk::Error navigateNow(const std::string& direction, double pace);
    TaskRef track(const std::string& name, std::function<vk::Error(SetViewer&, Task&)> body);
    TaskRef departScene(const std::string& name);
    void settleScene(const std::string& name, int64_t scene, TaskRef closing);
    vk::Error startAnimation(std::vector<FramePtr> frames, double pace, std::function<vk::Error()> done);
    void drainOneEvent();

    Palette palette, propPalette, basePalette, basePropPalette;
    uint64_t paletteID = 0, propPaletteID = 0, paletteGeneration = 0;
    std::optional<ClutDim> setDim;
    struct {
        Palette stage;
        std::optional<ClutDim> dim;
        uint64_t generation = 0;
        Palette out;
        bool valid = false;
    } worldPalette;
    bool warmDone = false;
    int64_t warmTicks = 0;
    std::optional<std::string> pendingJumpScene;
    std::optional<std::vector<FramePtr>> animation;
    size_t animationPos = 0;
    double animationPace = 0;
    double lastTick = 0;
    std::function<vk::Error()> animationDone;
    FramePtr current;
    int64_t landScene = 0, landView = 0;
    bool landWanted = false;
    std::unique_ptr<ScreenGamma> ownGamma;
    // Buffers reused by every view shown and every frame at rest.
    std::string hudLine;
    std::vector<vk::Road> roadScratch;
    std::vector<const vk::FrameRegister*> ringScratch;
};

// Builds the viewer of a set and shows its start view (or the named scene
// and view). Fails for a set without scenes or with a scene without views,
// and with the first failure of showing, jumping or opening sound banks.
// Unset hooks of `runtimes` are filled from the session's runtimes.
vk::Result<std::shared_ptr<SetViewer>> NewSetViewer(std::shared_ptr<const vk::Set> set,
                                                    engine::Session& session, const std::string& scene,
                                                    const std::string& view, ScreenGamma* gamma,
                                                    ViewerDirector* director, RoomRuntimes runtimes = {});

// The first record of a ring that stands for the view (motion above 0), or none.
const vk::FrameInfo* standingRecord(const vk::FrameRegister& ring, int64_t view);

} // namespace engine
