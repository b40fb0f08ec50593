#include "core/core_string_names.h"
#include "core/hash_map.h"
#include "core/list.h"
#include "core/print_output.h"
#include "core/string_name.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/report_catcher.h"
#include "tests/core/string_names_setup.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;

class StringNameTest : public ::testing::Test {
protected:
    void SetUp() override { orvik::test::ensure_string_names(); }
};

TEST_F(StringNameTest, EmptyNames) {
    orvik::test::ReportCatcher reports;
    StringName a{String()}, b{""}, c = _scs_create("");
    EXPECT_TRUE(a.empty() && b.empty() && c.empty());
    EXPECT_EQ(reports.count(), 0u);
    StringName d{StaticCString::create("")};
    EXPECT_TRUE(d.empty());
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Condition \"!p_static_string.ptr || !p_static_string.ptr[0]\" is true.");

    EXPECT_TRUE(a == "");
    EXPECT_TRUE(a == String());
    EXPECT_FALSE(a == "x");
    EXPECT_EQ(a.hash(), 0u);
    EXPECT_EQ(u8(a), "");
}

TEST_F(StringNameTest, AllFormsShareOneEntry) {
    static const char text[] = "shared_name_1";
    StringName from_static{StaticCString::create(text)};
    StringName from_c{"shared_name_1"};
    StringName from_string{s8("shared_name_1")};
    EXPECT_EQ(from_static, from_c);
    EXPECT_EQ(from_c, from_string);
    EXPECT_EQ(from_static.data_unique_pointer(), from_string.data_unique_pointer());
    EXPECT_EQ(from_c.hash(), s8("shared_name_1").hash());
    EXPECT_TRUE(from_string == "shared_name_1");
    EXPECT_TRUE(from_string == s8("shared_name_1"));
    EXPECT_TRUE(from_string != "shared_name_2");

    StringName a{"a"};
    EXPECT_EQ(a.hash(), 177670u);
}

TEST_F(StringNameTest, LastReleaseFreesAndSearchNeverCreates) {
    EXPECT_TRUE(StringName::search("never_interned_xyz").empty());
    EXPECT_TRUE(StringName::search(s8("never_interned_xyz")).empty());
    {
        StringName n{"transient_name"};
        StringName found = StringName::search("transient_name");
        EXPECT_EQ(found, n);
        const CharType wide[] = {'t', 'r', 'a', 'n', 's', 'i', 'e', 'n', 't', '_', 'n', 'a', 'm', 'e', 0};
        EXPECT_EQ(StringName::search(wide), n);
    }
    EXPECT_TRUE(StringName::search("transient_name").empty());
    StringName again{"transient_name"};
    EXPECT_EQ(again.hash(), s8("transient_name").hash());

    orvik::test::ReportCatcher reports;
    EXPECT_TRUE(StringName::search(String()).empty());
    EXPECT_EQ(reports.last().error, "Condition \"p_name == \"\"\" is true. Returned: StringName()");
}

TEST_F(StringNameTest, AssignmentAndUnref) {
    StringName a{"assign_a"}, b{"assign_b"};
    a = b;
    EXPECT_EQ(a, b);
    a = a;
    EXPECT_EQ(a, b);
    a.unref();
    EXPECT_TRUE(a.empty());
    EXPECT_FALSE(b.empty());
}

TEST_F(StringNameTest, AlphabeticalOrder) {
    static const char high[] = "\xe9x"; // a byte above 127 is a negative character
    List<StringName> names;
    for (const char* t : {"b", "ab", "a"}) names.push_back(StringName(t));
    names.push_back(StringName());
    names.push_back(StringName(StaticCString::create(high)));
    names.push_back(StringName(s8("A")));
    names.sort_custom<StringName::AlphCompare>();
    std::vector<std::string> order;
    for (auto* e = names.front(); e; e = e->next()) order.push_back(e->get().empty() ? "<empty>" : u8(e->get()));
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], "<empty>");
    EXPECT_EQ(order[2], "A");
    EXPECT_EQ(order[3], "a");
    EXPECT_EQ(order[4], "ab");
    EXPECT_EQ(order[5], "b");
}

TEST_F(StringNameTest, ThreadsInternAndReleaseTheSameNames) {
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([&mismatches] {
            for (int i = 0; i < 2000; i++) {
                String text = "mt_" + itos(i % 17);
                StringName a(text);
                StringName b(text);
                if (a != b || !(a == text)) mismatches++;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_TRUE(StringName::search("mt_3").empty());
}

TEST_F(StringNameTest, SecondSetupIsReported) {
    StringName keep{"keep_me"};
    orvik::test::ReportCatcher reports;
    StringName::setup();
    EXPECT_EQ(reports.last().error, "Condition \"configured\" is true.");
    EXPECT_EQ(StringName::search("keep_me"), keep);
}

TEST_F(StringNameTest, HashMapKeyedByNames) {
    HashMap<StringName, int> map;
    for (int i = 0; i < 100; i++) map[StringName("key_" + itos(i))] = i;
    for (int i = 0; i < 100; i++) EXPECT_EQ(map.get(StringName("key_" + itos(i))), i);
}

TEST_F(StringNameTest, CoreNames) {
    CoreStringNames::create();
    CoreStringNames* names = CoreStringNames::get_singleton();
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->_meta == "__meta__");
    EXPECT_TRUE(names->a8 == "a8");
    EXPECT_EQ(names->position, StringName("position"));
    CoreStringNames::free();
    EXPECT_EQ(CoreStringNames::get_singleton(), nullptr);
}

void print_to_stderr(const char* p_utf8) {
    fputs(p_utf8, stderr);
}

bool always_verbose() {
    return true;
}

void cleanup_with_leaks() {
    orvik::test::ensure_string_names();
    static PrintOutput verbose_output;
    verbose_output.print = print_to_stderr;
    verbose_output.printerr = print_to_stderr;
    verbose_output.is_stdout_verbose = always_verbose;
    _set_print_output(&verbose_output);

    alignas(StringName) static unsigned char storage[3][sizeof(StringName)];
    StringName* leaked[3];
    const char* texts[3] = {"leak_1", "leak_2", "leak_3"};
    for (int i = 0; i < 3; i++) leaked[i] = new (storage[i]) StringName(texts[i]);
    StringName::cleanup();
    // A name that outlived the table is dropped without touching it.
    leaked[0]->~StringName();
    std::exit(StringName::search("leak_1").empty() ? 0 : 1);
}

TEST(StringNameCleanup, FreesLeakedNamesAndCountsThem) {
    // cleanup() ends the table for good, so it runs in a child process.
    EXPECT_EXIT(cleanup_with_leaks(), ::testing::ExitedWithCode(0),
                "Orphan StringName: leak_2\n(.|\n)*StringName: [0-9]+ unclaimed string names at exit\\.");
}

} // namespace
