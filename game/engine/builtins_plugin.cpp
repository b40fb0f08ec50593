// The plug-in built-ins: one call whose first argument names a feature,
// the in-game camera (numbered photos), the x-ray view of a hidden flat
// through a mask prop, and a smooth-scrolling flat that is not offered.
#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;
using script::Value;

namespace {

// Where a shown photo's top-left corner lies on the screen.
constexpr int64_t kPhotoX = 160, kPhotoY = 120;

// The camera: a1 is never read, a2 is the photo's number, a3 (when given)
// the packed point to photograph.
double camera(const builtinContext& c, const BuiltinArgs& features) {
    Session* s = c.s;
    Task* running = s->Exec.Current();
    s->Photos.Open(running != nullptr && running->OnOwnStack() ? running : nullptr);
    if (features.size() < 2) return 0;
    const double n = features[1].Num();
    if (features.size() == 2) {
        std::shared_ptr<RGBAFrame> photo = s->Photos.Get(n);
        if (!photo) return 2;
        s->PhotoOverlay = engine::PhotoOverlay{std::move(photo), kPhotoX, kPhotoY};
        s->Fade.Queue.clear();
        s->Fade.Level = 0;
        s->Fade.PendingReveal = false;
        return 0;
    }
    if (s->Photos.Get(n)) return 1;
    const UnpackedPoint p = UnpackPoint(features[2].Num());
    std::shared_ptr<RGBAFrame> shot = s->GrabPhoto ? s->GrabPhoto(p.X, p.Y) : nullptr;
    if (!shot) {
        c.log("plugin(\"camera\"): nothing to photograph; the shot is empty");
        return 0;
    }
    return s->Photos.Save(shot, n) ? 1 : 0;
}

void xray(const builtinContext& c, const BuiltinArgs& features) {
    Session* s = c.s;
    if (features.empty()) {
        s->XRay.reset();
        return;
    }
    if (!features[0].IsString) {
        if (!s->XRay) return;
        const UnpackedPoint p = UnpackPoint(features[0].Num());
        s->XRay->X = p.X;
        s->XRay->Y = p.Y;
        s->XRay->Aimed = true;
        return;
    }
    XRayReveal r{strArg(features, 1), strArg(features, 2), strArg(features, 3), strArg(features, 4)};
    if (r.Hidden.empty() || r.Mask.empty()) {
        c.log(std::string("plugin(\"xray\"): armed with no ") + (r.Hidden.empty() ? "hidden flat" : "mask prop"));
        return;
    }
    c.log("xray: " + r.Hidden + " through " + r.Mask + " over " + (r.Base.empty() ? "(current flat)" : r.Base));
    s->XRay = std::move(r);
}

script::Result plugin(const builtinContext& c, const std::string& form, const BuiltinArgs& args) {
    const std::string feature = vk::ToLower(strArg(args, 1));
    const BuiltinArgs features(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (feature == "camera") return {Num(camera(c, features)), {}};
    if (feature == "xray") {
        xray(c, features);
    } else if (feature == "scrollflat") {
        c.log("plugin(\"scrollflat\"): the smooth turn is not implemented; expected minMemory to route around it");
    } else {
        c.log(vk::format("%s(%q): unknown plugin", form, feature));
    }
    return {Num(0), {}};
}

} // namespace

void registerPluginBuiltins(builtinContext c) {
    for (const char* form : {"plugin", "pluginfx"}) {
        const std::string name = form;
        c.r(name, [c, name](const BuiltinArgs& args, script::Frame*) { return plugin(c, name, args); });
    }
}

} // namespace engine
