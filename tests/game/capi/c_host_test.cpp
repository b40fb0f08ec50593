// The header serves a host written in C: the C11 driver boots the small
// game through its C callback and reads the state report back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/game/capi/c_host.h"
#include "tests/game/capi/small_game.h"

namespace {

TEST(CHost, DrivesAPlayerThroughTheEntryPointsAlone) {
    const std::map<std::string, std::string> files = capi_test::SmallGameFiles();
    std::vector<CHostFile> table;
    for (const auto& [path, bytes] : files)
        table.push_back({path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size())});
    CHost host{};
    host.files = table.data();
    host.fileCount = static_cast<int>(table.size());
    char state[4096];
    ASSERT_EQ(c_host_run(&host, capi_test::SmallGameBoot(), 3, state, sizeof state), 0);
    const nlohmann::json st = nlohmann::json::parse(state);
    EXPECT_EQ(st["set"], "harbour");
    EXPECT_EQ(st["ready"], true);
    EXPECT_GE(host.reads, 2) << "the boot file and the set came through the C callback";
    EXPECT_EQ(host.others, 0) << "no request outside read, write and measure";
}

} // namespace
