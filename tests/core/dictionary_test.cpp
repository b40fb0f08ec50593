#include "core/dictionary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class DictionaryTest : public orvik::test::VariantTestBase {};

std::string keys_text(const Dictionary& p_d) { return u8(Variant(p_d.keys())); }

TEST_F(DictionaryTest, HandlesShareOneRecord) {
    Dictionary a;
    Dictionary b = a;
    b["k"] = 1;
    EXPECT_EQ(int(a["k"]), 1);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    a = b;
    Dictionary c = a.duplicate();
    EXPECT_TRUE(c != a);
    EXPECT_TRUE(c.deep_equal(a));
    EXPECT_TRUE(a.deep_equal(a, 0));
}

TEST_F(DictionaryTest, InsertionOrder) {
    Dictionary d;
    d["b"] = 1;
    d["a"] = 2;
    d["c"] = 3;
    d["b"] = 4; // an existing key keeps its place
    EXPECT_EQ(keys_text(d), "[b, a, c]");
    EXPECT_EQ(u8(Variant(d.values())), "[4, 2, 3]");
    d.erase("b");
    d["b"] = 5; // erased and set again: now last
    EXPECT_EQ(keys_text(d), "[a, c, b]");
    EXPECT_EQ(u8(Variant(d)), "{a:2, b:5, c:3}"); // the text sorts its keys

    EXPECT_EQ(u8(d.get_key_at_index(1)), "c");
    EXPECT_EQ(int(d.get_value_at_index(2)), 5);
    EXPECT_EQ(d.get_key_at_index(-1).get_type(), Variant::NIL);
    EXPECT_EQ(d.get_key_at_index(d.size()).get_type(), Variant::NIL);

    const Variant* k = d.next();
    std::string walked;
    while (k) {
        walked += u8(*k);
        k = d.next(k);
    }
    EXPECT_EQ(walked, "acb");
    Variant absent = "zz";
    EXPECT_EQ(d.next(&absent), nullptr);
    EXPECT_EQ(Dictionary().next(), nullptr);

    List<Variant> list;
    list.push_back("first");
    d.get_key_list(&list);
    EXPECT_EQ(list.size(), 4);
}

TEST_F(DictionaryTest, LookupsThatInsertAndThoseThatDoNot) {
    Dictionary d;
    const Dictionary& cd = d;
    EXPECT_EQ(cd["missing"].get_type(), Variant::NIL);
    EXPECT_EQ(d.size(), 1); // the const form inserts too
    EXPECT_EQ(d.get("other", 7).get_type(), Variant::INT);
    EXPECT_EQ(d.get_valid("other").get_type(), Variant::NIL);
    EXPECT_EQ(d.getptr("other"), nullptr);
    EXPECT_FALSE(d.has("other"));
    EXPECT_FALSE(d.erase("other"));
    EXPECT_EQ(d.size(), 1);

    Array none;
    EXPECT_TRUE(Dictionary().has_all(none));
    none.push_back(1);
    EXPECT_FALSE(Dictionary().has_all(none));
}

TEST_F(DictionaryTest, KeysAreFoundByHashAndKeyEquality) {
    Dictionary d;
    d[1] = "int";
    d[1.0] = "float"; // another type: another key
    EXPECT_EQ(d.size(), 2);
    Array k1;
    k1.push_back(1);
    Array k2;
    k2.push_back(1);
    d[k1] = "array";
    EXPECT_EQ(u8(d[k2]), "array"); // equal contents: the same key
    d[std::nan("")] = "nan";
    EXPECT_EQ(u8(d[-std::nan("")]), "nan");
    d[0.0] = "zero";
    EXPECT_EQ(u8(d[-0.0]), "zero");

    // Float arrays equal as keys must be one key: their hashes agree too.
    PoolRealArray zero;
    zero.push_back(0.0f);
    zero.push_back(std::nanf(""));
    PoolRealArray negative_zero;
    negative_zero.push_back(-0.0f);
    negative_zero.push_back(-std::nanf(""));
    d[zero] = "floats";
    EXPECT_EQ(u8(d[negative_zero]), "floats");
    EXPECT_EQ(d.size(), 6);
}

TEST_F(DictionaryTest, Merge) {
    Dictionary a;
    a["x"] = 1;
    a["y"] = 2;
    Dictionary b;
    b["z"] = 30;
    b["y"] = 20;
    Dictionary keep = a.duplicate();
    keep.merge(b, false);
    EXPECT_EQ(u8(Variant(keep.values())), "[1, 2, 30]");
    Dictionary over = a.duplicate();
    over.merge(b, true);
    EXPECT_EQ(u8(Variant(over.values())), "[1, 20, 30]");
    over.merge(over, true);
    EXPECT_EQ(over.size(), 3);
}

TEST_F(DictionaryTest, HashDuplicateAndDeepEqual) {
    EXPECT_EQ(Dictionary().hash(), 177591u);
    Dictionary ab;
    ab["a"] = 1;
    ab["b"] = 2;
    Dictionary ba;
    ba["b"] = 2;
    ba["a"] = 1;
    EXPECT_FALSE(ab.deep_equal(ba));
    EXPECT_NE(ab.hash(), ba.hash());
    ReportCatcher reports;
    EXPECT_FALSE(ab.deep_equal(ab.duplicate(), 101));
    EXPECT_TRUE(reports.has_message_containing("Max recursion reached"));

    Array inner;
    Array key;
    Dictionary d;
    d[key] = inner;
    Dictionary deep = d.duplicate(true);
    EXPECT_FALSE(Array(deep.get_value_at_index(0)) == inner);
    EXPECT_TRUE(Array(deep.get_key_at_index(0)) == key);
}

TEST_F(DictionaryTest, SelfContainingDictionaryStopsAtTheDepthLimit) {
    Dictionary d;
    d["self"] = d;
    d["again"] = d;
    ReportCatcher reports;
    (void)d.hash();
    EXPECT_TRUE(reports.has_error("Max recursion reached"));
    reports.clear();
    (void)d.duplicate(true);
    EXPECT_TRUE(reports.has_error("Max recursion reached"));
    EXPECT_EQ(u8(Variant(d)), "{again:{...}, self:{...}}");
    d.clear(); // break the cycle
}

} // namespace
