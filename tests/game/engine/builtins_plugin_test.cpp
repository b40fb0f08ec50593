// The plug-in built-ins (camera, x-ray), run as script snippets against a
// real hub.
#include <gtest/gtest.h>

#include "game/engine/builtins.h"
#include "tests/game/engine/builtin_runner.h"

namespace engine {
namespace {

using test::Runner;

std::shared_ptr<RGBAFrame> photoShot() {
    auto f = std::make_shared<RGBAFrame>();
    f->Width = f->Height = 1;
    f->RGBA = {9, 9, 9, 255};
    return f;
}

TEST(PluginBuiltins, FeatureNames) {
    Runner r;
    r.exec("plugin(\"foo\")\n pluginfx(\"Bar\\\"s\")\n plugin(\"ScrollFlat\")");
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{
                               "plugin(\"foo\"): unknown plugin",
                               "pluginfx(\"bar\\\"s\"): unknown plugin",
                               "plugin(\"scrollflat\"): the smooth turn is not implemented; expected minMemory to "
                               "route around it",
                           }));
    EXPECT_EQ(r.eval("plugin()").Number, 0);
}

TEST(PluginBuiltins, Camera) {
    Runner r;
    std::vector<std::pair<double, double>> grabs;
    r.s->GrabPhoto = [&](double x, double y) {
        grabs.push_back({x, y});
        return x < 0 ? nullptr : photoShot();
    };
    EXPECT_EQ(r.eval("plugin(\"Camera\")").Number, 0);
    EXPECT_EQ(r.eval("plugin(\"camera\", 1)").Number, 0);
    EXPECT_EQ(r.eval("plugin(\"camera\", 1, 4)").Number, 2); // nothing to show
    EXPECT_FALSE(r.s->PhotoOverlay);
    EXPECT_EQ(r.eval("plugin(\"camera\", 1, 4, makepoint(30, -2))").Number, 0);
    EXPECT_EQ(grabs, (std::vector<std::pair<double, double>>{{30, -2}}));
    EXPECT_EQ(r.eval("plugin(\"camera\", 1, 4, makepoint(1, 1))").Number, 1); // taken already
    EXPECT_EQ(grabs.size(), 1u);
    EXPECT_EQ(r.eval("plugin(\"camera\", 1, 5, makepoint(-1, 1))").Number, 0);
    EXPECT_EQ(r.log.lines.back(), "plugin(\"camera\"): nothing to photograph; the shot is empty");

    r.s->Fade.Level = 1;
    r.s->Fade.Queue.push_back({0, 5});
    r.s->Fade.PendingReveal = true;
    EXPECT_EQ(r.eval("plugin(\"camera\", 1, 4)").Number, 0);
    ASSERT_TRUE(r.s->PhotoOverlay);
    EXPECT_EQ(r.s->PhotoOverlay->X, 160);
    EXPECT_EQ(r.s->PhotoOverlay->Y, 120);
    EXPECT_EQ(r.s->Fade.Level, 0);
    EXPECT_TRUE(r.s->Fade.Queue.empty());
    EXPECT_FALSE(r.s->Fade.PendingReveal);
}

TEST(PluginBuiltins, XRay) {
    Runner r;
    r.exec("plugin(\"xray\", 65536 * 100 + 50)");
    EXPECT_FALSE(r.s->XRay); // nothing armed to aim
    r.exec("plugin(\"xray\", \"\", \"\", \"mask\")\n plugin(\"xray\", \"door\")");
    EXPECT_FALSE(r.s->XRay);
    r.exec("plugin(\"xray\", \"door\", \"\", \"mask\")");
    ASSERT_TRUE(r.s->XRay);
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"plugin(\"xray\"): armed with no hidden flat",
                                                     "plugin(\"xray\"): armed with no mask prop",
                                                     "xray: door through mask over (current flat)"}));
    r.exec("plugin(\"xray\", 65536 * 100 + 50)");
    EXPECT_EQ(r.s->XRay->X, 100);
    EXPECT_EQ(r.s->XRay->Y, 50);
    EXPECT_TRUE(r.s->XRay->Aimed);
    r.exec("plugin(\"xray\")");
    EXPECT_FALSE(r.s->XRay);
}

} // namespace
} // namespace engine
