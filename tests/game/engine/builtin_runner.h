#pragma once
// Runs script snippets against a real hub for the built-in tests: a table
// of game files behind the read hook, the host audio queue as the sink,
// and the dispatch log collected. A snippet is the body of one handler,
// assembled from readable source; it runs either directly (as a send from
// the host does) or as a script task pumped frame by frame.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "game/engine/host_audio.h"
#include "game/engine/session.h"
#include "tests/game/engine/scripts.h"
#include "tests/game/engine/world_fixture.h"
#include "tests/support/asset_files.h"

namespace engine::test {

// A shop of two props: "Lamp" with the states "Idle" (one 4 × 3 sprite
// whose origin is (1, 1)), "spin" (four frames at headings 0, 64, 128 and
// 192) and "Broken" (two frames in a slot the file lacks); and "Door" with one
// state of one frame.
inline std::string PropShop() {
    orvik::test::ShopWriter w;
    const int idle = w.add(Solid(4, 3, 5, 1, 1));
    std::vector<orvik::test::ShopFramePlan> spin;
    for (int h : {0, 64, 128, 192}) spin.push_back({w.add(Solid(2, 2, 6 + h / 64)), h, 100});
    w.group("Lamp", {orvik::test::ShopStatePlan{"Idle", {{idle, 0, 100}}, {}, {}},
                     orvik::test::ShopStatePlan{"spin", spin, {}, {}},
                     orvik::test::ShopStatePlan{"Broken", {{99, 0, 100}, {99, 0, 100}}, {}, {}}});
    w.group("Door", {orvik::test::ShopStatePlan{"shut", {{idle, 0, 100}}, {}, {}}});
    return w.build();
}

// A value as the test tables write it: text in quotes, numbers bare.
inline std::string Shown(const script::Value& v) {
    return v.IsString ? "\"" + v.Text + "\"" : v.String();
}

struct Runner {
    std::map<std::string, std::string> files; // by lower-cased name
    std::shared_ptr<HostAudio> audio = std::make_shared<HostAudio>();
    LogLines log;
    std::unique_ptr<Session> s;

    Runner() {
        s = NewSession(
            [this](const std::string& name) -> vk::Result<vk::Bytes> {
                auto it = files.find(name);
                if (it == files.end()) return {};
                return {vk::Bytes::Copy(it->second), {}};
            },
            audio);
        s->Dispatch.Log = log.sink();
    }

    // The script assembler reads whole numbers only, and script division
    // truncates: a decimal such as 2.9 outside a text literal is read from
    // a global made for it.
    std::string decimals(const std::string& source) {
        std::string out;
        bool text = false;
        for (size_t i = 0; i < source.size(); ++i) {
            const char c = source[i];
            if (c == '\\' && text && i + 1 < source.size()) {
                out += source.substr(i, 2);
                ++i;
                continue;
            }
            if (c == '"') text = !text;
            const bool starts = !text && std::isdigit(static_cast<unsigned char>(c)) &&
                                (i == 0 || !std::isalnum(static_cast<unsigned char>(source[i - 1])));
            if (!starts) {
                out += c;
                continue;
            }
            size_t j = i;
            while (j < source.size() && std::isdigit(static_cast<unsigned char>(source[j]))) ++j;
            if (j + 1 < source.size() && source[j] == '.' && std::isdigit(static_cast<unsigned char>(source[j + 1]))) {
                ++j;
                while (j < source.size() && std::isdigit(static_cast<unsigned char>(source[j]))) ++j;
                const std::string name = "decimal" + std::to_string(++decimalCount);
                s->Interp.Globals.Set(name, script::Num(std::strtod(source.substr(i, j - i).c_str(), nullptr)));
                out += name;
            } else {
                out += source.substr(i, j - i);
            }
            i = j - 1;
        }
        return out;
    }
    int decimalCount = 0;

    // Runs `body` as the handler "run" of an instance named "snippet".
    script::Result exec(const std::string& body, const std::string& me = "tester") {
        script::RunResult r = s->Interp.Run(Inst("snippet", "code run()\n" + decimals(body) + "\nendcode\n"), "run", {},
                                            nullptr, {me, ""});
        return {r.value, r.err};
    }

    // The value of one expression; a failure fails the test.
    script::Value eval(const std::string& expr) {
        script::Result r = exec("return " + expr);
        EXPECT_FALSE(r.err) << expr << ": " << r.err.message();
        return r.value;
    }

    std::string failure(const std::string& body) { return exec(body).err.message(); }

    struct TaskRun {
        script::Result result;
        int pumps = 0; // pumps until the task ended
        bool done = false;
    };

    // Runs `body` in a script task; each pump advances the executor's clock
    // by `step_ms` and, with `frames`, the frame counter.
    // `between` runs after every pump, as the host's frame work would.
    TaskRun task(const std::string& body, double step_ms = 0, bool frames = true, int max_pumps = 1000,
                 const std::function<void()>& between = {}) {
        auto out = std::make_shared<TaskRun>();
        script::InstanceRef inst = Inst("snippet", "code run()\n" + decimals(body) + "\nendcode\n");
        s->Exec.Start("snippet", [this, inst, out](Task&) {
            script::RunResult r = s->Interp.Run(inst, "run", {}, nullptr, {"tester", ""});
            out->result = {r.value, r.err};
            out->done = true;
            return vk::Error();
        });
        for (; out->pumps < max_pumps && !out->done; ++out->pumps) {
            s->Pump(frames, 0, s->Exec.Now() + step_ms);
            if (between) between();
        }
        return *out;
    }
};

} // namespace engine::test
