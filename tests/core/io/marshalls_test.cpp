#include "core/io/marshalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "core/class_db.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_paths.h"

namespace {

using Bytes = std::vector<uint8_t>;
using orvik::test::ReportCatcher;
using orvik::test::u8;

// A counted class with two stored properties and one that is not stored.
class MvCrate : public Reference {
    ORVCLASS(MvCrate, Reference)

public:
    int64_t weight = 0;
    String label;
    int scratch = 0;

    void set_weight(int64_t p_weight) { weight = p_weight; }
    int64_t get_weight() const { return weight; }
    void set_label(const String& p_label) { label = p_label; }
    String get_label() const { return label; }
    void set_scratch(int p_scratch) { scratch = p_scratch; }
    int get_scratch() const { return scratch; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_weight", &MvCrate::set_weight);
        ClassDB::bind_method("get_weight", &MvCrate::get_weight);
        ClassDB::bind_method("set_label", &MvCrate::set_label);
        ClassDB::bind_method("get_label", &MvCrate::get_label);
        ClassDB::bind_method("set_scratch", &MvCrate::set_scratch);
        ClassDB::bind_method("get_scratch", &MvCrate::get_scratch);
        ClassDB::add_property("MvCrate", PropertyInfo(Variant::INT, "weight"), "set_weight", "get_weight");
        ClassDB::add_property("MvCrate", PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
        ClassDB::add_property("MvCrate", PropertyInfo(Variant::INT, "scratch", PROPERTY_HINT_NONE, "", 0),
                              "set_scratch", "get_scratch");
    }
};

// The fixtures, built by a Python script from the encoding's layout.
const std::map<std::string, Bytes>& fixtures() {
    static const std::map<std::string, Bytes> table = [] {
        orvik::test::TempDir dir;
        std::string out = (dir / "fixtures.txt").string();
        std::string script = orvik::test::source_dir() + "/tests/core/io/marshalls_fixtures.py";
        std::map<std::string, Bytes> result;
        if (orvik::test::run_command("/usr/bin/python3 " + script + " > " + out) != 0) return result;
        std::istringstream lines(orvik::test::read_file(out));
        std::string name, hex;
        while (lines >> name >> hex) {
            Bytes bytes;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
            result[name] = bytes;
        }
        return result;
    }();
    return table;
}

Bytes encode(const Variant& p_value, bool p_full = false, Error* r_err = nullptr) {
    int len = -1;
    Error err = encode_variant(p_value, nullptr, len, p_full);
    if (r_err) *r_err = err;
    if (err != OK) return {};
    // Stale bytes in the buffer must never show through.
    Bytes out(size_t(len), 0xAA);
    int written = -1;
    err = encode_variant(p_value, out.data(), written, p_full);
    if (r_err) *r_err = err;
    EXPECT_EQ(written, len);
    return out;
}

Error decode(const Bytes& p_bytes, Variant& r_value, int* r_len = nullptr, bool p_objects = false) {
    return decode_variant(r_value, p_bytes.data(), int(p_bytes.size()), r_len, p_objects);
}

Bytes words(std::initializer_list<uint32_t> p_words) {
    Bytes out;
    for (uint32_t w : p_words)
        for (int i = 0; i < 4; i++) out.push_back(uint8_t(w >> (8 * i)));
    return out;
}

class MarshallsTest : public orvik::test::ObjectNamesTestBase {
protected:
    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        static bool registered = [] {
            ClassDB::register_class<MvCrate>();
            ClassDB::register_class<EncodedObjectAsID>();
            return true;
        }();
        (void)registered;
    }
};

PoolVector<float> reals(std::initializer_list<float> p_values) {
    PoolVector<float> out;
    for (float v : p_values) out.push_back(v);
    return out;
}

TEST_F(MarshallsTest, EveryTypeMatchesTheLayoutBothWays) {
    ASSERT_FALSE(fixtures().empty()) << "the fixture script did not run";
    Dictionary dict;
    dict["b"] = 1;
    dict[7] = Variant();
    Array arr;
    arr.push_back(-5);
    arr.push_back("hi");
    arr.push_back(Array());
    PoolVector<uint8_t> bytes3;
    for (uint8_t b : {1, 2, 3}) bytes3.push_back(b);
    PoolVector<int> ints;
    ints.push_back(-1);
    ints.push_back(65536);
    PoolVector<String> strings;
    strings.push_back("a");
    strings.push_back("xyz");
    PoolVector<Vector2> v2s;
    v2s.push_back(Vector2(1, 2));
    PoolVector<Vector3> v3s;
    v3s.push_back(Vector3(1, 2, 3));
    v3s.push_back(Vector3(4, 5, 6));
    PoolVector<Color> colors;
    colors.push_back(Color(0, 0.5, 1, 1));
    Transform2D t2;
    t2.elements[0] = Vector2(1, 2);
    t2.elements[1] = Vector2(3, 4);
    t2.elements[2] = Vector2(5, 6);
    Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9);

    const std::vector<std::pair<std::string, Variant>> cases = {
        {"nil", Variant()},
        {"true", true},
        {"false", false},
        {"int_max32", int64_t(2147483647)},
        {"int_min32", int64_t(-2147483648LL)},
        {"int_above32", int64_t(2147483648LL)},
        {"int_below32", int64_t(-2147483649LL)},
        {"float_half", 0.5},
        {"float_tenth", 0.1},
        {"float_inf", INFINITY},
        {"string_abc", "abc"},
        {"string_empty", String()},
        {"string_utf8", orvik::test::s8("h\u00e9\u4e16\U0001F600")},
        {"vector2", Vector2(1.5, -2)},
        {"rect2", Rect2(1, 2, 3, 4)},
        {"vector3", Vector3(1, 2, 3)},
        {"transform2d", t2},
        {"plane", Plane(0, 1, 0, 5)},
        {"quat", Quat(0.25, 0.5, 0.75, 1)},
        {"aabb", ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))},
        {"basis", basis},
        {"transform", Transform(basis, Vector3(10, 11, 12))},
        {"color", Color(0.25, 0.5, 0.75, 1)},
        {"node_path_abs", NodePath("/root")},
        {"node_path_rel", NodePath("a/bc:x:yz")},
        {"rid", ::RID()},
        {"dictionary", dict},
        {"array", arr},
        {"bytes3", bytes3},
        {"ints", ints},
        {"reals", reals({0.5f, -3.0f})},
        {"strings", strings},
        {"vector2s", v2s},
        {"vector3s", v3s},
        {"colors", colors},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fixtures().count(name));
        const Bytes& expected = fixtures().at(name);
        EXPECT_EQ(encode(value), expected);

        Variant decoded = "untouched";
        int used = -1;
        ASSERT_EQ(decode(expected, decoded, &used), OK);
        EXPECT_EQ(used, int(expected.size()));
        EXPECT_EQ(decoded.get_type(), value.get_type());
        EXPECT_TRUE(decoded.deep_equal(value)) << u8(String(decoded));
    }
}

TEST_F(MarshallsTest, WideFloatsKeepEveryBitAndNanStaysNan) {
    Bytes nan = encode(NAN);
    ASSERT_EQ(nan.size(), 12u);
    EXPECT_EQ(nan[2], 1); // the wide flag
    Variant back;
    ASSERT_EQ(decode(nan, back), OK);
    EXPECT_TRUE(std::isnan(double(back)));

    const double tricky = 1.0 / 3.0;
    ASSERT_EQ(decode(encode(tricky), back), OK);
    EXPECT_EQ(double(back), tricky);
}

TEST_F(MarshallsTest, ObjectsByIdAndInFull) {
    Ref<MvCrate> crate;
    crate.instance();
    crate->weight = int64_t(1) << 40;
    crate->label = "fragile";
    crate->scratch = 9;

    // By id: a stand-in holding the id, whatever allow_objects says.
    Variant back;
    ASSERT_EQ(decode(encode(Variant(crate)), back), OK);
    Ref<EncodedObjectAsID> stand_in = back;
    ASSERT_TRUE(stand_in.is_valid());
    EXPECT_EQ(stand_in->get_object_id(), crate->get_instance_id());
    ASSERT_EQ(decode(fixtures().at("object_null_id"), back), OK);
    EXPECT_EQ(back.get_type(), Variant::OBJECT);
    EXPECT_EQ(back.operator Object*(), nullptr);

    // In full: only the stored properties travel, and reading needs permission.
    Bytes full = encode(Variant(crate), true);
    ReportCatcher reports;
    Variant kept = 5;
    EXPECT_EQ(decode(full, kept), ERR_UNAUTHORIZED);
    EXPECT_EQ(int(kept), 5);
    ASSERT_EQ(decode(full, back, nullptr, true), OK);
    Ref<MvCrate> copy = back;
    ASSERT_TRUE(copy.is_valid());
    EXPECT_NE(copy.ptr(), crate.ptr());
    EXPECT_EQ(copy->weight, crate->weight);
    EXPECT_EQ(u8(copy->label), "fragile");
    EXPECT_EQ(copy->scratch, 0);

    // An empty class name is the null object; an unknown class cannot be made.
    Bytes empty_class = words({17, 0, 0});
    ASSERT_EQ(decode(empty_class, back, nullptr, true), OK);
    EXPECT_EQ(back.operator Object*(), nullptr);
    Bytes unknown = words({17, 4, 0x6B6E6F4E /* "Nonk" */, 0});
    EXPECT_EQ(decode(unknown, back, nullptr, true), ERR_UNAVAILABLE);
}

TEST_F(MarshallsTest, FreedObjectTravelsAsNil) {
    Object* obj = memnew(Object);
    Variant value(obj);
    memdelete(obj);
    Bytes bytes = encode(value);
    EXPECT_EQ(bytes, words({0}));
    Variant back = 1;
    ASSERT_EQ(decode(bytes, back), OK);
    EXPECT_EQ(back.get_type(), Variant::NIL);
}

Variant nested_arrays(int p_levels) {
    Variant value = 1;
    for (int i = 0; i < p_levels; i++) {
        Array a;
        a.push_back(value);
        value = a;
    }
    return value;
}

TEST_F(MarshallsTest, NestingIsBoundedBothWays) {
    ReportCatcher reports;
    Array self;
    self.push_back(self);
    Error err = OK;
    encode(self, false, &err);
    EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
    EXPECT_TRUE(reports.mentions("Potential infinite recursion detected. Bailing."));
    self.clear(); // break the cycle so the array is freed

    // 1024 levels below the outermost value still go both ways; one more does not.
    Bytes deepest = encode(nested_arrays(1024), false, &err);
    ASSERT_EQ(err, OK);
    Variant back;
    EXPECT_EQ(decode(deepest, back), OK);
    encode(nested_arrays(1025), false, &err);
    EXPECT_EQ(err, ERR_OUT_OF_MEMORY);

    Bytes too_deep;
    for (int i = 0; i < 1025; i++) {
        Bytes level = words({19, 1});
        too_deep.insert(too_deep.end(), level.begin(), level.end());
    }
    Bytes leaf = words({0});
    too_deep.insert(too_deep.end(), leaf.begin(), leaf.end());
    reports.clear();
    EXPECT_EQ(decode(too_deep, back), ERR_OUT_OF_MEMORY);
    EXPECT_TRUE(reports.mentions("Variant is too deep. Bailing."));
}

TEST_F(MarshallsTest, HostileInputFailsCleanly) {
    ReportCatcher reports;
    struct Case {
        const char* what;
        Bytes bytes;
        Error expected;
    };
    Bytes bad_utf8 = words({4, 2, 0x0000FFC3});
    const std::vector<Case> cases = {
        {"no header", words({}), ERR_INVALID_DATA},
        {"type 27", words({27}), ERR_INVALID_DATA},
        {"int cut short", words({2}), ERR_INVALID_DATA},
        {"wide int cut short", words({2 | ENCODE_FLAG_64, 1}), ERR_INVALID_DATA},
        {"transform cut short", words({13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), ERR_INVALID_DATA},
        {"string without length", words({4}), ERR_INVALID_DATA},
        {"string negative length", words({4, 0x80000000}), ERR_FILE_EOF},
        {"string longer than input", words({4, 9, 0}), ERR_FILE_EOF},
        {"string padding cut off", Bytes{4, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}, ERR_FILE_EOF},
        {"malformed utf-8", bad_utf8, ERR_INVALID_DATA},
        {"node path of the older form", words({15, 1, 0, 0, 0}), ERR_INVALID_DATA},
        {"node path names beyond input", words({15, 0x80000005, 0, 0}), ERR_INVALID_DATA},
        {"array count beyond input", words({19, 0x7FFFFFFF, 0}), ERR_INVALID_DATA},
        {"dictionary key without value", words({18, 1, 0}), ERR_INVALID_DATA},
        {"byte count beyond input", words({20, 5, 0}), ERR_INVALID_DATA},
        {"byte count negative", words({20, 0xFFFFFFFF}), ERR_INVALID_DATA},
        {"int count overflowing", words({21, 0x20000000}), ERR_INVALID_DATA},
        {"real count negative", words({22, 0x80000000}), ERR_INVALID_DATA},
        {"vector3 count beyond input", words({25, 2, 0, 0, 0, 0, 0}), ERR_INVALID_DATA},
        {"color count huge", words({26, 0x7FFFFFFF}), ERR_INVALID_DATA},
        {"string list element beyond input", words({23, 1, 8, 0}), ERR_FILE_EOF},
    };
    for (const Case& c : cases) {
        Variant value = "kept";
        EXPECT_EQ(decode(c.bytes, value), c.expected) << c.what;
        EXPECT_EQ(u8(String(value)), "kept") << c.what;
    }
}

TEST_F(MarshallsTest, ToleratedOddities) {
    Variant value;
    int used = 0;
    // Bits other than 0-7 and 16 are ignored; container counts lose bit 31.
    ASSERT_EQ(decode(words({0xFF000002u, 42}), value), OK);
    EXPECT_EQ(int(value), 42);
    ASSERT_EQ(decode(words({19, 0x80000001u, 2, 7}), value), OK);
    EXPECT_EQ(Array(value).size(), 1);

    // A negative string-list count reads as empty.
    ASSERT_EQ(decode(words({23, 0xFFFFFFFF}), value), OK);
    EXPECT_EQ(value.get_type(), Variant::POOL_STRING_ARRAY);
    EXPECT_EQ(PoolVector<String>(value).size(), 0);

    // A byte array may end without its padding; the reported length counts it.
    Bytes cut = {20, 0, 0, 0, 3, 0, 0, 0, 9, 8, 7};
    ASSERT_EQ(decode(cut, value, &used), OK);
    EXPECT_EQ(used, 12);
    EXPECT_EQ(PoolVector<uint8_t>(value).size(), 3);

    // Bytes after the value are not looked at.
    Bytes trailing = words({2, 5, 0xDEADBEEF});
    ASSERT_EQ(decode(trailing, value, &used), OK);
    EXPECT_EQ(used, 8);
    EXPECT_EQ(int(value), 5);
}

TEST_F(MarshallsTest, StringHelpersMoveTheCursor) {
    uint8_t buf[16];
    memset(buf, 0xAA, sizeof(buf));
    uint8_t* cursor = nullptr;
    int measured = 2;
    _encode_string("hello", cursor, measured);
    EXPECT_EQ(measured, 2 + 12);
    cursor = buf;
    int written = 0;
    _encode_string("hello", cursor, written);
    EXPECT_EQ(cursor, buf + 12);
    EXPECT_EQ(Bytes(buf, buf + 12), (Bytes{5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0}));

    const uint8_t* in = buf;
    int left = 16;
    int used = 0;
    String text;
    ASSERT_EQ(_decode_string(in, left, &used, text), OK);
    EXPECT_EQ(u8(text), "hello");
    EXPECT_EQ(in, buf + 12);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(used, 12);
}

TEST_F(MarshallsTest, EncodedObjectAsIDIsScriptVisible) {
    Object* obj = ClassDB::instance("EncodedObjectAsID");
    ASSERT_NE(obj, nullptr);
    Variant held(obj);
    bool valid = false;
    obj->set("object_id", int64_t(77), &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(int64_t(obj->call("get_object_id")), 77);
}

} // namespace
