#pragma once
// The screen director: the per-frame heart of presentation. Tick advances
// everything that moves on the screen (prop animations, the fade, the
// wipe, game time, the per-frame loops, the cursor, the movie or the room);
// Render composes the 512 × 384 frame and its overlay when the draw
// signature changed; the input operations route keys, presses, clicks,
// releases and hover to the movie, the conversation, props, the room, the
// stage's regions or the flat, in that fixed order.
//
// The director reaches the room only through the room layer, and holds no
// room until the game host activates a set. It owns the presenter, the
// movie player and the puppet view, and shares its gamma with them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/engine/cached_frame.h"
#include "game/engine/drawing.h"
#include "game/engine/gamma.h"
#include "game/engine/movie_player.h"
#include "game/engine/props.h"
#include "game/engine/puppet_view.h"
#include "game/engine/rgba_frame.h"
#include "game/engine/screen.h"
#include "game/engine/session.h"
#include "game/engine/signature.h"
#include "game/engine/stage.h"
#include "game/engine/viewer.h"
#include "game/vk/result.h"

namespace engine {

struct ScreenRect {
    double X = 0, Y = 0, W = 0, H = 0;
};

// Turns the identity of an object into a number that changes whenever
// another object takes its place. The slot holds the object itself, so a
// freed object's address can never be mistaken for the one it saw.
template <class T>
struct referenceSlot {
    std::shared_ptr<T> value;
    uint64_t id = 0;

    uint64_t Of(const std::shared_ptr<T>& r) {
        if (!r) {
            value.reset();
            id = 0;
        } else if (r != value) {
            value = r;
            id = NextDrawID();
        }
        return id;
    }
};

class ScreenDirector final : public ViewerDirector {
public:
    // Photos are this size, around the point they are taken at.
    static constexpr int64_t kPhotoWidth = 320;
    static constexpr int64_t kPhotoHeight = 240;
    // Clicks arriving while the screen is busy are queued only when no
    // script has polled the input for this long.
    static constexpr double kPollWindowMS = 200;

    ScreenDirector(Session& hub, int64_t width, int64_t height, ScreenGamma* gamma);
    ScreenDirector(const ScreenDirector&) = delete;
    ScreenDirector& operator=(const ScreenDirector&) = delete;

    Session& Hub;
    ScreenGamma* Gamma; // shared with the movie player, the puppet view and the set viewers
    std::unique_ptr<ScreenPresenter> Screen;
    std::unique_ptr<MoviePlayer> Movies;
    std::unique_ptr<engine::PuppetView> PuppetView;
    std::function<void(const std::string&)> Log;
    std::function<void()> OnRoomReveal;             // optional
    std::function<void(const std::string&)> OnCursor; // optional

    // The room the game host activated; none before the first set.
    void SetRoom(std::shared_ptr<RoomLayer> room);
    RoomLayer* Room() const { return room.get(); }
    // The stage layer's colour-table dim; none for none.
    void SetStageDim(std::shared_ptr<const ClutDim> dim) { stageDim = std::move(dim); }
    void ClearFlatPalette() { flatPal = {}; }

    void report(const vk::Error& err) const;

    // --- one frame
    vk::Result<FramePtr> Tick(double now);
    vk::Error Render(DrawContext& dc);
    const DrawSignature& BuildSignature(const DrawContext& dc);
    std::string ScreenOwner() const;
    vk::Error CompositePuppetScreen();
    vk::Result<std::string> PaintWorldInto();

    // --- state
    bool MovingCamera() override;
    bool Busy() override;
    bool InputLocked();
    std::vector<ScreenRect> ChoiceRects() const;
    void SetClut(const std::string& target, std::optional<ClutDim> dim);
    std::shared_ptr<const Palette> FlatPalette(std::span<const uint8_t> palette);
    std::shared_ptr<RGBAFrame> GrabPhoto(double x, double y) const;
    vk::Result<std::shared_ptr<RGBAFrame>> CaptureFrame();

    // --- input
    vk::Result<bool> KeyDown(const std::string& key, bool special) override;
    vk::Error Click(double x, double y) override;
    vk::Error Press(double x, double y);
    void Release(double x, double y);
    vk::Result<PropRef> PropUnder(double x, double y);
    vk::Result<bool> RunPropMousedown(const PropRef& prop);
    vk::Result<HitTarget> HitTestAt(double x, double y);
    vk::Error ReportHover(double x, double y);
    vk::Result<std::string> Hover(double x, double y);

    // For tests: the presenter's composition count.
    int64_t Paints() const { return paints; }

private:
    bool setShowing() const { return Hub.SetVisible && Hub.SetName != "none"; }
    bool conversationVisible() const;
    bool roomAnimates() const { return room && room->RoomAnimating(); }
    bool movieActive() const { return Movies->Playing(); }
    void log(const std::string& text) const {
        if (Log) Log(text);
    }
    void wireHub();

    // input
    bool entryScriptBusy() const;
    bool eventsLocked() const;
    vk::Error press(Task& task, bool locked, double x, double y);
    vk::Error clickDispatch(Task& task, bool locked, double x, double y);
    vk::Result<bool> clickProp(double x, double y);
    void clickFlatSurface();
    std::optional<vk::StageRegion> flatRegionAt(double x, double y);
    void serviceCursor();
    vk::Result<bool> keyInTask(const std::string& key);

    // composition
    vk::Error paint(DrawContext& dc);
    vk::Error paintMovie(DrawContext& dc, bool& shown);
    vk::Error paintWorld(DrawContext& dc);
    bool flatIsMatte(const FlatImageRef& flat);
    vk::Error compositeXRay(std::span<const uint8_t> palette);
    vk::Error compositeWorld(std::span<const uint8_t> palette, const std::optional<WorldCamera>& camera);
    vk::Error blitIndexed(std::span<const uint8_t> pixels, int64_t w, int64_t h, std::span<const uint8_t> palette,
                          int64_t x, int64_t y);
    FlatImageRef roomBackdrop();
    RGBATarget frameTarget();
    void coverWithWipe();
    void pushTurn(const std::string& direction);

    std::unique_ptr<ScreenGamma> ownGamma;
    std::shared_ptr<RoomLayer> room;
    DrawSignature sig;
    std::shared_ptr<const ClutDim> stageDim;
    struct {
        std::vector<uint8_t> base;
        std::shared_ptr<const ClutDim> dim;
        uint64_t generation = 0;
        std::shared_ptr<const Palette> out;
    } flatPal;
    struct {
        FlatImageRef pixels; // held, so its storage cannot be reused unseen
        bool matte = false;
    } matteSeen;
    referenceSlot<RGBAFrame> snapshotRef, photoRef;
    referenceSlot<const FlatImage> flatRef;
    referenceSlot<const ClutDim> dimRef;
    referenceSlot<const CachedFrame> roomRef;
    struct {
        FramePtr frame;
        std::vector<uint8_t> palette;
        FlatImageRef image;
    } backdrop;
    struct {
        uint64_t id = 0;
        FramePtr frame;
    } movieFrame;
    std::string cursorGate, cursorName;
    bool cursorShown = false;
    int64_t paints = 0;
};

// Makes the director and wires its hooks on the hub; a width or height of
// 0 or less becomes 512 or 384.
std::unique_ptr<ScreenDirector> NewScreenDirector(Session& hub, int64_t width, int64_t height,
                                                  ScreenGamma* gamma = nullptr);

} // namespace engine
