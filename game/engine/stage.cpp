#include "game/engine/stage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "game/engine/sprites.h"
#include "game/vk/format.h"
#include "game/vk/frame.h"
#include "game/vk/palette.h"
#include "game/vk/text.h"

namespace engine {

using script::Value;

namespace {

// Names of flats and regions match without regard to case.
bool equal_fold(const std::string& a, const std::string& b) {
    return a == b || vk::ToLower(a) == vk::ToLower(b);
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A numbered change of another flat: "base.name.3". The base before the
// last dot must itself hold a dot with characters on both sides.
struct DeltaName {
    std::string base;
    int64_t number = 0;
};

std::optional<DeltaName> parse_delta(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || !all_digits(std::string_view(name).substr(dot + 1))) return std::nullopt;
    const std::string base = name.substr(0, dot);
    // A dot at neither end of the base.
    if (base.size() < 3 || base.find('.', 1) >= base.size() - 1) return std::nullopt;
    DeltaName d{base, 0};
    const char* first = name.data() + dot + 1;
    const char* last = name.data() + name.size();
    auto [end, ec] = std::from_chars(first, last, d.number);
    if (ec != std::errc() || end != last) return std::nullopt;
    return d;
}

} // namespace

StageController::StageController(ScriptDispatch& dispatch, FadeState& fade, ReadHook read)
    : Dispatch(dispatch), Fade(fade), Read(std::move(read)) {
    ResetClut = [] {};
    ResetPlugins = [] {};
    ClearText = [] {};
    SetPointer = [](double, double) {};
    PropGroupAt = [](double, double) { return vk::Result<std::optional<std::string>>{}; };
}

vk::Bytes StageController::containerData(int64_t slot) const {
    if (!File || !File->File) return {};
    const vk::Container* c = File->File->slot(slot);
    if (c == nullptr || c->Gap) return {};
    return c->Data;
}

void StageController::fire(const InstanceRef& instance, const std::string& handler, const std::string& own) {
    if (!HasHandler(instance, handler)) return;
    script::RunResult r = Dispatch.Interp.Run(instance, handler, {}, nullptr, script::CallContext{own, ""});
    if (r.err) log(vk::format("%s.%s: %v", own, handler, r.err));
}

void StageController::fireFlat(const std::string& flat, const std::string& event) {
    if (flat.empty() || flat == "none") return;
    script::Result r = Dispatch.SendEvent("sendtoflat", flat, event, flat, {}, nullptr);
    if (r.err) log(vk::format("flat %s.%s: %v", flat, event, r.err));
}

bool StageController::OpenStageFile(const std::string& name) {
    const std::string lower = vk::ToLower(name);
    if (lower == Name) return true;
    if (File) CloseStageFile();
    if (ResetClut) ResetClut();

    vk::Result<vk::Bytes> read = Read ? Read(lower) : vk::Result<vk::Bytes>{};
    if (read.err || read.value.empty()) {
        log(vk::format("openstagefile: %q not available", name));
        return false;
    }
    auto [stage, err] = vk::ReadStage(std::move(read.value));
    if (!err && !stage) err = vk::Error::New("no stage");
    if (err) {
        log(vk::format("openstagefile: %s: %v", name, err));
        return false;
    }

    File = stage;
    Name = lower;
    if (Fade.Blanked && Fade.Level == 1) {
        Fade.PendingReveal = true;
    } else {
        Fade.Queue.clear();
        Fade.Snapshot.reset();
        Fade.Level = 0;
    }

    Dispatch.StageScript = Dispatch.InstanceFrom(containerData(stage->MainScriptLocation), lower);
    Dispatch.RefreshFallbacks();
    for (const vk::StageFlat& flat : stage->Flats) {
        if (InstanceRef s = Dispatch.InstanceFrom(containerData(flat.LocationScript), flat.Name))
            Dispatch.FlatScripts.Set(vk::ToLower(flat.Name), s);
        FlatNames.push_back(flat.Name);
    }
    log(vk::format("stage loaded: %s (%d flat(s))", lower, static_cast<int64_t>(stage->Flats.size())));

    CurrentFlat = "none";
    fire(Dispatch.StageScript, "openstage", lower);
    // The handler may have gone to a flat, or even left this stage.
    if (File == stage && CurrentFlat == "none" && !stage->Flats.empty()) GotoFlat(stage->Flats.front().Name);
    return Name == lower;
}

void StageController::CloseStageFile() {
    fire(Dispatch.StageScript, "closestage", Name);
    fireFlat(CurrentFlat, "closeflat");

    CurrentFlat = "none";
    Name = "none";
    File.reset();
    Dispatch.StageScript = nullptr;
    Dispatch.FlatScripts = {};
    FlatNames.clear();
    images.clear();
    regions.clear();
    if (ResetPlugins) ResetPlugins();
    Dispatch.RefreshFallbacks();
}

void StageController::ResetOverlayStack() {
    for (const char* name : {"savestage1", "saveflat1", "savestage2", "saveflat2", "savestage3", "saveflat3"})
        Dispatch.Interp.Globals.Set(name, script::Str(""));
}

std::string StageController::ResolveFlat(const std::string& text) const {
    for (const std::string& name : FlatNames) {
        if (equal_fold(name, text)) return name;
    }
    const double n = propertyNumber(script::Str(text));
    if (n >= 1 && n <= static_cast<double>(FlatNames.size()) && n == std::floor(n))
        return FlatNames[static_cast<size_t>(n) - 1];
    return text;
}

int64_t StageController::FlatToIndex(const std::string& text) const {
    const std::string name = ResolveFlat(text);
    for (size_t i = 0; i < FlatNames.size(); ++i) {
        if (equal_fold(FlatNames[i], name)) return static_cast<int64_t>(i) + 1;
    }
    return 0;
}

void StageController::GotoFlat(const std::string& text) {
    const std::string next = ResolveFlat(text);
    outgoing = FlatImage(CurrentFlat);
    fireFlat(CurrentFlat, "closeflat");
    CurrentFlat = next;
    if (ClearText) ClearText();
    fireFlat(next, "openflat");
}

const vk::StageFlat* StageController::findFlat(const std::string& name) const {
    if (!File) return nullptr;
    for (const vk::StageFlat& f : File->Flats) {
        if (f.Name == name) return &f;
    }
    return nullptr;
}

std::optional<std::string> StageController::deltaBaseName(const std::string& flat) const {
    if (!File) return std::nullopt;
    std::optional<DeltaName> d = parse_delta(flat);
    if (!d) return std::nullopt;
    std::string base = d->number <= 1 ? d->base : d->base + "." + std::to_string(d->number - 1);
    if (findFlat(base) == nullptr) return std::nullopt;
    return base;
}

FlatImageRef StageController::decodeFlat(const vk::StageFlat& flat, const std::string& key,
                                         const FlatImageRef& base) {
    vk::FrameBuffer fb;
    if (base) {
        if (fb.Ensure(base->Width, base->Height)) return nullptr;
        const size_t n = std::min(base->Pixels.size(), fb.Pixels.size());
        std::memcpy(fb.Pixels.data(), base->Pixels.data(), n);
    }
    const vk::Bytes data = containerData(flat.LocationFrame);
    auto [info, err] = vk::DecodeFrame(data.span(), fb, vk::ByteOrder::Little);
    if (err) {
        log(vk::format("flat image %s: %v", key, err));
        return nullptr;
    }
    auto image = std::make_shared<engine::FlatImage>();
    const size_t n = static_cast<size_t>(info.Width * info.Height);
    image->Pixels.assign(fb.Pixels.begin(), fb.Pixels.begin() + static_cast<std::ptrdiff_t>(n));
    image->Width = info.Width;
    image->Height = info.Height;
    const vk::PaletteTable palette = vk::PaletteRGBA(File->PaletteRaw.span(), vk::kPaletteEntries);
    image->Palette.assign(palette.begin(), palette.end());
    images[key] = image;
    return image;
}

FlatImageRef StageController::FlatImage(const std::string& flat) {
    if (!File || flat == "none") return nullptr;
    // A numbered change is drawn over the flat before it, and that one over
    // its own base: walk down to the first picture at hand, then decode
    // back up. Every step names a different flat of the stage, so the chain
    // is never longer than the flat count.
    struct Step {
        std::string name, key;
    };
    std::vector<Step> chain;
    std::string name = flat == CurrentFlat ? flat : ResolveFlat(flat);
    FlatImageRef base;
    for (size_t guard = 0; guard <= File->Flats.size(); ++guard) {
        const std::string key = Name + ":" + name;
        if (auto it = images.find(key); it != images.end()) {
            base = it->second;
            break;
        }
        if (findFlat(name) == nullptr) break;
        chain.push_back({name, key});
        std::optional<std::string> next = deltaBaseName(name);
        if (!next) break;
        name = *next == CurrentFlat ? *next : ResolveFlat(*next);
    }
    if (chain.empty()) return base;
    // The deepest flat of the chain that is not a numbered change is drawn
    // over the picture shown before it.
    if (!base) base = outgoing;
    for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
        const vk::StageFlat* f = findFlat(step->name);
        FlatImageRef image = f ? decodeFlat(*f, step->key, base) : nullptr;
        if (step + 1 == chain.rend()) return image;
        base = image ? image : outgoing;
    }
    return nullptr;
}

StageRegions StageController::regionsFor(const std::string& flat) {
    if (!File || flat == "none") return nullptr;
    const std::string key = Name + ":" + flat;
    if (auto it = regions.find(key); it != regions.end()) return it->second;
    std::vector<vk::StageRegion> list;
    for (const vk::StageFlat& f : File->Flats) {
        if (!equal_fold(f.Name, flat)) continue;
        list = vk::ReadStageRegions(containerData(f.LocationClickLogic), File->Version);
        break;
    }
    auto cached = std::make_shared<const std::vector<vk::StageRegion>>(std::move(list));
    regions[key] = cached;
    return cached;
}

std::optional<vk::StageRegion> StageController::FlatRegion(const std::string& flat,
                                                           const std::string& region) {
    StageRegions list = regionsFor(flat);
    if (!list) return std::nullopt;
    for (const vk::StageRegion& r : *list) {
        if (equal_fold(r.Name, region)) return r;
    }
    return std::nullopt;
}

std::vector<std::string> StageController::FlatButtonNames(const std::string& flat) {
    std::vector<std::string> names;
    if (StageRegions list = regionsFor(flat)) {
        for (const vk::StageRegion& r : *list) names.push_back(r.Name);
    }
    return names;
}

StageRegions StageController::CurrentFlatRegions() {
    return regionsFor(CurrentFlat);
}

std::string StageController::StageRefName() const {
    if (File && !File->RefName.empty()) return File->RefName;
    return Name;
}

InstanceRef StageController::regionScript(const vk::StageRegion& region) const {
    return Dispatch.InstanceFrom(containerData(region.Script), region.Name.empty() ? "region" : region.Name);
}

InstanceRef StageController::currentFlatScript() const {
    return Dispatch.FlatScripts.Get(vk::ToLower(CurrentFlat));
}

script::Result StageController::SendToButton(const std::string& flat, const std::string& button,
                                             const std::string& message, const std::string&,
                                             const std::vector<Value>& args, script::Frame* caller) {
    if (!File) return {};
    std::optional<vk::StageRegion> region = FlatRegion(flat, button);
    if (!region) {
        log(vk::format("sendtobutton: no region %q in flat %s", button, flat));
        return {};
    }
    InstanceRef own = regionScript(*region);
    // The current flat's script backs the button, whichever flat it is on.
    const InstanceRef f = currentFlatScript();
    const script::CallContext context{region->Name, region->Name};
    if (HasHandler(own, message)) {
        own = script::NewInstance(own->Name, own->Script, f ? f : Dispatch.StageScript);
        script::RunResult r = Dispatch.Interp.Run(own, message, args, caller, context);
        return {r.value, r.err};
    }
    std::vector<InstanceRef> fallbacks{f, Dispatch.StageScript};
    fallbacks.insert(fallbacks.end(), Dispatch.BootScripts.begin(), Dispatch.BootScripts.end());
    for (const InstanceRef& candidate : fallbacks) {
        if (!HasHandler(candidate, message)) continue;
        script::RunResult r = Dispatch.Interp.Run(candidate, message, args, caller, context);
        return {r.value, r.err};
    }
    return {};
}

vk::Result<bool> StageController::ClickAtPoint(double x, double y) {
    if (!File) return {false, {}};
    StageRegions list = regionsFor(CurrentFlat);
    if (!list) return {false, {}};
    auto hit = std::find_if(list->begin(), list->end(), [&](const vk::StageRegion& r) {
        return r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom;
    });
    if (hit == list->end()) return {false, {}};
    const vk::StageRegion region = *hit;
    InstanceRef own = regionScript(region);
    const InstanceRef f = currentFlatScript();
    const InstanceRef stage = Dispatch.StageScript;
    const std::vector<Value> args{script::Str(region.Name)};

    if (!own) {
        // A hot spot: the flat and the stage both hear of it, and the
        // screen goes on to its plain flat click.
        if (SetPointer) SetPointer(x, y);
        for (const InstanceRef& m : {f, stage}) {
            if (!HasHandler(m, "mousedown")) continue;
            script::RunResult r =
                Dispatch.Interp.Run(m, "mousedown", args, nullptr, script::CallContext{m->Name, region.Name});
            if (r.err) log(vk::format("stage hotspot %s: %v", region.Name, r.err));
        }
        return {false, {}};
    }

    auto [group, err] = PropGroupAt ? PropGroupAt(x, y) : vk::Result<std::optional<std::string>>{};
    if (err) return {false, err};
    if (group && HasHandler(Dispatch.PropScripts.Get(vk::ToLower(*group)), "mousedown")) return {false, {}};

    own = script::NewInstance(own->Name, own->Script, f ? f : stage);
    if (SetPointer) SetPointer(x, y);
    std::vector<InstanceRef> chain;
    for (const InstanceRef& m : {own, f, stage}) {
        if (m && std::find(chain.begin(), chain.end(), m) == chain.end()) chain.push_back(m);
    }
    ChainOutcome out;
    vk::Error run_err = Dispatch.RunChain(
        chain, "mousedown", args,
        [&](const InstanceRef& m) {
            return script::CallContext{m->Name, region.Name};
        },
        true, nullptr, out);
    if (run_err) log(vk::format("stage region %s: %v", region.Name, run_err));
    return {true, {}};
}

InstanceRef StageController::KeydownTarget() const {
    if (InstanceRef f = currentFlatScript(); HasHandler(f, "keydown")) return f;
    if (HasHandler(Dispatch.StageScript, "keydown")) return Dispatch.StageScript;
    return nullptr;
}

} // namespace engine
