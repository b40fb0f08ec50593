// A person's session with the console debugger in a terminal, recorded
// once under tmux and replayed here: the toy game stops at a breakpoint and
// the session's commands are typed at the prompt. The recorded screen,
// between the game's marker lines, is tests/data/core/script_debugger_session.txt.
//
// To record it again, run the session program in a terminal:
//   build/test/core/test_core --gtest_also_run_disabled_tests \
//       --gtest_filter=ScriptDebuggerSession.DISABLED_Interactive

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/core/script_debugger_console.h"
#include "tests/support/source_paths.h"

namespace {

std::string read_session_fixture() {
    std::ifstream file(orvik::test::test_data_dir() + "/core/script_debugger_session.txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ScriptDebuggerSession, RecordedTerminalSessionReplays) {
    orvik::test::ensure_variant_setup();
    const std::string recorded = read_session_fixture();
    ASSERT_FALSE(recorded.empty());
    const std::vector<std::string>& commands = orvik::test::toy_session_commands();
    const std::string out = orvik::test::console_output(commands, orvik::test::run_toy_session);
    EXPECT_EQ(orvik::test::console_screen(out, commands), recorded);
}

// The session program: the toy game under the console debugger, reading
// commands from the real standard input.
TEST(ScriptDebuggerSession, DISABLED_Interactive) {
    class ConsoleOS : public orvik::test::TestOS {
    public:
        String get_stdin_string(bool p_block) override { return OS_Unix::get_stdin_string(p_block); }
    };
    orvik::test::ensure_variant_setup();
    ConsoleOS os;
    os.initialize_core();
    orvik::test::run_toy_session();
}

} // namespace
