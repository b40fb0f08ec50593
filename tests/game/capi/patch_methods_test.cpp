// The patch installer through the player protocol.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/game/capi/capi_host.h"
#include "tests/game/capi/small_game.h"
#include "tests/support/temp_dir.h"

namespace {

using capi_test::Answer;
using capi_test::Call;

TEST(PatchMethods, StartStatusAndCancelAnswerThroughTheHandle) {
    capi_test::Host host;
    host.files = capi_test::SmallGameFiles();
    const uintptr_t player = host.open();
    ASSERT_NE(player, 0u);
    orvik::test::TempDir dir;
    const std::string idle = R"({"state":"","bytes":0,"total":0,"error":""})";
    EXPECT_EQ(Call(player, "patch_status").text, idle);
    struct Case {
        std::string args;
        std::string error;
    } refused[] = {
        {R"({"archive":"x.zip","target":"cache"})", "patch cache must be an absolute path"},
        {R"({"archive":"x.zip"})", "patch cache must be an absolute path"},
        {R"({"Target":7})", "invalid arguments: \"target\" must be a string, not number"},
    };
    for (const Case& c : refused) {
        const Answer a = Call(player, "patch_start", c.args.c_str());
        EXPECT_EQ(a.kind, VEMRA_KIND_ERROR) << c.args;
        EXPECT_EQ(a.text, c.error) << c.args;
    }
    EXPECT_EQ(Call(player, "patch_status").text, idle) << "a refused start leaves the status alone";
    EXPECT_EQ(Call(player, "patch_cancel").text, "null");

    // Keys match ignoring case; the built-in catalogue lists no files yet.
    const std::string start = R"({"ARCHIVE":")" + (dir / "none.zip").string() + R"(","target":")" +
                              (dir / "cache").string() + "\"}";
    const Answer started = Call(player, "patch_start", start.c_str());
    ASSERT_EQ(started.text, "null");
    std::string status;
    for (int i = 0; i < 400; ++i) {
        status = Call(player, "patch_status").text;
        if (status.find("\"error\":\"\"") == std::string::npos || status.find("ready") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status, R"({"state":"error","bytes":0,"total":0,"error":"invalid patch manifest"})");
    vemra_player_close(player);
}

// The catalogue list: every row, "hidden" only where it is true.
TEST(PatchMethods, AchievementsListTheCatalogue) {
    capi_test::Host host;
    host.files = capi_test::SmallGameFiles();
    const uintptr_t player = host.open();
    const nlohmann::json list = nlohmann::json::parse(Call(player, "achievements").text);
    ASSERT_TRUE(list.is_array() && !list.empty());
    EXPECT_EQ(list[0].dump(), R"({"category":"meta","description":"","id":"first_steps","title":"A Matter of Record","trigger":"count:*>=1"})");
    for (const auto& row : list) EXPECT_EQ(row.contains("hidden"), row["id"] == "history_judged") << row.dump();
    vemra_player_close(player);
}

} // namespace
