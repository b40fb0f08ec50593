// The puppet built-ins, run as script snippets against a real hub with a
// real conversation file.
#include <gtest/gtest.h>

#include "game/engine/builtins.h"
#include "game/engine/puppet.h"
#include "tests/game/engine/builtin_runner.h"
#include "tests/game/engine/puppet_fixture.h"

namespace engine {
namespace {

using test::Runner;

struct TalkHub : Runner {
    TalkHub() { files["marina.pup"] = test::MarinaPuppet(); }
};

TEST(PuppetBuiltins, NoConversation) {
    TalkHub t;
    struct Case {
        std::string call, want;
    } cases[] = {
        {"currentpuppet()", "\"none\""}, {"countpuppets()", "0"},     {"indextopuppet(1)", "\"\""},
        {"puppetvisible()", "0"},        {"puppetvisible(1)", "0"},   {"countbevels()", "0"},
        {"puppetsubtitle(1, 2)", "0"},   {"puppetgrab()", "0"},       {"openpuppetfile(\"gone.pup\")", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::Shown(t.eval(c.call)), c.want) << c.call;
    EXPECT_EQ(t.log.lines.back(), "openpuppetfile: \"gone.pup\" not available");
    Runner::TaskRun run = t.task("return puppetevent()");
    EXPECT_EQ(run.pumps, 1);
    EXPECT_EQ(run.result.value.Number, -1);
}

TEST(PuppetBuiltins, Conversation) {
    TalkHub t;
    EXPECT_EQ(t.eval("openpuppetfile(\"Marina.PUP\")").Number, 1);
    struct Case {
        std::string call, want;
    } cases[] = {
        {"currentpuppet()", "\"Marina\""}, // the puppet's own name
        {"countpuppets()", "2"},
        {"indextopuppet(1)", "\"talk\""},
        {"indextopuppet(0)", "\"\""},
        {"indextopuppet(3)", "\"\""},
        {"puppetvisible(\"\")", "0"},
        {"puppetvisible()", "0"},
        {"puppetvisible(\"0\")", "0"}, // a text that is not empty is true
        {"puppetvisible()", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::Shown(t.eval(c.call)), c.want) << c.call;

    t.exec("puppetbevel(\"Yes \x8E\", 3)\n puppetbevel(\"No\", 4)");
    EXPECT_EQ(t.eval("countbevels()").Number, 2);
    EXPECT_EQ(t.s->PuppetCtrl->Puppet->Bevels[0].Text, "Yes \xC3\xA9");
    t.exec("puppetscramble()\n puppetclear()");
    EXPECT_EQ(t.eval("countbevels()").Number, 0);
    EXPECT_FALSE(t.s->PuppetCtrl->Puppet->Chosen);

    // A conversation on screen makes every actor unheard.
    t.s->Listener = [] { return std::optional<Listener>(Listener{}); };
    EXPECT_EQ(t.eval("actordist(\"nobody\")").Number, 32000);

    t.exec("closepuppetfile()");
    EXPECT_EQ(t.eval("currentpuppet()").Text, "none");
}

TEST(PuppetBuiltins, Parameters) {
    TalkHub t;
    struct Case {
        std::string call, want;
    } cases[] = {
        {"puppetparam(42)", "0"},  {"puppetparam(2.9)", "128"},         {"puppetparam(0 - 1)", "0"},
        {"puppetparam(5, \"12abc\")", "0"}, {"puppetparam(5)", "12"},  {"puppetparam(sqrt(-1))", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::Shown(t.eval(c.call)), c.want) << c.call;
    t.s->PuppetParams.erase(7);
    EXPECT_EQ(t.eval("puppetparam(7)").Number, 1); // the subtitle switch is on unless stored
}

TEST(PuppetBuiltins, SpeakingNeedsATask) {
    TalkHub t;
    std::vector<std::string> spoken;
    t.s->OnSpeak = [&](const std::string& line) { spoken.push_back(line); };
    t.exec("openpuppetfile(\"marina.pup\")");
    EXPECT_EQ(t.failure("puppetspeak(\"Bye\")"), "waiting builtin called outside a game task");
    EXPECT_EQ(t.failure("puppetevent()"), "waiting builtin called outside a game task");
    EXPECT_TRUE(spoken.empty());
    Runner::TaskRun run = t.task("puppetspeak(\"NOPE\")");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(spoken, (std::vector<std::string>{"nope"}));
    EXPECT_EQ(t.log.lines.back(), "puppetspeak: no line \"NOPE\" in marina.pup");
}

} // namespace
} // namespace engine
