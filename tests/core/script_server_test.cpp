#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project_settings.h"
#include "core/script_language.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/core/os/test_os.h"
#include "tests/support/temp_dir.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::ToyLanguage;
using orvik::test::u8;

// Every test leaves the server as it found it: no languages, no classes.
class ScriptServerTest : public orvik::test::VariantTestBase {
protected:
    void TearDown() override {
        while (ScriptServer::get_language_count() > 0) {
            ScriptServer::unregister_language(ScriptServer::get_language(0));
        }
        ScriptServer::global_classes_clear();
    }
};

std::vector<std::string> global_class_names() {
    List<StringName> list;
    ScriptServer::get_global_class_list(&list);
    std::vector<std::string> names;
    for (const List<StringName>::Element* E = list.front(); E; E = E->next()) names.push_back(u8(String(E->get())));
    return names;
}

Dictionary script_class_entry(const char* p_class, const char* p_base) {
    Dictionary d;
    d["class"] = p_class;
    d["language"] = "ToyScript";
    d["path"] = String("res://") + p_class + ".toy";
    d["base"] = p_base;
    return d;
}

TEST_F(ScriptServerTest, LanguagesFillAtMostSixteenSlotsAndTheLastMovesIntoAGap) {
    ToyLanguage langs[17];
    for (int i = 0; i < 16; i++) ScriptServer::register_language(&langs[i]);
    {
        ReportCatcher catcher;
        ScriptServer::register_language(&langs[16]);
        ASSERT_EQ(catcher.count(), 1u);
        EXPECT_EQ(catcher.last().error, "Condition \"_language_count >= MAX_LANGUAGES\" is true.");
    }
    EXPECT_EQ(ScriptServer::_language_count, 16);
    for (int i = 15; i >= 3; i--) ScriptServer::unregister_language(&langs[i]);

    // A, B, C at 0, 1, 2: removing A puts C at 0 and leaves B at 1.
    ScriptServer::unregister_language(&langs[0]);
    EXPECT_EQ(ScriptServer::get_language_count(), 2);
    EXPECT_EQ(ScriptServer::get_language(0), &langs[2]);
    EXPECT_EQ(ScriptServer::get_language(1), &langs[1]);
    ReportCatcher catcher;
    ScriptServer::unregister_language(&langs[0]); // not registered: silent
    EXPECT_EQ(catcher.count(), 0u);
    for (int index : {-1, 2}) {
        EXPECT_EQ(ScriptServer::get_language(index), nullptr);
    }
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.last().error, "Index p_idx = 2 is out of bounds (_language_count = 2).");
}

TEST_F(ScriptServerTest, InitLoadsWellFormedClassesThenInitialisesEveryLanguage) {
    ProjectSettings settings;
    Array table;
    table.push_back(script_class_entry("Hero", "Node"));
    Dictionary no_base = script_class_entry("Broken", "Node");
    no_base.erase("base");
    table.push_back(no_base);
    table.push_back(42); // not a dictionary
    table.push_back(script_class_entry("Archer", "Hero"));
    settings.set("_global_script_classes", table);
    ScriptServer::add_global_class("Stale", "Node", "ToyScript", "res://stale.toy");

    ToyLanguage first, second;
    ScriptServer::register_language(&first);
    ScriptServer::register_language(&second);
    ScriptServer::init_languages();
    EXPECT_EQ(global_class_names(), (std::vector<std::string>{"Archer", "Hero"}));
    EXPECT_EQ(u8(ScriptServer::get_global_class_path("Archer")), "res://Archer.toy");
    EXPECT_EQ(u8(String(ScriptServer::get_global_class_language("Hero"))), "ToyScript");
    EXPECT_EQ(u8(String(ScriptServer::get_global_class_native_base("Archer"))), "Node");
    EXPECT_EQ(first.inits + second.inits, 2);

    ScriptServer::thread_enter();
    ScriptServer::thread_exit();
    EXPECT_EQ(first.thread_enters + second.thread_exits, 2);
}

TEST_F(ScriptServerTest, CyclesAreRefusedAndANativeBaseWalkEndsOnOne) {
    ReportCatcher catcher;
    ScriptServer::add_global_class("A", "A", "ToyScript", "res://a.toy");
    EXPECT_FALSE(ScriptServer::is_global_class("A"));
    EXPECT_EQ(catcher.last().message, "Cyclic inheritance in script class.");
    ScriptServer::add_global_class("A", "B", "ToyScript", "res://a.toy");
    ScriptServer::add_global_class("B", "A", "ToyScript", "res://b.toy"); // the chain from A ends at B
    EXPECT_FALSE(ScriptServer::is_global_class("B"));
    EXPECT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.last().error,
              "Condition \"p_class == p_base || (global_classes.has(p_base) && "
              "get_global_class_native_base(p_base) == p_class)\" is true.");
    catcher.clear();

    // Re-registering C closes a cycle the check cannot see; the walk still ends.
    ScriptServer::global_classes_clear();
    ScriptServer::add_global_class("C", "D", "ToyScript", "res://c.toy");
    ScriptServer::add_global_class("A", "B", "ToyScript", "res://a.toy");
    ScriptServer::add_global_class("B", "C", "ToyScript", "res://b.toy");
    ScriptServer::add_global_class("C", "A", "ToyScript", "res://c.toy");
    EXPECT_EQ(ScriptServer::get_global_class_native_base("A"), StringName());
    EXPECT_EQ(catcher.last().message, "Cyclic inheritance in script class.");
}

TEST_F(ScriptServerTest, UnknownClassesAreReportedAndListsAppendSorted) {
    ScriptServer::add_global_class("beta", "Node", "ToyScript", "res://b.toy");
    ScriptServer::add_global_class("Alpha", "Node", "ToyScript", "res://a.toy");
    ScriptServer::add_global_class("Al", "Alpha", "ToyScript", "res://al.toy");
    List<StringName> list;
    list.push_back("kept");
    ScriptServer::get_global_class_list(&list);
    std::vector<std::string> names;
    for (const List<StringName>::Element* E = list.front(); E; E = E->next()) names.push_back(u8(String(E->get())));
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "Al", "Alpha", "beta"}));

    ReportCatcher catcher;
    EXPECT_EQ(ScriptServer::get_global_class_language("Nope"), StringName());
    EXPECT_TRUE(ScriptServer::get_global_class_path("Nope").empty());
    EXPECT_EQ(ScriptServer::get_global_class_base("Nope"), StringName());
    EXPECT_EQ(ScriptServer::get_global_class_native_base("Nope"), StringName());
    ASSERT_EQ(catcher.count(), 4u);
    for (const auto& report : catcher.reports()) {
        EXPECT_EQ(report.error, "Condition \"!global_classes.has(p_class)\" is true. Returned: StringName()")
            << report.function;
        break; // the texts differ only in the returned value
    }
    ScriptServer::remove_global_class("Nope"); // silent
    EXPECT_EQ(catcher.count(), 4u);
}

TEST_F(ScriptServerTest, SaveWritesOnlyRealChanges) {
    ProjectSettings settings;
    ScriptServer::save_global_classes(); // empty table, no setting: nothing
    EXPECT_FALSE(settings.has_setting("_global_script_classes"));

    ScriptServer::add_global_class("Hero", "Node", "ToyScript", "res://hero.toy");
    ScriptServer::save_global_classes();
    Array saved = settings.get("_global_script_classes");
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(Array(Dictionary(saved[0]).keys()).size(), 4);
    EXPECT_EQ(u8(String(Dictionary(saved[0])["base"])), "Node");

    // Unchanged: the stored array stays the very same one.
    ScriptServer::save_global_classes();
    EXPECT_TRUE(Array(settings.get("_global_script_classes")) == saved);

    // Paths whose text hashes collide ("aB" and "b!" hash alike) still
    // count as a change: the tables are compared by value.
    ScriptServer::add_global_class("Hero", "Node", "ToyScript", "res://aB.toy");
    ScriptServer::save_global_classes();
    const Array before = settings.get("_global_script_classes");
    ScriptServer::add_global_class("Hero", "Node", "ToyScript", "res://b!.toy");
    Dictionary entry = script_class_entry("Hero", "Node");
    entry["path"] = "res://b!.toy";
    Array after;
    after.push_back(entry);
    ASSERT_EQ(before.hash(), after.hash());
    ScriptServer::save_global_classes();
    Array moved = settings.get("_global_script_classes");
    EXPECT_EQ(u8(String(Dictionary(moved[0])["path"])), "res://b!.toy");

    ScriptServer::remove_global_class("Hero");
    ScriptServer::save_global_classes(); // empty table over a non-empty setting: removed
    EXPECT_FALSE(settings.has_setting("_global_script_classes"));
}

TEST_F(ScriptServerTest, SaveWritesTheProjectFileOnlyInsideAProject) {
    orvik::test::test_os();
    ProjectSettings settings;
    ScriptServer::add_global_class("Hero", "Node", "ToyScript", "res://hero.toy");
    // No project folder: the setting changes, no file appears anywhere.
    ScriptServer::save_global_classes();
    EXPECT_TRUE(settings.has_setting("_global_script_classes"));
    EXPECT_FALSE(std::filesystem::exists("project.orvik"));

    orvik::test::TempDir project;
    settings.set_resource_path(String::utf8(project.path().c_str()));
    ScriptServer::add_global_class("Villain", "Node", "ToyScript", "res://villain.toy");
    ScriptServer::save_global_classes();
    const std::string text = orvik::test::read_file(project / "project.orvik");
    EXPECT_NE(text.find("_global_script_classes"), std::string::npos) << text;
    EXPECT_NE(text.find("res://villain.toy"), std::string::npos) << text;
    ScriptServer::remove_global_class("Hero");
    ScriptServer::remove_global_class("Villain");
}

TEST_F(ScriptServerTest, FinishingRunsEveryLanguageAndEmptiesTheTable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Finishing lasts for the process, so it runs in a child.
    EXPECT_EXIT(
        {
            ToyLanguage language;
            ScriptServer::register_language(&language);
            ScriptServer::add_global_class("Hero", "Node", "ToyScript", "res://hero.toy");
            ScriptServer::finish_languages();
            const bool ok = language.finishes == 1 && !ScriptServer::is_global_class("Hero") &&
                            ScriptServer::languages_finished;
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
