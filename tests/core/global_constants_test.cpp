#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "core/global_constants.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_names_setup.h"
#include "tests/support/source_paths.h"

namespace {

struct GlobalConstantsTest : ::testing::Test {
    void SetUp() override {
        orvik::test::ensure_string_names();
        ASSERT_EQ(GlobalConstants::get_global_constant_count(), 0);
        register_global_constants();
    }
    void TearDown() override { unregister_global_constants(); }
};

int index_of(const std::string& p_name) {
    for (int i = 0; i < GlobalConstants::get_global_constant_count(); i++)
        if (p_name == GlobalConstants::get_global_constant_name(i)) return i;
    return -1;
}

} // namespace

// The order is part of saved files: every row is pinned by index.
TEST_F(GlobalConstantsTest, WholeTableMatchesTheGoldenList) {
    std::ifstream golden(orvik::test::test_data_dir() + "/core/global_constants.txt");
    ASSERT_TRUE(golden.is_open());
    int rows = 0;
    std::string line;
    while (std::getline(golden, line)) {
        std::istringstream fields(line);
        int index = -1, value = 0;
        std::string name;
        fields >> index >> name >> value;
        ASSERT_EQ(index, rows) << line;
        ASSERT_LT(index, GlobalConstants::get_global_constant_count()) << line;
        EXPECT_STREQ(GlobalConstants::get_global_constant_name(index), name.c_str()) << line;
        EXPECT_EQ(GlobalConstants::get_global_constant_value(index), value) << line;
        rows++;
    }
    EXPECT_EQ(rows, 551);
    EXPECT_EQ(GlobalConstants::get_global_constant_count(), 551);
}

TEST_F(GlobalConstantsTest, WorkedValuesAndUniqueNames) {
    struct Row {
        int index;
        const char* name;
        int value;
    };
    const Row rows[] = {
        {0, "MARGIN_LEFT", 0},
        {8, "VERTICAL", 1},
        {9, "HORIZONTAL", 0},
        {16, "SPKEY", 16777216},
        {60, "KEY_KP_MULTIPLY", 16777345},
        {75, "KEY_SUPER_L", 16777260},
        {104, "KEY_OPENURL", 16777301},
        {123, "KEY_UNKNOWN", 33554431},
        {258, "KEY_YDIAERESIS", 255},
        {259, "KEY_CODE_MASK", 33554431},
        {260, "KEY_MODIFIER_MASK", -16777216},
        {264, "KEY_MASK_CTRL", 268435456},
        {265, "KEY_MASK_CMD", 268435456},
        {282, "JOY_INVALID_OPTION", -1},
        {306, "JOY_BUTTON_MAX", 128},
        {383, "MIDI_MESSAGE_SYSTEM_RESET", 255},
        {384, "OK", 0},
        {432, "ERR_PRINTER_ON_FIRE", 48},
        {437, "PROPERTY_HINT_ENUM_SUGGESTION", 39},
        {440, "PROPERTY_HINT_KEY_ACCEL", 7},
        {472, "PROPERTY_HINT_MAX", 40},
        {486, "PROPERTY_USAGE_DEFAULT_INTL", 71},
        {517, "TYPE_RAW_ARRAY", 20},
        {524, "TYPE_MAX", 27},
        {550, "OP_MAX", 25},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(GlobalConstants::get_global_constant_name(r.index), r.name) << r.index;
        EXPECT_EQ(GlobalConstants::get_global_constant_value(r.index), r.value) << r.name;
    }

    std::set<std::string> names;
    for (int i = 0; i < GlobalConstants::get_global_constant_count(); i++) {
        EXPECT_TRUE(names.insert(GlobalConstants::get_global_constant_name(i)).second) << i;
        EXPECT_EQ(GlobalConstants::get_global_constant_enum(i), StringName()) << i;
        EXPECT_FALSE(GlobalConstants::get_ignore_value_in_docs(i)) << i;
    }
    // No constant for the lower-case letters.
    EXPECT_EQ(index_of("KEY_A"), 157);
    EXPECT_EQ(index_of("KEY_a"), -1);
}

TEST_F(GlobalConstantsTest, IndexOutsideTableIsReportedNotFatal) {
    for (int index : {-1, 551, 1 << 30}) {
        orvik::test::ReportCatcher catcher;
        EXPECT_EQ(GlobalConstants::get_global_constant_name(index), nullptr);
        EXPECT_EQ(GlobalConstants::get_global_constant_value(index), 0);
        ASSERT_EQ(catcher.count(), 2u);
        const std::string expected =
            "Index p_index = " + std::to_string(index) + " is out of bounds (size() = 551).";
        EXPECT_EQ(catcher.last().error, expected);
    }
}

TEST_F(GlobalConstantsTest, UnregisterEmptiesAndRegisterAppends) {
    unregister_global_constants();
    EXPECT_EQ(GlobalConstants::get_global_constant_count(), 0);
    unregister_global_constants(); // already empty: nothing happens
    EXPECT_EQ(GlobalConstants::get_global_constant_count(), 0);
    {
        orvik::test::ReportCatcher catcher;
        EXPECT_EQ(GlobalConstants::get_global_constant_name(0), nullptr);
        EXPECT_EQ(catcher.count(), 1u);
    }
    register_global_constants();
    EXPECT_EQ(GlobalConstants::get_global_constant_count(), 551);
}

// The committed source is what the generator writes today.
TEST(GlobalConstantsSource, GeneratedFileIsCurrent) {
    const std::string command = "python3 " + orvik::test::source_dir() + "/scripts/gen_global_constants.py --check";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
