// The text, number and system built-ins, run as script snippets, with the
// arithmetic checked against Python and Node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <sstream>

#include "game/engine/builtins.h"
#include "game/engine/words.h"
#include "game/script/utf16.h"
#include "tests/game/engine/builtin_runner.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

using test::Runner;

// The output of a command, or the empty text when it fails.
std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    return pclose(p) == 0 ? out : std::string();
}


TEST(HelperBuiltins, FindWordAndPutWord) {
    Runner r;
    r.s->Interp.Globals.Set("emoji", script::Str("a\xF0\x9F\x98\x80"));
    struct Case {
        std::string call, want;
    } cases[] = {
        {"findword(\"a,b,c\", \",\", 2)", "\"b\""},
        {"findword(\"a,b,c\", \",\", 0)", "\"a\""},
        {"findword(\"a,b,c\", \",\")", "\"a\""},
        {"findword(\"a,b,c\", \",\", 4)", "\"\""},
        {"findword(\"a,b,c\", \",\", 1.5)", "\"\""},
        {"findword(\"a,b,c\", \",\", \" 0x3 \")", "\"c\""},
        {"findword(\"a,b,c\", \",\", \"nope\")", "\"a\""}, // NaN counts as 0
        {"findword(\"a,,c\", \",\", 2)", "\"\""},
        {"findword(\"abc\", \"\", 2)", "\"b\""},
        {"findword(\"abc\", \"\", 0)", "\"\""},
        {"findword(\"abc\", \"\", 4)", "\"\""},
        {"findword(\"abc\", \"\", 2.5)", "0"},
        {"putword(\"a,b\", \",\", 5, \"x\")", "\"a,b,,,x\""},
        {"putword(\"a,b\", \",\", 0, \"x\")", "\"x,b\""},
        {"putword(\"a,b\", \",\", 1.5, \"x\")", "\"a,b\""},
        {"putword(\"\", \",\", 3, \"x\")", "\",,x\""},
        {"putword(\"abc\", \"\", 1, \"X\")", "\"Xabc\""},
        {"putword(\"abc\", \"\", 3, \"X\")", "\"abXc\""},
        {"putword(\"abc\", \"\", 4, \"X\")", "\"abcX\""},
        {"putword(\"abc\", \"\", 5, \"X\")", "\"\""},
        {"putword(\"abc\", \"\", 0, \"X\")", "\"\""},
        {"stringlength(emoji)", "3"}, // outside the basic plane: two units
        {"stringlength()", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::Shown(r.eval(c.call)), c.want) << c.call;

    // Half of a surrogate pair comes back in its three-byte form.
    EXPECT_EQ(r.eval("findword(emoji, \"\", 2)").Text, "\xED\xA0\xBD");
}

TEST(HelperBuiltins, PutWordLimits) {
    auto [wide, err] = PutWord("", ",", kMaxWordPosition, "x");
    ASSERT_FALSE(err);
    EXPECT_EQ(wide.size(), 1048577u); // 1048576 separators and the word
    Runner r;
    EXPECT_EQ(r.failure("putword(\"a\", \",\", 1048578, \"x\")"), "putword: output exceeds string limit");
    EXPECT_EQ(PutWord("a", ",", std::numeric_limits<double>::infinity(), "x").err.message(),
              "putword: output exceeds string limit");
    // Few fields, but each joined by a long separator: refused before it is built.
    const std::string sep(100, ';');
    EXPECT_EQ(PutWord("a", sep, 1000000, "x").err.message(), "putword: output exceeds string limit");
    EXPECT_FALSE(PutWord("a", sep, 600000, "x").err);
}

TEST(HelperBuiltins, NumbersAndPoints) {
    Runner r;
    struct Case {
        std::string call;
        double want;
    } cases[] = {
        {"calcmod(-1, 256)", 255},
        {"calcmod(5, 0)", 0},
        {"calcmod(7, -3)", -2},
        {"calcvectx(0, 100)", 100},
        {"calcvecty(64, 100)", 100},
        {"calcvectx(128, 100)", -100},
        {"calcvectx(256 + 128, 65536 + 100)", -100}, // both wrap
        {"calcdist(0, makepoint(3, 4))", 5},
        {"calcdist(makepoint(-32768, -32768), makepoint(32767, 32767))", 92680},
        {"calcdeg(0, makepoint(0, 10))", 64},
        {"heapsize()", 67108864},
        {"lowmemory()", 0},
        {"freemem()", 3145728},
        {"sysmem()", 8388608},
    };
    for (const Case& c : cases) EXPECT_EQ(r.eval(c.call).Number, c.want) << c.call;
    EXPECT_EQ(r.eval("numtostring(\"12abc\")").Text, "12");
    EXPECT_EQ(r.eval("machinetype()").Text, "win");
    EXPECT_TRUE(std::isnan(r.eval("calcmod(5, sqrt(-1))").Number));
}

// calcmod against Python's math.fmod, calcvectx and calcvecty against its
// cos and sin in 14-bit fixed point, numtostring against Node's String.
TEST(HelperBuiltins, ArithmeticAgreesWithPythonAndNode) {
    const std::vector<std::pair<double, double>> pairs = {
        {-1, 256}, {7, -3}, {1e10, 7}, {-1e-3, 2.5}, {300, 256}, {-513, 256}, {5.5, -2}, {123456789, 1000},
    };
    std::ostringstream py;
    py << std::setprecision(17) << "import math\nfor a, m in [";
    for (auto [a, m] : pairs) py << "(" << a << "," << m << "),";
    py << "]:\n r = math.fmod(a, m)\n print(repr(math.fmod(r + m, m)))\n"
       << "for h in range(0, 512, 37):\n for l in (100, -32768, 70000):\n"
       << "  L = ((l & 0xFFFF) ^ 0x8000) - 0x8000\n"
       << "  t = (h & 255) * 2 * math.pi / 256\n"
       << "  for f in (math.cos, math.sin):\n"
       << "   c = math.floor(f(t) * 16384 + 0.5)\n"
       << "   v = int(L * c / 16384)\n"
       << "   print(((v & 0xFFFF) ^ 0x8000) - 0x8000)\n";
    orvik::test::TempDir dir;
    const std::string want = commandOutput("python3 " + dir.write("calc.py", py.str()).string());
    ASSERT_FALSE(want.empty());
    Runner r;
    std::string got;
    for (auto [a, m] : pairs) {
        r.s->Interp.Globals.Set("a", script::Num(a));
        r.s->Interp.Globals.Set("m", script::Num(m));
        got += r.eval("calcmod(a, m)").String() + "\n";
    }
    for (int h = 0; h < 512; h += 37) {
        for (int l : {100, -32768, 70000}) {
            for (const char* f : {"calcvectx", "calcvecty"}) {
                got += r.eval(std::string(f) + "(" + std::to_string(h) + ", " + std::to_string(l) + ")").String() + "\n";
            }
        }
    }
    // Python writes whole floats with ".0" and reals in shortest digits.
    std::string normal;
    std::istringstream lines(want);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 2 && line.ends_with(".0")) line.resize(line.size() - 2);
        normal += line + "\n";
    }
    EXPECT_EQ(got, normal);

    const std::vector<std::string> numbers = {"0.1", "1e21", "123456789012", "0.000001", "0.0000001", "-0", "2.5e-7"};
    std::string js = "for (const x of [";
    for (const auto& n : numbers) js += n + ",";
    js += "]) console.log(String(x));\n";
    const std::string node = commandOutput("node " + dir.write("num.js", js).string());
    ASSERT_FALSE(node.empty());
    std::string mine;
    for (const auto& n : numbers) {
        r.s->Interp.Globals.Set("x", script::Num(std::strtod(n.c_str(), nullptr)));
        mine += r.eval("numtostring(x)").Text + "\n";
    }
    EXPECT_EQ(mine, node);
}

TEST(HelperBuiltins, VariablesByName) {
    Runner r;
    // A value for a name that is neither local nor global makes a global.
    r.exec("variable(\"Score\", 5)");
    EXPECT_EQ(r.s->Interp.Globals.Get("score").Number, 5);
    EXPECT_EQ(r.eval("variable(\"nowhere\")").Number, 0);
    // A local is read and written in place; no local is ever made.
    script::Result res = r.exec("local n\n n = 1\n variable(\"n\", 9)\n variable(\"fresh\", 2)\n return n + variable(\"n\")");
    EXPECT_EQ(res.value.Number, 18);
    EXPECT_EQ(r.s->Interp.Globals.Get("fresh").Number, 2);
    EXPECT_FALSE(r.s->Interp.Globals.Has("n"));
}

TEST(HelperBuiltins, ParameterTablesKeyByNumber) {
    Runner r;
    r.exec("stageparam(0, \"zero\")\n setparam(1, 10)\n stageparam(sqrt(-1), \"nan\")");
    struct Case {
        std::string call, want;
    } cases[] = {
        {"stageparam(-0)", "\"zero\""},    // -0 and 0 are one key
        {"stageparam(0 - 0)", "\"zero\""},
        {"stageparam(sqrt(-1))", "0"},     // a NaN key is never found
        {"setparam(0)", "0"},              // the tables are separate
        {"setparam(\"1\")", "10"},
        {"stageparam(1)", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(test::Shown(r.eval(c.call)), c.want) << c.call;
}

TEST(HelperBuiltins, ListenerAndClock) {
    Runner r;
    EXPECT_EQ(r.eval("currentdeg()").Number, -1);
    EXPECT_EQ(r.eval("cameraxyz(1)").Number, 0);
    r.s->Listener = [] { return std::optional<Listener>(Listener{3, -4, 300}); };
    struct Case {
        std::string call;
        double want;
    } cases[] = {{"cameraxyz()", 3},           {"playerxyz(2)", -4}, {"cameraxyz(3)", 0},
                 {"cameraxyz(4)", 3 * 65536 + 65532}, {"currentdeg()", 44}};
    for (const Case& c : cases) EXPECT_EQ(r.eval(c.call).Number, c.want) << c.call;
    r.s->Exec.AdvanceClock(1000);
    r.s->Clock.FrameCounter = 17;
    EXPECT_EQ(r.eval("tick()").Number, 60);
    EXPECT_EQ(r.eval("frame()").Number, 17);
}

TEST(HelperBuiltins, StoredFlagsAndDisc) {
    Runner r;
    EXPECT_EQ(r.eval("menuvisible()").Number, 0);
    EXPECT_EQ(r.eval("menuvisible(\"0\")").Number, 1); // a text that is not empty is true
    EXPECT_EQ(r.eval("keyaborts()").Number, 0);
    EXPECT_EQ(r.eval("menuvisible(0)").Number, 0);
    EXPECT_EQ(r.eval("currentcd()").Text, "");
    EXPECT_EQ(r.eval("currentcd(2)").Text, "2");
    EXPECT_EQ(r.s->MountedCD, "2");
}

// The disc pattern against Python's re: the game word in any letter case
// (with the case folding of Python's re), the disc digit and a colon.
TEST(HelperBuiltins, PathSlotsAndDiscSwitch) {
    const std::vector<std::string> texts = {"BrimSal2:\\movies", "brimsal1:", "brimsal3:", "xbrimsal1:",
                                            "brim\xC5\xBF" "al2:",    "br\xC4\xB1msal1:", "brimsal2",
                                            "BRIMSAL1:x"};
    std::string py = "import re, sys\np = re.compile('(?i)^brimsal([12]):')\nfor t in sys.argv[1:]:\n"
                     " m = p.match(t)\n print(m.group(1) if m else 0)\n";
    orvik::test::TempDir dir;
    std::string cmd = "python3 " + dir.write("disc.py", py).string();
    for (const auto& t : texts) cmd += " '" + t + "'";
    const std::string want = commandOutput(cmd);
    ASSERT_FALSE(want.empty());

    Runner r;
    std::vector<int64_t> discs;
    r.s->OnDiscChange = [&](int64_t d) { discs.push_back(d); };
    std::string got;
    for (const auto& t : texts) {
        discs.clear();
        script::Value text = script::Str(t);
        r.s->Interp.Globals.Set("t", text);
        EXPECT_EQ(r.eval("path(2, t)").Number, 0);
        EXPECT_EQ(r.eval("path(2)").Text, t);
        got += (discs.empty() ? "0" : std::to_string(discs[0])) + "\n";
    }
    EXPECT_EQ(got, want);

    r.s->Interp.Globals.Set("t", script::Str("brimsal1:"));
    discs.clear();
    r.exec("path(9, t)\n path(0, t)");
    EXPECT_TRUE(discs.empty());
    EXPECT_EQ(r.eval("path(0)").Text, "");
    // A slot with a fraction stores nothing but still switches the disc.
    r.exec("path(3.5, t)");
    EXPECT_EQ(discs, (std::vector<int64_t>{1}));
    EXPECT_EQ(r.eval("path(3)").Text, "");
    EXPECT_EQ(r.eval("path(2.5)").Text, "");
}

TEST(HelperBuiltins, DialogsPassTheirHooks) {
    Runner r;
    r.exec("notedialog(\"Hi \x8E\")\n quit()"); // byte 0x8E is é in the game's text
    EXPECT_EQ(r.log.lines, (std::vector<std::string>{"note: Hi \xC3\xA9", "quit()"}));
    EXPECT_EQ(r.eval("questiondialog(\"sure?\")").Number, 0);
    r.s->OnQuestionDialog = [](const std::string&) { return vk::Result<bool>{true, vk::Error::New("gone")}; };
    EXPECT_EQ(r.failure("questiondialog(\"x\")"), "gone");
    std::string prompt;
    r.s->OnTextDialog = [&](const std::string& p, const std::string&) {
        prompt = p;
        return vk::Result<std::string>{"caf\xC3\xA9 \xC2\xA4 \xE2\x82\xAC" + std::string(300, 'z'), {}};
    };
    const std::string answer = r.eval("textdialog(\"\x8E?\", \"x\")").Text;
    EXPECT_EQ(prompt, "\xC3\xA9?");
    // é is Mac OS Roman 0x8E and the currency sign 0xDB; the euro sign has no byte.
    EXPECT_EQ(answer.substr(0, 10), "caf\xC2\x8E \xC3\x9B ?");
    EXPECT_EQ(script::UTF16Length(answer), 255u);
    r.s->OnQuit = [] { return vk::Error::New("no quitting"); };
    EXPECT_EQ(r.failure("quit()"), "no quitting");
}

} // namespace
} // namespace engine
