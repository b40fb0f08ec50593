// Set, scene and stage built-ins: open and close sets, stages and shops,
// move the player, ask where the player is, walk the scenes, views,
// paintings, flats, buttons and shops by index, and test for game files.
// The same group goes on with the movie and screen built-ins.
#include "game/engine/builtins.h"
#include "game/engine/session.h"
#include "game/engine/setscripts.h"
#include "game/engine/sprites.h"
#include "game/vk/text.h"

namespace engine {

using script::Num;
using script::Str;
using script::Value;

namespace {

const vk::Set* boundSet(const Session* s) {
    return s->CurrentBinding ? s->CurrentBinding->Set.get() : nullptr;
}

const vk::Scene* findScene(const Session* s, const std::string& name) {
    const vk::Set* set = boundSet(s);
    if (!set) return nullptr;
    const std::string key = vk::ToLower(name);
    for (const vk::Scene& scene : set->Scenes) {
        if (vk::ToLower(scene.SceneName) == key) return &scene;
    }
    return nullptr;
}

const vk::SceneView* findView(const Session* s, const std::string& scene, const std::string& view) {
    const vk::Scene* sc = findScene(s, scene);
    if (!sc) return nullptr;
    const std::string key = vk::ToLower(view);
    for (const vk::SceneView& v : sc->Views) {
        if (vk::ToLower(v.ViewName) == key) return &v;
    }
    return nullptr;
}

Value sceneAxis(const Session* s, const BuiltinArgs& args) {
    const vk::Scene* sc = findScene(s, strArg(args, 1));
    if (!sc) return Num(0);
    const double axis = numArg(args, 2, 1);
    const auto x = static_cast<double>(sc->XAxisMap), z = static_cast<double>(sc->ZAxisMap);
    if (axis == 1) return Num(x);
    if (axis == 2) return Num(z);
    if (axis == 3) return Num(static_cast<double>(sc->YAxisMap));
    if (axis == 4) return Num(PackPoint(x, z));
    return Num(0);
}

bool roadAhead(const Session* s, const BuiltinArgs& args) {
    const vk::SceneView* view = findView(s, strArg(args, 1), strArg(args, 2));
    const vk::Set* set = boundSet(s);
    if (!view || !set) return false;
    for (const vk::Transition& t : set->Transitions) {
        if (t.ViewIDstart == view->ViewID || t.ViewIDend == view->ViewID) return true;
    }
    return false;
}

void closeSet(Session* s) {
    if (s->CurrentBinding) s->CurrentBinding->CloseSet();
    if (s->SetName != "none") {
        s->SetName = "none";
        s->Scheduler->SilenceAbsentCrickets();
    }
}

Value moveTo(Session* s, const BuiltinArgs& args) {
    if (args.empty()) return Str(s->CurrentSceneName ? s->CurrentSceneName() : std::string());
    const std::string name = vk::ToLower(args[0].String());
    const Session::NameHook& hook = name.starts_with("scene") ? s->OnSceneJump : s->OnNavigate;
    if (hook) hook(name);
    return Num(0);
}

bool fileExists(Session* s, const std::string& name) {
    if (name.empty() || !s->Read) return false;
    auto [bytes, err] = s->Read(vk::ToLower(name));
    // An empty file counts; a read that gives no buffer at all does not.
    return !err && (bytes.owned() || bytes.data() != nullptr);
}

template <class List, class Name> Value indexInto(const List& list, double n, Name name) {
    const auto i = listIndex(n, list.size());
    return Str(i ? name(list[*i]) : std::string());
}

void registerSetBuiltins(builtinContext c) {
    Session* s = c.s;
    c.r("opensetfile", c.action([s](const BuiltinArgs& args, script::Frame*) {
        return s->OpenSetFile(strArg(args, 1), strArg(args, 2), strArg(args, 3));
    }));
    c.r("closesetfile", c.action([s](const BuiltinArgs&, script::Frame*) {
        closeSet(s);
        return vk::Error();
    }));
    c.r("currentset", c.v([s](const BuiltinArgs&, script::Frame*) { return Str(s->SetName); }));
    c.r("camerahi", c.v([s](const BuiltinArgs& args, script::Frame*) {
        if (args.empty()) return Num(s->CameraHiBias);
        s->CameraHiBias = int32JS(propertyNumber(args[0]));
        return Num(0);
    }));
    c.r("currentscene", c.v([s](const BuiltinArgs& args, script::Frame*) { return moveTo(s, args); }));
    c.r("currentview", c.v([s](const BuiltinArgs& args, script::Frame*) {
        if (args.empty()) return Str(s->CurrentViewName ? s->CurrentViewName() : std::string());
        if (s->OnViewJump) s->OnViewJump(vk::ToLower(args[0].String()));
        return Num(0);
    }));
    c.r("setvisible", c.v([s](const BuiltinArgs& args, script::Frame*) {
        if (args.empty()) return Num(s->SetVisible && s->SetName != "none" ? 1 : 0);
        s->SetVisible = args[0].Truthy();
        return Num(0);
    }));
}

void registerStageBuiltins(builtinContext c) {
    Session* s = c.s;
    std::shared_ptr<StageController> stage = s->StageCtrl;
    c.r("stagevisible", c.v([stage](const BuiltinArgs&, script::Frame*) { return Num(stage->Name != "none" ? 1 : 0); }));
    c.r("currentstage", c.v([s, stage](const BuiltinArgs&, script::Frame*) {
        s->LastResult = stage->Name;
        return Str(stage->StageRefName());
    }));
    c.r("currentflat", c.v([stage](const BuiltinArgs&, script::Frame*) { return Str(stage->CurrentFlat); }));
    c.r("openstagefile", c.v([stage](const BuiltinArgs& args, script::Frame*) {
        return Num(stage->OpenStageFile(strArg(args, 1)) ? 1 : 0);
    }));
    c.r("closestagefile", c.action([stage](const BuiltinArgs&, script::Frame*) {
        stage->CloseStageFile();
        return vk::Error();
    }));
    c.r("gotoflat", c.action([stage](const BuiltinArgs& args, script::Frame*) {
        stage->GotoFlat(strArg(args, 1));
        return vk::Error();
    }));
    c.r("flattoindex", c.v([stage](const BuiltinArgs& args, script::Frame*) {
        return Num(static_cast<double>(stage->FlatToIndex(strArg(args, 1))));
    }));
    c.r("indextoflat", c.v([stage](const BuiltinArgs& args, script::Frame*) {
        const auto i = listIndex(numArg(args, 1, 0), stage->FlatNames.size());
        return Str(i ? stage->FlatNames[*i] : std::string("none"));
    }));
    c.r("countflats", c.v([stage](const BuiltinArgs&, script::Frame*) {
        return Num(static_cast<double>(stage->FlatNames.size()));
    }));
}

void registerListBuiltins(builtinContext c) {
    Session* s = c.s;
    std::shared_ptr<StageController> stage = s->StageCtrl;
    c.r("countscenes", c.v([s](const BuiltinArgs&, script::Frame*) {
        const vk::Set* set = boundSet(s);
        return Num(set ? static_cast<double>(set->Scenes.size()) : 0);
    }));
    c.r("indextoscene", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const vk::Set* set = boundSet(s);
        if (!set) return Str("");
        return indexInto(set->Scenes, numArg(args, 1, 0), [](const vk::Scene& sc) { return sc.SceneName; });
    }));
    c.r("countviews", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const vk::Scene* sc = findScene(s, strArg(args, 1));
        return Num(sc ? static_cast<double>(sc->Views.size()) : 0);
    }));
    c.r("indextoview", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const vk::Scene* sc = findScene(s, strArg(args, 1));
        if (!sc) return Str("");
        return indexInto(sc->Views, numArg(args, 2, 0), [](const vk::SceneView& v) { return v.ViewName; });
    }));
    c.r("scenexyz", c.v([s](const BuiltinArgs& args, script::Frame*) { return sceneAxis(s, args); }));
    c.r("countshops", c.v([s](const BuiltinArgs&, script::Frame*) {
        return Num(static_cast<double>(s->Dispatch.Props->Shops.Len()));
    }));
    c.r("indextoshop", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return indexInto(s->Dispatch.Props->Shops.Keys(), numArg(args, 1, 0), [](const std::string& k) { return k; });
    }));
    c.r("countbuttons", c.v([stage](const BuiltinArgs& args, script::Frame*) {
        StageRegions regions = stage->regionsFor(strArg(args, 1));
        return Num(regions ? static_cast<double>(regions->size()) : 0);
    }));
    c.r("indextobutton", c.v([stage](const BuiltinArgs& args, script::Frame*) {
        StageRegions regions = stage->regionsFor(strArg(args, 1));
        if (!regions) return Str("");
        return indexInto(*regions, numArg(args, 2, 0), [](const vk::StageRegion& r) { return r.Name; });
    }));
    c.r("countpaintings", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const vk::SceneView* v = findView(s, strArg(args, 1), strArg(args, 2));
        return Num(v ? static_cast<double>(v->Objects.size()) : 0);
    }));
    c.r("indextopainting", c.v([s](const BuiltinArgs& args, script::Frame*) {
        const vk::SceneView* v = findView(s, strArg(args, 1), strArg(args, 2));
        if (!v) return Str("");
        return indexInto(v->Objects, numArg(args, 3, 0), [](const vk::ObjectEntry& o) { return o.Identifier; });
    }));
    c.r("roadahead", c.v([s](const BuiltinArgs& args, script::Frame*) { return Num(roadAhead(s, args) ? 1 : 0); }));
}

void registerShopBuiltins(builtinContext c) {
    Session* s = c.s;
    c.r("openshopfile", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->OpenShop(strArg(args, 1));
        return vk::Error();
    }));
    c.r("closeshopfile", c.action([s](const BuiltinArgs& args, script::Frame*) {
        s->CloseShop(strArg(args, 1));
        return vk::Error();
    }));
    c.r("fileexists", c.v([s](const BuiltinArgs& args, script::Frame*) {
        return Num(fileExists(s, strArg(args, 1)) ? 1 : 0);
    }));
}

} // namespace

void registerSceneBuiltins(builtinContext c) {
    registerSetBuiltins(c);
    registerStageBuiltins(c);
    registerListBuiltins(c);
    registerMovieBuiltins(c);
    registerShopBuiltins(c);
    registerScreenBuiltins(c);
}

} // namespace engine
