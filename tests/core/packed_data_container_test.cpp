#include "core/packed_data_container.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/rid.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/pool_exhauster.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/source_paths.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class PackedDataTest : public orvik::test::ObjectNamesTestBase {};

using PackedBuffers = std::map<std::string, std::vector<uint8_t>>;

// Buffers written by tests/core/packed_data_fixtures.py with Python's struct.
const PackedBuffers& packed_fixtures() {
    static PackedBuffers buffers = [] {
        PackedBuffers out;
        std::string command = "/usr/bin/python3 " + orvik::test::source_dir() + "/tests/core/packed_data_fixtures.py";
        FILE* pipe = popen(command.c_str(), "r");
        std::string text;
        char chunk[4096];
        size_t n;
        while (pipe && (n = fread(chunk, 1, sizeof(chunk), pipe)) > 0) text.append(chunk, n);
        EXPECT_TRUE(pipe && pclose(pipe) == 0);
        std::istringstream lines(text);
        std::string name, hex;
        while (lines >> name >> hex) {
            std::vector<uint8_t>& bytes = out[name];
            for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        return out;
    }();
    return buffers;
}

PoolVector<uint8_t> packed_pool(const std::vector<uint8_t>& p_bytes) {
    PoolVector<uint8_t> out;
    for (uint8_t b : p_bytes) out.push_back(b);
    return out;
}

std::vector<uint8_t> packed_bytes(const Ref<PackedDataContainer>& p_c) {
    PoolVector<uint8_t> data = p_c->_get_data();
    std::vector<uint8_t> out;
    for (int i = 0; i < data.size(); i++) out.push_back(data[i]);
    return out;
}

Ref<PackedDataContainer> packed_from(const Variant& p_value) {
    Ref<PackedDataContainer> c;
    c.instance();
    EXPECT_EQ(c->pack(p_value), OK);
    return c;
}

Ref<PackedDataContainer> packed_fixture(const std::string& p_name) {
    Ref<PackedDataContainer> c;
    c.instance();
    EXPECT_TRUE(packed_fixtures().count(p_name)) << p_name;
    c->_set_data(packed_pool(packed_fixtures().at(p_name)));
    return c;
}

Array packed_array(std::initializer_list<Variant> p_items) {
    Array a;
    for (const Variant& v : p_items) a.push_back(v);
    return a;
}

// What a script's for loop sees.
std::vector<Variant> packed_walk(const Variant& p_object) {
    std::vector<Variant> seen;
    Variant iter;
    bool valid = false;
    if (!p_object.iter_init(iter, valid)) return seen;
    do {
        seen.push_back(p_object.iter_get(iter, valid));
    } while (p_object.iter_next(iter, valid) && seen.size() < 100);
    return seen;
}

} // namespace

TEST_F(PackedDataTest, PackingWritesTheLayoutByteForByte) {
    Dictionary dict;
    dict["b"] = 1;
    dict["a"] = packed_array({1, 2});
    dict[7] = "b";
    Dictionary int_key;
    int_key[1] = "x";
    struct Case {
        const char* fixture;
        Variant value;
    } cases[] = {
        {"empty_array", Array()},
        {"empty_dictionary", Dictionary()},
        {"array_and_dictionary", packed_array({Array(), Dictionary()})},
        {"shared_string", packed_array({"a", packed_array({"a"})})},
        {"ten_twenty", packed_array({10, 20})},
        {"dictionary", dict},
        {"int_key", int_key},
        {"plain_five", 5},
        {"mixed", packed_array({1.5, 0.1, true, Variant(), String::utf8("hé"), int64_t(3000000000), -1})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packed_bytes(packed_from(c.value)), packed_fixtures().at(c.fixture)) << c.fixture;
    }
}

TEST_F(PackedDataTest, ObjectsAndRidsAreStoredAsNil) {
    Ref<PackedDataContainer> held;
    held.instance();
    Ref<PackedDataContainer> c = packed_from(packed_array({held, RID(), Color(1, 0, 0)}));
    Ref<PackedDataContainer> nils = packed_from(packed_array({Variant(), Variant(), Color(1, 0, 0)}));
    EXPECT_EQ(packed_bytes(c), packed_bytes(nils));
    EXPECT_EQ(c->getvar(2), Variant(Color(1, 0, 0)));
}

TEST_F(PackedDataTest, ArrayLookups) {
    Ref<PackedDataContainer> c = packed_fixture("ten_twenty");
    EXPECT_EQ(c->size(), 2);
    struct Case {
        Variant key;
        bool valid;
        Variant value;
    } cases[] = {
        {0, true, 10}, {1, true, 20}, {1.9, true, 20}, {-1, false, Variant()}, {2, false, Variant()},
        {"1", false, Variant()}, {true, false, Variant()},
    };
    for (const Case& k : cases) {
        bool valid = !k.valid;
        EXPECT_EQ(c->getvar(k.key, &valid), k.value) << u8(String(k.key));
        EXPECT_EQ(valid, k.valid) << u8(String(k.key));
    }
    EXPECT_EQ(packed_walk(Variant(c)), (std::vector<Variant>{10, 20}));
}

TEST_F(PackedDataTest, DictionaryLookupsNeedTheSameTypeAndValue) {
    Ref<PackedDataContainer> c = packed_fixture("dictionary");
    Ref<PackedDataContainerRef> nested = c->getvar("a");
    ASSERT_TRUE(nested.is_valid());
    EXPECT_EQ(nested->size(), 2);
    EXPECT_FALSE(nested->_is_dictionary());
    EXPECT_EQ(nested->getvar(0), Variant(1));
    Ref<PackedDataContainerRef> again = c->getvar("a");
    EXPECT_NE(nested.ptr(), again.ptr());

    // Keys come in ascending hash order, and each finds its value.
    std::vector<Variant> keys = packed_walk(Variant(c));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], Variant(7));
    for (size_t i = 1; i < keys.size(); i++) EXPECT_LT(keys[i - 1].hash(), keys[i].hash());
    EXPECT_EQ(c->getvar(7), Variant("b"));
    EXPECT_EQ(c->getvar("b"), Variant(1));

    Ref<PackedDataContainer> ints = packed_fixture("int_key");
    bool valid = false;
    EXPECT_EQ(ints->getvar(1, &valid), Variant("x"));
    EXPECT_TRUE(valid);
    for (const Variant& key : {Variant(true), Variant(1.0), Variant("1"), Variant()}) {
        valid = true;
        EXPECT_EQ(ints->getvar(key, &valid), Variant());
        EXPECT_FALSE(valid) << u8(String(key));
    }
}

TEST_F(PackedDataTest, KeysOfEqualHashShareARunAndAreAllExamined) {
    // The bool true and the int 1 hash alike: one run, two key records.
    Dictionary d;
    d[1] = "int";
    d[true] = "bool";
    d[2] = "two";
    Ref<PackedDataContainer> c = packed_from(d);
    EXPECT_EQ(Variant(true).hash(), Variant(1).hash());
    EXPECT_EQ(c->getvar(1), Variant("int"));
    EXPECT_EQ(c->getvar(true), Variant("bool"));
    EXPECT_EQ(c->getvar(2), Variant("two"));
    bool valid = true;
    c->getvar(false, &valid);
    EXPECT_FALSE(valid);
}

TEST_F(PackedDataTest, ContainersAsKeysCannotBeFound) {
    Dictionary d;
    d[packed_array({1})] = "array key";
    Ref<PackedDataContainer> c = packed_from(d);
    bool valid = true;
    c->getvar(packed_array({1}), &valid);
    EXPECT_FALSE(valid);
    std::vector<Variant> keys = packed_walk(Variant(c));
    ASSERT_EQ(keys.size(), 1u);
    Ref<PackedDataContainerRef> key = keys[0];
    ASSERT_TRUE(key.is_valid());
    EXPECT_EQ(key->getvar(0), Variant(1));
}

TEST_F(PackedDataTest, EmptyAndPlainContainers) {
    Ref<PackedDataContainer> empty;
    empty.instance();
    {
        ReportCatcher reports;
        EXPECT_EQ(empty->size(), 0);
        EXPECT_TRUE(reports.has_error("Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returned: 0"));
        EXPECT_EQ(reports.last().function, "_size");
    }
    {
        ReportCatcher reports;
        bool valid = false;
        EXPECT_EQ(empty->getvar(0, &valid), Variant());
        EXPECT_TRUE(valid); // the bounds report leaves the lookup valid
        EXPECT_EQ(reports.last().function, "_key_at_ofs");
        EXPECT_EQ(reports.last().error, "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returned: Variant()");
        EXPECT_TRUE(packed_walk(Variant(empty)).empty());
    }

    Ref<PackedDataContainer> five = packed_fixture("plain_five");
    EXPECT_EQ(five->size(), -1);
    bool valid = true;
    five->getvar(0, &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(packed_walk(Variant(five)), (std::vector<Variant>{Variant()}));
}

TEST_F(PackedDataTest, PropertiesReferencesAndAssignment) {
    Ref<PackedDataContainer> c = packed_from(packed_array({packed_array({5, 6}), "s"}));
    const std::vector<uint8_t> bytes = packed_bytes(c);

    // A String index names the property before it names an entry.
    Variant object = c;
    bool valid = false;
    Variant data = object.get("__data__", &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(data.get_type(), Variant::POOL_BYTE_ARRAY);
    EXPECT_EQ(PoolVector<uint8_t>(data).size(), int(bytes.size()));

    // Assignment through a non-String index is refused.
    object.set(0, 99, &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(packed_bytes(c), bytes);

    // A reference outlives the script's hold on its container.
    Ref<PackedDataContainerRef> inner = c->getvar(0);
    c.unref();
    object = Variant();
    EXPECT_EQ(inner->getvar(1), Variant(6));

    // The bytes set back through the property read as before.
    Ref<PackedDataContainer> copy;
    copy.instance();
    copy->set("__data__", data, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(packed_bytes(copy), bytes);
    EXPECT_EQ(copy->getvar(1), Variant("s"));
}

TEST_F(PackedDataTest, DamagedBuffersNeverReadPastTheEnd) {
    struct Case {
        const char* fixture;
        Variant key;
        int size;
        bool valid;
        const char* report; // part of a report, or empty for none
    } cases[] = {
        {"array_count_past_end", 0, 0, false, ""},
        {"array_count_huge", 0, 0, false, ""},
        {"header_only", 0, 0, false, ""},
        {"slot_past_end", 0, 1, true, "p_ofs + 4 >"},
        {"slot_wraps", 0, 1, true, "p_ofs + 4 >"},
        {"dictionary_entries_past_end", 1, 0, false, ""},
        {"dictionary_key_past_end", 1, 1, false, "p_ofs + 4 >"},
        {"dictionary_key_does_not_decode", 1, 1, false, "Error when trying to decode Variant."},
        {"value_does_not_decode", 0, 1, false, "Error when trying to decode Variant."},
        {"nil_slot", 0, 1, true, ""},
    };
    for (const Case& c : cases) {
        Ref<PackedDataContainer> container = packed_fixture(c.fixture);
        ReportCatcher reports;
        EXPECT_EQ(container->size(), c.size) << c.fixture;
        bool valid = !c.valid;
        EXPECT_EQ(container->getvar(c.key, &valid), Variant()) << c.fixture;
        EXPECT_EQ(valid, c.valid) << c.fixture;
        if (*c.report) EXPECT_TRUE(reports.mentions(c.report)) << c.fixture;
        else EXPECT_EQ(reports.count(), 0u) << c.fixture;
        packed_walk(Variant(container));
    }

    Ref<PackedDataContainer> nested = packed_fixture("nested_count_past_end");
    Ref<PackedDataContainerRef> inner = nested->getvar(0);
    ASSERT_TRUE(inner.is_valid());
    EXPECT_EQ(inner->size(), 0);
    EXPECT_TRUE(inner->_is_dictionary());
    bool valid = true;
    inner->getvar("x", &valid);
    EXPECT_FALSE(valid);
    EXPECT_TRUE(packed_walk(Variant(inner)).empty());
}

TEST_F(PackedDataTest, FailedPacksKeepTheOldBytes) {
    Ref<PackedDataContainer> c = packed_from(packed_array({1, 2}));
    const std::vector<uint8_t> before = packed_bytes(c);

    Array self_holding;
    self_holding.push_back(1);
    self_holding.push_back(self_holding);
    {
        ReportCatcher reports;
        EXPECT_EQ(c->pack(self_holding), ERR_INVALID_DATA);
        EXPECT_EQ(reports.count(), 1u);
        EXPECT_TRUE(reports.mentions("nested too deeply"));
    }
    EXPECT_EQ(packed_bytes(c), before);
    self_holding.clear(); // break the cycle so the array can be freed

    // A tree exactly as deep as allowed still packs.
    Array deep;
    for (int i = 0; i < PackedDataContainer::MAX_PACK_DEPTH; i++) deep = packed_array({deep});
    EXPECT_EQ(c->pack(deep), OK);
    EXPECT_EQ(c->pack(packed_array({deep})), ERR_INVALID_DATA);
    ASSERT_EQ(c->pack(packed_array({1, 2})), OK);

    // With no pool record left the new bytes cannot be stored.
    {
        ReportCatcher reports;
        orvik::test::PoolExhauster exhaust;
        EXPECT_EQ(c->pack(packed_array({3, 4, 5})), ERR_OUT_OF_MEMORY);
    }
    EXPECT_EQ(packed_bytes(c), before);
}
