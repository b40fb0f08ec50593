// Moving through a set: turning to the neighbouring view of a scene,
// walking along a road to another scene, jumping to a named scene and view,
// the navigation hooks the scripts reach the viewer through, keys, and the
// replay of input queued while the screen was busy.
#include "game/engine/viewer.h"
#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

double PlayerPace(const std::string& moveSpeed) {
    if (moveSpeed == "fast") return 25;
    if (moveSpeed == "slow") return 100;
    if (moveSpeed == "instant") return 0;
    return 50;
}

NavHooks SetViewer::ArmNavHooks() {
    NavHooks saved{Session->OnNavigate, Session->OnSceneJump, Session->OnViewJump, Session->NavGestureActive};
    pendingJumpScene.reset();
    Session->NavGestureActive = true;
    std::weak_ptr<SetViewer> weak = weak_from_this();
    Session->OnNavigate = [weak](const std::string& d) {
        if (auto self = weak.lock()) self->Navigate(d);
    };
    Session->OnSceneJump = [weak](const std::string& s) {
        if (auto self = weak.lock()) self->SceneJump(s);
    };
    Session->OnViewJump = [weak](const std::string& v) {
        if (auto self = weak.lock()) self->ViewJump(v);
    };
    return saved;
}

void SetViewer::DisarmNavHooks(const NavHooks* saved) {
    if (saved != nullptr) {
        Session->OnNavigate = saved->OnNavigate;
        Session->OnSceneJump = saved->OnSceneJump;
        Session->OnViewJump = saved->OnViewJump;
        Session->NavGestureActive = saved->Active;
        return;
    }
    Session->NavGestureActive = false;
    Session->OnNavigate = [](const std::string&) {};
    std::weak_ptr<SetViewer> weak = weak_from_this();
    Session->OnSceneJump = [weak](const std::string& s) {
        if (auto self = weak.lock()) self->SceneJump(s);
    };
    Session->OnViewJump = [weak](const std::string& v) {
        if (auto self = weak.lock()) self->ViewJump(v);
    };
}

void SetViewer::SceneJump(const std::string& sceneName) {
    Session->NavHappened = true;
    pendingJumpScene = sceneName;
}

void SetViewer::ViewJump(const std::string& viewName) {
    Session->NavHappened = true;
    std::optional<std::string> pending = std::move(pendingJumpScene);
    pendingJumpScene.reset();
    report(Teleport(pending ? &*pending : nullptr, viewName));
}

vk::Error SetViewer::Teleport(const std::string* sceneName, const std::string& viewName) {
    int64_t target = SceneIdx;
    if (sceneName != nullptr && !sceneName->empty()) {
        const std::string sn = vk::ToLower(*sceneName);
        target = -1;
        for (size_t i = 0; i < Set->Scenes.size(); ++i) {
            if (vk::ToLower(Set->Scenes[i].SceneName) == sn) {
                target = static_cast<int64_t>(i);
                break;
            }
        }
        if (target < 0) return {};
    }
    const vk::Scene& s = Set->Scenes[static_cast<size_t>(target)];
    const std::string vn = vk::ToLower(viewName);
    int64_t found = -1;
    for (size_t i = 0; i < s.Views.size(); ++i) {
        if (vk::ToLower(s.Views[i].ViewName) == vn) {
            found = static_cast<int64_t>(i);
            break;
        }
    }
    const bool changed = target != SceneIdx || (found >= 0 && found != ViewIdx);
    int64_t nextView = found >= 0 ? found : ViewIdx;
    if (nextView >= static_cast<int64_t>(s.Views.size())) {
        // The kept index does not exist in the new scene: face the view
        // nearest to the heading the player had.
        const double heading = Session->LastRotation.value_or(view().Rotation);
        Session->LastRotation.reset();
        nextView = nearestView(s, heading);
    }
    SceneIdx = target;
    ViewIdx = nextView;
    if (vk::Error err = ShowView()) return err;
    if (Scripts->InLifecycle()) return {};
    const int64_t at = SceneIdx;
    if (changed) {
        track("jump-viewChanged", [at](SetViewer& self, Task&) -> vk::Error {
            self.Scripts->ViewChanged(at);
            return {};
        });
    } else {
        track("", [at](SetViewer& self, Task&) -> vk::Error {
            self.Scripts->ViewSettled(at);
            return {};
        });
    }
    return {};
}

void SetViewer::Navigate(const std::string& direction) {
    Session->NavHappened = true;
    if (Session->NavFromScript && Busy()) {
        track("navigate:" + direction, [direction](SetViewer& self, Task& t) -> vk::Error {
            for (int64_t i = 0; i < kMaxWaitFrames && self.Busy(); ++i) self.Session->NextFrame(t);
            if (self.Busy()) return {};
            return self.navigateNow(direction, 50);
        });
        return;
    }
    report(navigateNow(direction, Session->NavFromScript ? 50 : PlayerPace(Session->MoveSpeed)));
}

vk::Error SetViewer::navigateNow(const std::string& direction, double pace) {
    if (direction == "left") return Turn(1, pace);
    if (direction == "right") return Turn(0, pace);
    if (direction != "strait") return {};
    if (Session->Fade.Queue.empty()) return Walk(pace);
    track("walkAfterFade", [pace](SetViewer& self, Task& t) -> vk::Error {
        for (int64_t i = 0; i < kMaxWaitFrames && !self.Session->Fade.Queue.empty(); ++i) {
            self.Session->NextFrame(t);
        }
        return self.Walk(pace);
    });
    return {};
}

// Task bodies hold the viewer weakly: a finished task keeps its body, and
// the viewer keeps the closing task of a running move.
TaskRef SetViewer::track(const std::string& name, std::function<vk::Error(SetViewer&, Task&)> body) {
    std::weak_ptr<SetViewer> weak = weak_from_this();
    return Session->Track(name, false, [weak, body = std::move(body)](Task& t) -> vk::Error {
        std::shared_ptr<SetViewer> self = weak.lock();
        if (!self) return {};
        return body(*self, t);
    });
}

TaskRef SetViewer::departScene(const std::string& name) {
    const int64_t at = SceneIdx;
    return track(name, [at](SetViewer& self, Task&) -> vk::Error {
        self.Scripts->CloseScene(at);
        return {};
    });
}

void SetViewer::settleScene(const std::string& name, int64_t at, TaskRef closing) {
    track(name, [at, closing](SetViewer& self, Task& t) -> vk::Error {
        if (closing) {
            if (vk::Error err = t.Join(closing)) return err;
        }
        NavHooks saved = self.ArmNavHooks();
        self.Scripts->OpenScene(at);
        self.DisarmNavHooks(&saved);
        return {};
    });
}

vk::Error SetViewer::startAnimation(std::vector<FramePtr> frames, double pace,
                                    std::function<vk::Error()> done) {
    if (frames.empty()) return done();
    animation = std::move(frames);
    animationPos = 0;
    animationPace = pace;
    animationDone = std::move(done);
    lastTick = 0;
    return {};
}

vk::Error SetViewer::Turn(int64_t direction, std::optional<double> pace) {
    if (Busy()) return {};
    if (direction != 0 && direction != 1) return {};
    const vk::Scene& s = scene();
    const vk::FrameRegister& ring = s.Turns[static_cast<size_t>(direction)];
    if (standingRecord(ring, ViewIdx) == nullptr) return {};
    vk::TurnResult turn = s.TurnRing(ViewIdx, direction);
    const int64_t target = turn.ViewID;
    if (target < 0 || target >= static_cast<int64_t>(s.Views.size())) {
        return vk::Errorf("turn from view %d of scene %q: no view %d", ViewIdx, s.SceneName, target);
    }
    if (Rings->Background) {
        for (const vk::Road& r : roadsOf(s.Views[static_cast<size_t>(target)].ViewID)) {
            Rings->Prefetch(&r.Transition->FrameRegisters[static_cast<size_t>(r.Register)]);
        }
    }
    auto [table, err] = Rings->Ensure(&ring);
    if (err) return err;
    auto [frames, ferr] = turnFrames(turn.Frames, *table);
    if (ferr) return ferr;
    const double p = pace ? *pace : PlayerPace(Session->MoveSpeed);
    TaskRef closing = departScene("turn-closescene");
    landScene = SceneIdx;
    landView = target;
    landWanted = true;
    // The end function belongs to the viewer, so it may hold `this`.
    return startAnimation(std::move(frames), p, [this, target, closing]() -> vk::Error {
        ViewIdx = target;
        if (vk::Error err = ShowView()) return err;
        settleScene("turn-openscene", SceneIdx, closing);
        return {};
    });
}

namespace {

// The frame, or a copy standing at the record's height when its camera
// stands elsewhere; the ring cache's frame stays as it is.
FramePtr matchHeight(const FramePtr& frame, const vk::FrameInfo* record) {
    if (!frame || !frame->Camera || record == nullptr) return frame;
    const double z = static_cast<double>(record->PosY16);
    if (frame->Camera->Z == z) return frame;
    auto copy = std::make_shared<CachedFrame>(*frame);
    auto pose = std::make_shared<CameraPose>(*frame->Camera);
    pose->Z = z;
    copy->Camera = std::move(pose);
    copy->ID = NextDrawID();
    return copy;
}

} // namespace

vk::Error SetViewer::Walk(std::optional<double> pace) {
    if (Busy()) return {};
    const std::vector<vk::Road> roads = AvailableRoads();
    if (roads.empty()) return {};
    const vk::Road& road = roads[0];
    const vk::FrameRegister& reg = road.Transition->FrameRegisters[static_cast<size_t>(road.Register)];
    auto [table, err] = Rings->Ensure(&reg);
    if (err) return err;
    std::vector<FramePtr> frames;
    frames.reserve(reg.Frames.size() + 2);
    for (const vk::FrameInfo& rec : reg.Frames) {
        auto it = table->find(rec.FrameContainerLoc);
        if (it != table->end() && it->second) frames.push_back(it->second);
    }
    const std::optional<roomArrival> arrival = roadArrival(reg, road.ArriveViewID);
    const vk::Scene* arriveScene = arrival ? &Set->Scenes[static_cast<size_t>(arrival->SceneIdx)] : nullptr;
    if (arriveScene != nullptr) prefetchStand(*arriveScene);
    if (!frames.empty()) {
        frames.front() = matchHeight(frames.front(), standingRecord(scene().Turns[0], ViewIdx));
        if (arriveScene != nullptr) {
            frames.back() =
                matchHeight(frames.back(), standingRecord(arriveScene->Turns[0], arrival->ViewIdx));
        }
    }
    if (arriveScene != nullptr && Session->PictureMode == "transition") {
        if (const vk::FrameInfo* rec = standingRecord(arriveScene->Turns[0], arrival->ViewIdx)) {
            auto [ring, rerr] = Rings->Ensure(&arriveScene->Turns[0]);
            if (rerr) return rerr;
            auto it = ring->find(rec->FrameContainerLoc);
            FramePtr image = it != ring->end() ? it->second : nullptr;
            auto [ends, serr] = standpointFrames(*rec, image, *arriveScene);
            if (serr) return serr;
            frames.insert(frames.end(), ends.begin(), ends.end());
        }
    }
    TaskRef closing = departScene("walk-closescene");
    landScene = arrival ? arrival->SceneIdx : SceneIdx;
    landView = arrival ? arrival->ViewIdx : ViewIdx;
    landWanted = true;
    const double p = pace ? *pace : PlayerPace(Session->MoveSpeed);
    return startAnimation(std::move(frames), p, [this, arrival, closing]() -> vk::Error {
        if (arrival) {
            SceneIdx = arrival->SceneIdx;
            ViewIdx = arrival->ViewIdx;
        }
        settleScene("walk-openscene", SceneIdx, closing);
        return ShowView();
    });
}

std::optional<roomArrival> SetViewer::roadArrival(const vk::FrameRegister& reg, int64_t arriveViewID) const {
    const vk::Scene* found = nullptr;
    for (const vk::Scene& s : Set->Scenes) {
        if (s.LocationViews == reg.Destination) {
            found = &s;
            break;
        }
    }
    for (size_t i = 0; found == nullptr && i < Set->Scenes.size(); ++i) {
        for (const vk::SceneView& v : Set->Scenes[i].Views) {
            if (v.ViewID == arriveViewID) {
                found = &Set->Scenes[i];
                break;
            }
        }
    }
    if (found == nullptr || reg.Frames.empty()) return std::nullopt;
    return roomArrival{static_cast<int64_t>(found - Set->Scenes.data()),
                       nearestView(*found, reg.Frames.back().AxisX)};
}

vk::Result<bool> SetViewer::KeyDown(const std::string& key, bool special) {
    if (Director != nullptr) return Director->KeyDown(key, special);
    return RoomKeyDown(key);
}

vk::Result<bool> SetViewer::RoomKeyDown(const std::string& key) {
    Session->NavHappened = false;
    NavHooks saved = ArmNavHooks();
    const bool handled = Scripts->KeyDown(SceneIdx, key);
    DisarmNavHooks(&saved);
    return {handled || Session->NavHappened, {}};
}

vk::Error SetViewer::PressNav(const std::string& key) {
    auto [handled, err] = KeyDown(key, false);
    if (err) return err;
    if (handled) return {};
    const double pace = PlayerPace(Session->MoveSpeed);
    if (key == "uparrow") return Walk(pace);
    if (key == "leftarrow") return Turn(1, pace);
    return Turn(0, pace);
}

void SetViewer::drainOneEvent() {
    QueuedEvent ev;
    if (!Session->Events.Take(ev)) return;
    if (ev.Kind == "keydown") {
        track("", [ev](SetViewer& self, Task&) -> vk::Error {
            if (ev.Key == "uparrow" || ev.Key == "leftarrow" || ev.Key == "rightarrow")
                return self.PressNav(ev.Key);
            return self.KeyDown(ev.Key, ev.Special).err;
        });
        return;
    }
    track("queued click", [ev](SetViewer& self, Task&) -> vk::Error {
        if (self.Director != nullptr) return self.Director->Click(ev.X, ev.Y);
        return self.RoomClickAt(ev.X, ev.Y).err;
    });
}

} // namespace engine
