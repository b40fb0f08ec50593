#include "game/engine/boot.h"

#include <gtest/gtest.h>

#include "tests/support/container_writer.h"
#include "tests/support/script_assembler.h"

namespace engine {
namespace {

using orvik::test::AssembleScript;
using orvik::test::ContainerWriter;
using Names = std::vector<std::string>;

// A boot file: container 0 holds a script that must never be read, then one
// container per source (an empty source makes a gap).
vk::Bytes BootFile(const std::vector<std::string>& sources) {
    ContainerWriter w;
    w.add(AssembleScript("code boot()\n opencastfile(\"never.cst\")\nendcode"));
    for (const std::string& src : sources) {
        if (src.empty()) {
            w.gap();
        } else {
            w.add(AssembleScript(src));
        }
    }
    return vk::Bytes::Copy(w.build());
}

TEST(BootPlan, SetFileNamesGetTheDefaultExtensionOnlyWithoutOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"house", "house.set"}, {"House.SET", "House.SET"}, {"a.b2", "a.b2"},
        {"x.", "x..set"},       {"x.s-t", "x.s-t.set"},     {"", ".set"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(setFileName(in), out) << in;
}

TEST(BootPlan, ResourcesFollowHandlerCallsDepthFirstEachOnce) {
    BootPlan plan = ReadBootPlan(BootFile({
        "code boot()\n"
        "  opentrackfile(\"Music.TRK\")\n"
        "  loadmore()\n"
        "  if helper() = 1\n    opensetfile(\"Lobby\")\n  endif\n"
        "  opencastfile(\"PEOPLE.cst\")\n"
        "  advanceday()\n"
        "  sendtoactor(\"x\")\n"
        "  opencastfile(name)\n"
        "endcode\n"
        "code loadmore()\n  opencastfile(\"people.CST\")\n  loadmore()\nendcode",
        "",
        "code helper()\n  openshopfile(\"inven.shp\")\n  loadmore()\nendcode\n"
        "code $sendtoactor()\n  openstagefile(\"never.stg\")\nendcode\n"
        "code advanceday()\n  playmovie(\"day.mov\")\n  changeset(\"Street.SET\")\nendcode\n"
        "code advancetour()\n  opensetfile(\"tour\")\nendcode\n"
        "code setpath()\n  currentcd(\"Disc1\")\n  currentcd(\"DISC1\")\n  currentcd(\"disc2\")\nendcode",
    }));
    EXPECT_EQ(plan.Resources, (Names{"music.trk", "people.cst", "inven.shp", "lobby.set"}));
    EXPECT_EQ(plan.Casts, (Names{"people.cst"}));
    EXPECT_EQ(plan.LandingSet, "street.set");
    EXPECT_EQ(plan.Volumes, (Names{"disc1", "disc2"}));
}

TEST(BootPlan, LandingFallsToAdvanceTourAndNeedsALiteral) {
    BootPlan plan = ReadBootPlan(BootFile({
        "code advanceday()\n  initall(where)\nendcode\n"
        "code advancetour()\n  gotospecial(\"Tour\")\n  opensetfile(\"later\")\nendcode",
    }));
    EXPECT_TRUE(plan.Resources.empty());
    EXPECT_EQ(plan.LandingSet, "tour.set");
}

TEST(BootPlan, UnusableInputGivesTheEmptyPlan) {
    for (const vk::Bytes& bytes : {vk::Bytes(), vk::Bytes::Copy("not a container file"), BootFile({})}) {
        BootPlan plan = ReadBootPlan(bytes);
        EXPECT_TRUE(plan.Resources.empty() && plan.Casts.empty() && plan.Volumes.empty());
        EXPECT_FALSE(plan.LandingSet);
    }
}

TEST(BootPlan, AVeryLongCallChainEndsWithoutExhaustingTheStack) {
    std::string src = "code boot()\n  h0()\nendcode\n";
    for (int i = 0; i < 5000; ++i) {
        src += "code h" + std::to_string(i) + "()\n  h" + std::to_string(i + 1) + "()\nendcode\n";
    }
    src += "code h5000()\n  opentrackfile(\"deep.trk\")\nendcode\n";
    BootPlan plan = ReadBootPlan(BootFile({src}));
    EXPECT_TRUE(plan.Resources.empty());
}

} // namespace
} // namespace engine
