// The actor and walk built-ins, run as script snippets against a real hub
// with a cast file opened by the scripts and a bound set whose star paths
// are real route containers.
#include <gtest/gtest.h>

#include "game/engine/builtins.h"
#include "game/engine/setscripts.h"
#include "game/vk/container.h"
#include "game/vk/text.h"
#include "tests/game/engine/builtin_runner.h"
#include "tests/support/set_writer.h"

namespace engine {
namespace {

using orvik::test::StarPathContainer;
using test::Runner;


vk::Actor starAt(const std::string& id, int64_t x, int64_t z, int64_t y, int64_t rot = 0) {
    vk::Actor a;
    a.Identifier = id;
    a.PositionX = x, a.PositionZ = z, a.PositionY = y;
    a.Rotation8 = rot;
    return a;
}

// A cast of two members, "Marina" and "Olaf", both visible; stars "Gate"
// (1, 2, 3), "Door" (100, 0, 0) and "10,20" in the registry.
struct CrewHub : Runner {
    CrewHub() {
        orvik::test::CastWriter cast;
        const int body = cast.add(test::Solid(2, 2, 4));
        cast.member("Marina", {{"stand", {{body, 0, 0, 0, 0}}, {}, {}}});
        cast.member("Olaf", {{"stand", {{body, 0, 0, 0, 0}}, {}, {}}});
        files["crew.cst"] = cast.build();
        EXPECT_EQ(eval("opencastfile(\"Crew.CST\")").Number, 1);
        for (const vk::Actor& a : {starAt("Gate", 1, 2, 3, 300), starAt("Door", 100, 0, 0), starAt("10,20", 7, 8, 9)}) {
            s->StarRegistry.Set(vk::ToLower(a.Identifier), a);
        }
        exec("actorvisible(\"marina\", 1)\n actorvisible(\"olaf\", 1)");
    }
    ActorInstance& actor(const std::string& name) { return *s->Dispatch.Actors->Get(name); }
    // Where the actor's walk ends.
    std::vector<double> dest(const std::string& name) {
        const Walk* w = s->Scheduler->Walks.Find(name);
        if (!w) return {};
        if (!w->Path.empty()) return {w->Path.back().X, w->Path.back().Y, w->Path.back().Z};
        return {w->SX + w->DX, w->SY + w->DY, w->SZ + w->DZ};
    }
};

TEST(ActorBuiltins, AccessorsAndPlacement) {
    CrewHub c;
    struct Case {
        std::string write, read, want;
    } cases[] = {
        {"actordeg(\"marina\", 300)", "actordeg(\"MARINA\")", "44"},
        {"actordeg(\"marina\", 0 - 1)", "actordeg(\"marina\")", "255"},
        {"actordeg(\"marina\", 2.9)", "actordeg(\"marina\")", "2"},
        {"actordeg(\"marina\", sqrt(-1))", "actordeg(\"marina\")", "0"},
        {"actorpose(\"marina\", \"Walk\")", "actorpose(\"marina\")", "\"walk\""},
        {"actorset(\"marina\", \"Harbour\")", "actorset(\"marina\")", "\"harbour\""},
        {"actorscale(\"marina\", \"12abc\")", "actorscale(\"marina\")", "12"},
        {"actorturn(\"marina\", 3)", "actorturn(\"marina\")", "3"},
        {"actorvalue(\"marina\", \"x\")", "actorvalue(\"marina\")", "\"x\""},
        {"actoris3d(\"marina\", \"\")", "actoris3d(\"marina\")", "0"},
        {"actorvalue(\"ghost\", 5)", "actorvalue(\"ghost\")", "0"},
        {"actorowner(\"ghost\", 5)", "actorowner(\"ghost\")", "\"\""},
        {"actorxyz(\"olaf\", 10, 20)", "actorxyz(\"olaf\", 3)", "0"},
        {"actorxyz(\"olaf\", 4, 5, 6)", "actorxyz(\"olaf\", 4)", "262149"},
        {"actorxyz(\"olaf\", 4, 5, 6)", "actorxyz(\"olaf\", 7)", "0"},
        {"actorxy(\"olaf\", 30, 40)", "actorxy(\"olaf\", 7)", "30"},
        {"actorxy(\"olaf\", 30, 40)", "actorxy(\"olaf\", 2)", "40"},
        {"actordist(\"olaf\", 9)", "actorxyz(\"olaf\")", "0"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(test::Shown(c.eval(k.write)), k.write.starts_with("actorvalue(\"ghost") ? "0"
                                          : k.write.starts_with("actorowner(\"ghost") ? "\"\""
                                                                                     : "0")
            << k.write;
        EXPECT_EQ(test::Shown(c.eval(k.read)), k.want) << k.write;
    }
    EXPECT_EQ(c.actor("marina").Step, 0);
    EXPECT_FALSE(c.actor("olaf").WorldSpace); // the screen form came last
    EXPECT_EQ(c.actor("olaf").Dist, 9);

    c.exec("actorstar(\"olaf\", \"GATE\")");
    ActorInstance& o = c.actor("olaf");
    EXPECT_EQ((std::vector<double>{o.WorldX, o.WorldY, o.WorldZ, o.Deg}), (std::vector<double>{1, 2, 3, 44}));
    EXPECT_TRUE(o.WorldSpace);
    EXPECT_EQ(c.eval("actorstar(\"olaf\")").Text, "gate");
    c.exec("actorstar(\"olaf\", \"Far.Away\")");
    EXPECT_TRUE(o.StarPending);
    c.exec("actorxyz(\"olaf\", 1, 1)");
    EXPECT_FALSE(o.StarPending);
}

TEST(ActorBuiltins, HidingReleasesAttention) {
    CrewHub c;
    c.s->Interp.Globals.Set("curattention", script::Str("MARINA"));
    c.exec("actorvisible(\"olaf\", 0)");
    EXPECT_EQ(c.s->Interp.Globals.Get("curattention").Text, "MARINA");
    c.log.lines.clear();
    c.exec("actorvisible(\"Marina\", \"\")");
    EXPECT_EQ(c.s->Interp.Globals.Get("curattention").Text, "");
    EXPECT_EQ(c.log.lines, (std::vector<std::string>{"glob: curattention =  (was MARINA)"})); // watched
    EXPECT_EQ(c.eval("actorvisible(\"marina\")").Number, 0);
    c.exec("actorvisible(\"marina\", \"0\")"); // a text that is not empty is true
    EXPECT_EQ(c.eval("actorvisible(\"marina\")").Number, 1);
    c.s->Interp.Globals.Set("curattention", script::Str("olaf"));
    c.exec("actorhide(\"OLAF\")\n actorhide(\"ghost\")");
    EXPECT_EQ(c.s->Interp.Globals.Get("curattention").Text, "");
}

TEST(ActorBuiltins, ListenerDistance) {
    CrewHub c;
    EXPECT_EQ(c.eval("actordist(\"marina\")").Number, 32000); // no listener
    c.s->Listener = [] { return std::optional<Listener>(Listener{10, 10, 0}); };
    struct Case {
        double x, y, z, want;
    } cases[] = {{13, 14, 99, 5}, {12.5, 10, 0, 3}, {10, 10, 0, 0}};
    for (const Case& k : cases) {
        ActorInstance& m = c.actor("marina");
        m.WorldX = k.x, m.WorldY = k.y, m.WorldZ = k.z;
        EXPECT_EQ(c.eval("actordist(\"marina\")").Number, k.want) << k.x;
    }
    c.exec("actorhide(\"marina\")");
    EXPECT_EQ(c.eval("actordist(\"marina\")").Number, 32000);
    EXPECT_EQ(c.eval("actordist(\"ghost\")").Number, 32000);
    c.s->SetVisible = false;
    EXPECT_EQ(c.eval("actordist(\"olaf\")").Number, 32000);
    c.s->SetVisible = true;
    // An actor behind the camera is off its clip area.
    c.s->ActiveCamera = [] { return std::optional<WorldCamera>(test::AlongX()); };
    c.actor("olaf").WorldX = -50, c.actor("olaf").Scale = 100;
    EXPECT_EQ(c.eval("actordist(\"olaf\")").Number, 32000);
}

TEST(ActorBuiltins, CountsCopiesAndIndexes) {
    CrewHub c;
    c.exec("actorinstance(\"Marina\", \"Marina2\")\n actorinstance(\"marina\", \"OLAF\")\n actorinstance(\"marina\", \"\")");
    EXPECT_EQ(c.eval("countactors()").Number, 3);
    struct Case {
        std::string call, want;
    } cases[] = {{"indextoactor(1)", "\"marina\""}, {"indextoactor(3)", "\"marina2\""}, {"indextoactor(0)", "\"\""},
                 {"indextoactor(1.5)", "\"\""},     {"indextoactor(4)", "\"\""},        {"indextoactor()", "\"\""},
                 {"countcasts()", "1"},             {"indextocast(1)", "\"crew.cst\""}, {"indextocast(2)", "\"\""},
                 {"actorexists(\"MARINA2\")", "1"}};
    for (const Case& k : cases) EXPECT_EQ(test::Shown(c.eval(k.call)), k.want) << k.call;
    c.exec("actordelete(\"marina2\")");
    EXPECT_EQ(c.eval("actorexists(\"marina2\")").Number, 0);
    c.exec("closecastfile(\"crew.cst\")");
    EXPECT_EQ(c.eval("countactors()").Number, 0);
    EXPECT_EQ(c.eval("opencastfile(\"gone.cst\")").Number, 0);
}

TEST(ActorBuiltins, StraightWalks) {
    CrewHub c;
    struct Case {
        std::string target;
        std::vector<double> dest; // empty: not found
        std::string marker, arrival;
    } cases[] = {
        {"10, -20", {10, -20, 0}, "walktoxyz", "custom"},
        {"1,2,3,4", {1, 2, 3}, "walktoxyz", "custom"},
        {"Gate", {1, 2, 3}, "defer", "gate"},
        {"10,20", {7, 8, 9}, "defer", "10,20"}, // a star wins over coordinates
        {"10, 1.5,2", {}, "", ""},
        {"1,,2", {}, "", ""},
        {"12", {}, "", ""},
    };
    for (const Case& k : cases) {
        c.exec("stopwalk(\"marina\")");
        c.actor("marina").StarName = "";
        c.log.lines.clear();
        c.exec("walktostar(\"Marina\", \"" + k.target + "\")");
        EXPECT_EQ(c.dest("marina"), k.dest) << k.target;
        EXPECT_EQ(c.actor("marina").StarName, k.marker) << k.target;
        if (k.dest.empty()) {
            EXPECT_EQ(c.log.lines, (std::vector<std::string>{"walktostar: Marina -> \"" + k.target + "\" not found"}));
            EXPECT_EQ(c.eval("walkdest(\"marina\")").Text, "None");
        } else {
            EXPECT_EQ(c.eval("walkdest(\"marina\")").Text, k.arrival) << k.target;
        }
    }
    c.exec("walktostar(\"ghost\", \"gate\")");
    EXPECT_EQ(c.log.lines.back(), "walktostar: ghost -> \"gate\" not found");
    c.exec("walktoxyz(\"olaf\", 5)");
    EXPECT_EQ(c.dest("olaf"), (std::vector<double>{5, 0, 0}));
    EXPECT_EQ(c.actor("olaf").StarName, "walktoxyz");
}

TEST(ActorBuiltins, WalkTable) {
    CrewHub c;
    c.exec("walktoxyz(\"olaf\", 50)\n walktoxyz(\"marina\", 9)\n pausewalk(\"olaf\")\n turntodeg(\"ghost\", 4)");
    struct Case {
        std::string call, want;
    } cases[] = {{"countwalks()", "2"},          {"indextowalk(1)", "\"olaf\""}, {"indextowalk(3)", "\"\""},
                 {"iswalk(\"OLAF\")", "1"},      {"iswalk()", "0"},              {"walkdest(\"ghost\")", "\"None\""}};
    for (const Case& k : cases) EXPECT_EQ(test::Shown(c.eval(k.call)), k.want) << k.call;
    EXPECT_TRUE(c.s->Scheduler->Walks.Find("olaf")->Paused);
    c.exec("pausewalk(\"olaf\", 0)\n actorpose(\"olaf\", \"walk\")\n stopwalk(\"olaf\")\n stopwalk()");
    EXPECT_FALSE(c.s->Scheduler->IsWalk("olaf"));
    EXPECT_EQ(c.actor("olaf").PoseName, "stand");
    EXPECT_EQ(c.actor("olaf").StarName, "walktoxyz"); // keeps its marker
    c.exec("turntodeg(\"olaf\", 300)");
    ASSERT_TRUE(c.s->Scheduler->Walks.Find("olaf"));
    EXPECT_EQ(c.s->Scheduler->Walks.Find("olaf")->TurnTo, 44);
}

// The route "door" to "gate", stored from the door: three points.
struct PathHub : CrewHub {
    explicit PathHub(const std::string& route, std::vector<vk::StarPath> paths = {}) {
        orvik::test::ContainerWriter w;
        w.add("head");
        const int slot = w.add(route);
        auto [file, err] = vk::ReadFile(vk::Bytes::Copy(w.build()));
        EXPECT_FALSE(err) << err.message();
        auto set = std::make_shared<vk::Set>();
        set->File = std::make_shared<const vk::File>(std::move(file));
        set->StarPaths = paths.empty() ? std::vector<vk::StarPath>{{"DOOR", "Gate", slot}} : paths;
        auto binding = std::make_shared<SetScripts>();
        binding->Set = set;
        binding->Session = s.get();
        binding->Log = log.sink(); // the built-ins log to the bound set
        s->CurrentBinding = binding;
    }
    std::vector<double> path(const std::string& name) {
        std::vector<double> out;
        for (const WalkPoint& p : s->Scheduler->Walks.Find(name)->Path) out.insert(out.end(), {p.X, p.Y, p.Z, p.Cum});
        return out;
    }
};

TEST(ActorBuiltins, PathWalks) {
    // Stored X, Z, Y, FromPrev; walked with the file's height as Z.
    const std::string route = StarPathContainer(4, {{100, 0, 1, 0}, {50, 5, 2, 7}, {1, 2, 3, 9}});
    PathHub p(route);
    p.exec("walkonpath(\"marina\", \"Gate\", \"door\")");
    EXPECT_EQ(p.actor("marina").StarName, "walkonpath");
    // Reversed, each distance moved to the point that follows it.
    EXPECT_EQ(p.path("marina"), (std::vector<double>{1, 2, 3, 0, 50, 5, 2, 9, 100, 0, 1, 16}));
    EXPECT_EQ(p.eval("walkdest(\"marina\")").Text, "door");

    // Resuming near the last point keeps the last two points, the first
    // replaced by where the actor stands.
    ActorInstance& o = p.actor("olaf");
    o.WorldX = 98, o.WorldY = 0, o.WorldZ = 0;
    p.exec("walkonpath(\"olaf\", \"resume\", \"door\")");
    EXPECT_EQ(p.path("olaf"), (std::vector<double>{98, 0, 0, 0, 100, 0, 1, 2}));

    p.log.lines.clear();
    p.exec("walkonpath(\"olaf\", \"gate\", \"Nowhere\")\n walkonpath(\"ghost\", \"gate\", \"door\")");
    EXPECT_EQ(p.log.lines, (std::vector<std::string>{"walkonpath: star \"Nowhere\" not found"}));
}

TEST(ActorBuiltins, PathWalkFallsBackToAStraightWalk) {
    PathHub p(StarPathContainer(4, {{5, 5, 5, 0}}));
    ActorInstance& m = p.actor("marina");
    m.WorldX = 70;
    p.exec("walkonpath(\"marina\", \"gate\", \"door\")");
    EXPECT_EQ(m.StarName, "defer");
    EXPECT_EQ((std::vector<double>{m.WorldX, m.WorldY, m.WorldZ}), (std::vector<double>{1, 2, 3})); // put on "gate"
    EXPECT_EQ(p.dest("marina"), (std::vector<double>{100, 0, 0}));
    p.exec("walkonpath(\"olaf\", \"resume\", \"door\")"); // starts where it stands
    EXPECT_EQ(p.dest("olaf"), (std::vector<double>{100, 0, 0}));
}

TEST(ActorBuiltins, DamagedPathFails) {
    PathHub p(std::string(4, '\0'));
    p.actor("marina").StarName = "before";
    EXPECT_EQ(p.failure("walkonpath(\"marina\", \"gate\", \"door\")"),
              "truncated VelkoFactory data at 8: need 4 bytes, have 4");
    EXPECT_EQ(p.actor("marina").StarName, "before");
    EXPECT_FALSE(p.s->Scheduler->IsWalk("marina"));
}

TEST(ActorBuiltins, ResumeRoute) {
    const std::vector<RoutePoint> route = {{0, 0, 0, 0}, {10, 0, 0, 10}, {10, 10, 0, 10}, {0, 10, 0, 10}};
    struct Case {
        double x, y;
        std::vector<double> firsts; // X of each point of the new route
        std::vector<double> from;
    } cases[] = {
        {9, 1, {9, 10, 0}, {0, 9, 10}},   // nearest the second point
        {1, 11, {1, 0}, {0, 1}},          // nearest the last: two points remain
        {5, 0, {5, 10, 10, 0}, {0, 5, 10, 10}}, // a tie goes to the earlier point
    };
    for (const Case& k : cases) {
        std::vector<double> xs, from;
        for (const RoutePoint& p : resumeRoute(route, k.x, k.y, 0)) xs.push_back(p.X), from.push_back(p.FromPrev);
        EXPECT_EQ(xs, k.firsts) << k.x << "," << k.y;
        EXPECT_EQ(from, k.from) << k.x << "," << k.y;
    }
}

} // namespace
} // namespace engine
