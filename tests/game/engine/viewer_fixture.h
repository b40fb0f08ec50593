#pragma once
// A small set built in memory for the set viewer's tests: frames are 4 × 2
// literal pictures whose every pixel is a number naming the frame, and the
// scripts note the events they see.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "game/engine/session.h"
#include "game/engine/viewer.h"
#include "game/vk/frame.h"
#include "tests/game/engine/scripts.h"
#include "tests/support/container_writer.h"
#include "tests/support/script_assembler.h"

namespace engine::test {

inline std::string literalFrame(int w, int h, uint8_t value) {
    orvik::test::ByteWriter f;
    f.i16(static_cast<int16_t>(h)).i16(static_cast<int16_t>(w));
    for (int r = 0; r < h; ++r) {
        f.u8(1 << 2); // a literal row
        for (int c = 0; c < w; ++c) f.u8(value);
    }
    return f.str();
}

// A handler that notes its event with the instance it ran in.
inline std::string noting(const std::string& event) {
    return "code " + event + "()\n note(\"" + event + "\", me)\nendcode\n";
}

inline vk::FrameInfo rec(int64_t loc, int64_t view, int64_t motion, int64_t pair = 0, int64_t height = 30) {
    vk::FrameInfo f;
    f.FrameContainerLoc = loc;
    f.ViewID = view;
    f.MotionInfo = motion;
    f.FramePairID = pair;
    f.PosX16 = 100, f.PosZ16 = 200, f.PosY16 = height, f.AxisX8 = 0;
    return f;
}

// The frames' pixel values: the slot of each frame picture below.
enum Pic : uint8_t {
    kNorth0 = 11,
    kNorthToSouth = 12,
    kSouth0 = 13,
    kSouthToNorth = 14, // ring 0 of Gate
    kNorth1 = 21,
    kNorthToSouthL = 22,
    kSouth1 = 23,
    kSouthToNorthL = 24, // ring 1 of Gate
    kEast0 = 31,
    kEast1 = 32, // Pond
    kWalk = 41,  // 41.. the walk's frames
};

// "Garden": scene "Gate" with views "North" (heading 0, id 10) and "South"
// (heading π, id 11), both with standing frames in both rings; scene "Pond"
// (views table 77) with the one view "East" (heading π/2, id 20). The
// transition "path" walks from North to East in six frames; nothing walks back.
struct Fixture {
    std::unique_ptr<Session> s;
    std::shared_ptr<vk::Set> set = std::make_shared<vk::Set>();
    std::vector<std::string> notes;
    std::vector<std::string> hud;
    LogLines log;
    std::shared_ptr<SetViewer> v;

    explicit Fixture(bool build = true, Session::ReadHook read = nullptr) {
        s = NewSession(
            read ? read : [](const std::string&) { return vk::Result<vk::Bytes>{}; }, nullptr);
        s->Interp.Register("note", [this](script::Interpreter&, const std::vector<script::Value>& args,
                                          const script::Expr&, script::Frame*) {
            std::string line;
            for (const auto& a : args) line += (line.empty() ? "" : " ") + a.String();
            notes.push_back(line);
            return script::Result{};
        });
        s->SetName = "garden";
        orvik::test::ContainerWriter w;
        w.add("head");
        auto frame = [&](uint8_t value) {
            while (w.add(literalFrame(4, 2, value)) < value) {
            }
        };
        for (uint8_t p : {kNorth0, kNorthToSouth, kSouth0, kSouthToNorth, kNorth1, kNorthToSouthL, kSouth1,
                          kSouthToNorthL, kEast0, kEast1}) {
            frame(p);
        }
        for (uint8_t i = 0; i < 6; ++i) frame(static_cast<uint8_t>(kWalk + i));
        const int gateScript =
            w.add(orvik::test::AssembleScript(noting("openscene") + noting("closescene") +
                                              "code mousedown(p)\n note(\"mousedown\", p)\nendcode\n"));
        const int pondScript = w.add(orvik::test::AssembleScript(noting("openscene") + noting("closescene")));
        auto [file, err] = vk::ReadFile(vk::Bytes::Copy(w.build()));
        EXPECT_FALSE(err) << err.message();
        set->File = std::make_shared<const vk::File>(std::move(file));
        set->SetName = "Garden";
        set->DefaultSceneName = "Gate";
        set->DefaultViewName = "North";
        set->PaletteRaw = vk::Bytes::Own(std::vector<uint8_t>(8 * 256, 0x80));
        set->ColorCount = 128;
        set->ZFarMax = 240;

        vk::Scene gate;
        gate.SceneName = "Gate";
        gate.LocationScript = gateScript;
        gate.XAxisMap = 5, gate.ZAxisMap = 6;
        vk::SceneView north, south;
        north.ViewName = "North", north.Rotation = 0, north.ViewID = 10;
        south.ViewName = "South", south.Rotation = std::numbers::pi, south.ViewID = 11, south.Rotation8 = 128;
        gate.Views = {north, south};
        gate.Turns[0].Frames = {rec(kNorth0, 0, 1, 1), rec(kNorthToSouth, -1, 0), rec(kSouth0, 1, 1, 2),
                                rec(kSouthToNorth, -1, 0)};
        gate.Turns[1].Frames = {rec(kNorth1, 0, 2, 1), rec(kNorthToSouthL, -1, 0), rec(kSouth1, 1, 2, 2),
                                rec(kSouthToNorthL, -1, 0)};
        vk::Scene pond;
        pond.Index = 1;
        pond.SceneName = "Pond";
        pond.LocationScript = pondScript;
        pond.LocationViews = 77;
        vk::SceneView east;
        east.ViewName = "East", east.Rotation = std::numbers::pi / 2, east.ViewID = 20;
        pond.Views = {east};
        pond.Turns[0].Frames = {rec(kEast0, 0, 1, 5, 50)};
        pond.Turns[1].Frames = {rec(kEast1, 0, 2, 5, 50)};
        set->Scenes = {gate, pond};

        vk::Transition path;
        path.TransitionName = "path";
        path.ViewIDstart = 10, path.ViewIDend = 20;
        path.FrameRegisters[0].Destination = 77;
        for (int i = 0; i < 6; ++i) path.FrameRegisters[0].Frames.push_back(rec(kWalk + i, -1, 0, 0, 40));
        path.FrameRegisters[0].Frames.back().AxisX = std::numbers::pi / 2;
        set->Transitions = {path};
        if (build) make();
    }

    void make() {
        auto [viewer, err] = NewSetViewer(set, *s, "", "", nullptr, nullptr);
        ASSERT_FALSE(err) << err.message();
        v = viewer;
        v->Log = log.sink();
        v->OnHUD = [this](const std::string& line) { hud.push_back(line); };
    }

    // Runs the script tasks for a few frames.
    void pump() {
        for (int i = 0; i < 8; ++i) s->Pump(true, 0, 0);
    }
    // The value of the shown frame's pixels, 0 for none.
    int shown() const { return v->RoomFrame() ? v->RoomFrame()->Pixels[0] : 0; }
    // The values of the frames of the running animation.
    std::vector<int> animation() const {
        std::vector<int> out;
        if (v->Animation()) {
            for (const auto& f : *v->Animation()) out.push_back(f->Pixels[0]);
        }
        return out;
    }
};

} // namespace engine::test
