#include <gtest/gtest.h>

#include <string>

#include "core/class_db.h"
#include "core/io/resource_loader.h"
#include "core/os/input_event.h"
#include "core/os/keyboard.h"
#include "core/variant_parser.h"
#include "core/variant_writer.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/core/variant_text.h"

// Objects in the text syntax of values: plain objects written as their
// class and stored properties and read back through the class database.

namespace {

using orvik::test::written;
using orvik::test::Parsed;
using orvik::test::parse;

using orvik::test::ReportCatcher;
using orvik::test::s8;
using orvik::test::u8;
typedef VariantParser VP;
typedef Variant V;

class TextCrate : public Object {
    ORVCLASS(TextCrate, Object)

public:
    int width = 3;
    String label = "crate";
    Variant inner;
    void set_width(int p_width) { width = p_width; }
    int get_width() const { return width; }
    void set_label(const String& p_label) { label = p_label; }
    String get_label() const { return label; }
    void set_inner(const Variant& p_inner) { inner = p_inner; }
    Variant get_inner() const { return inner; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_width", &TextCrate::set_width);
        ClassDB::bind_method("get_width", &TextCrate::get_width);
        ClassDB::bind_method("set_label", &TextCrate::set_label);
        ClassDB::bind_method("get_label", &TextCrate::get_label);
        ClassDB::bind_method("set_inner", &TextCrate::set_inner);
        ClassDB::bind_method("get_inner", &TextCrate::get_inner);
        ClassDB::add_property("TextCrate", PropertyInfo(Variant::INT, "width"), "set_width", "get_width");
        // Shown but not stored: never written.
        ClassDB::add_property(
            "TextCrate",
            PropertyInfo(Variant::STRING, "label", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR),
            "set_label", "get_label");
        ClassDB::add_property(
            "TextCrate",
            PropertyInfo(Variant::NIL, "inner", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_SCRIPT_VARIABLE),
            "set_inner", "get_inner");
    }
};

int counted_alive = 0;

class TextToken : public Reference {
    ORVCLASS(TextToken, Reference)

public:
    int value = 0;
    TextToken() { counted_alive++; }
    ~TextToken() override { counted_alive--; }
    void set_value(int p_value) { value = p_value; }
    int get_value() const { return value; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_value", &TextToken::set_value);
        ClassDB::bind_method("get_value", &TextToken::get_value);
        ClassDB::add_property("TextToken", PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
    }
};

class VariantTextObjectTest : public orvik::test::VariantTestBase {
protected:
    void SetUp() override {
        VariantTestBase::SetUp();
        static bool registered = [] {
            ClassDB::register_class<TextCrate>();
            ClassDB::register_class<TextToken>();
            return true;
        }();
        (void)registered;
    }
};

TEST_F(VariantTextObjectTest, PlainObjectsWriteTheirStoredProperties) {
    TextCrate* crate = memnew(TextCrate);
    crate->width = 7;
    EXPECT_EQ(written(V(crate)), "Object(TextCrate,\"width\":7,\"inner\":null,\"script\":null)\n");

    // Nested: a property holding another object and an array.
    TextCrate* inner = memnew(TextCrate);
    Array list;
    list.push_back(V(inner));
    crate->inner = list;
    const std::string text = written(V(crate));
    EXPECT_EQ(text,
              "Object(TextCrate,\"width\":7,\"inner\":[ Object(TextCrate,\"width\":3,\"inner\":null,\"script\":null)\n "
              "],\"script\":null)\n");

    Parsed back = parse(text);
    ASSERT_EQ(back.err, OK) << back.message;
    TextCrate* copy = Object::cast_to<TextCrate>(back.value.operator Object*());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 7);
    ASSERT_EQ(copy->inner.get_type(), V::ARRAY);
    TextCrate* copy_inner = Object::cast_to<TextCrate>(Array(copy->inner)[0].operator Object*());
    ASSERT_NE(copy_inner, nullptr);
    EXPECT_EQ(copy_inner->width, 3);
    memdelete(copy_inner);
    memdelete(copy);
    memdelete(inner);
    memdelete(crate);

    V freed;
    {
        TextCrate* gone = memnew(TextCrate);
        freed = V(gone);
        memdelete(gone);
    }
    EXPECT_EQ(written(freed), "null");
}

TEST_F(VariantTextObjectTest, ObjectFormsReadBack) {
    Parsed p = parse("Object(TextToken,\"value\":5,)");
    ASSERT_EQ(p.err, OK) << p.message;
    EXPECT_TRUE(p.value.is_ref());
    TextToken* token = Object::cast_to<TextToken>(p.value.operator Object*());
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->value, 5);
    EXPECT_EQ(int(token->reference_get_count()), 1);
    p.value = V();
    EXPECT_EQ(counted_alive, 0);

    // A property the class does not have is set all the same, and ignored.
    p = parse("Object(TextCrate, \"nothing\": 1, \"width\": 2)");
    ASSERT_EQ(p.err, OK) << p.message;
    TextCrate* crate = Object::cast_to<TextCrate>(p.value.operator Object*());
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->width, 2);
    memdelete(crate);
}

TEST_F(VariantTextObjectTest, FailingObjectFormsLeakNothing) {
    ReportCatcher catcher; // the class database reports the unknown class
    struct Case {
        const char* text;
        Error err;
        const char* message;
    } cases[] = {
        {"Object(TextToken)", ERR_PARSE_ERROR, "Expected ',' after object type"},
        {"Object TextToken,)", ERR_PARSE_ERROR, "Expected '('"},
        {"Object(\"TextToken\",)", ERR_PARSE_ERROR, "Expected identifier with type of object"},
        {"Object(NoSuchClass,)", ERR_PARSE_ERROR, "Can't instance Object() of type: NoSuchClass"},
        {"Object(TextToken,\"value\":1 \"value\":2)", ERR_PARSE_ERROR, "Expected '}' or ','"},
        {"Object(TextToken,value:1)", ERR_PARSE_ERROR, "Expected property name as string"},
        {"Object(TextToken,\"value\" 1)", ERR_PARSE_ERROR, "Expected ':'"},
        {"Object(TextToken,\"value\":)", ERR_PARSE_ERROR, "Expected value, got ')'."},
        {"Object(TextToken,\"value\":1", ERR_FILE_CORRUPT, "Unexpected End of File while parsing Object()"},
        {"Object(TextCrate,\"width\":1,,)", ERR_PARSE_ERROR, "Expected property name as string"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.err, c.err) << c.text;
        EXPECT_EQ(p.message, c.message) << c.text;
        EXPECT_EQ(u8(String(p.value)), "untouched") << c.text;
    }
    EXPECT_EQ(counted_alive, 0);
    // The plain objects made by failing forms are gone as well (ASan sees leaks).
}

TEST_F(VariantTextObjectTest, ObjectsCountTowardTheNestingLimit) {
    std::string text;
    for (int i = 0; i < VP::MAX_NESTING_DEPTH + 1; i++) text += "Object(TextToken,\"value\":";
    Parsed p = parse(text);
    EXPECT_EQ(p.err, ERR_PARSE_ERROR);
    EXPECT_EQ(p.message, "Values nested deeper than 1024 levels");
    EXPECT_EQ(counted_alive, 0);
}

TEST_F(VariantTextObjectTest, InputEventForms) {
    Parsed p = parse("InputEvent( KEY, 65, CS )");
    ASSERT_EQ(p.err, OK) << p.message;
    InputEventKey* key = Object::cast_to<InputEventKey>(p.value.operator Object*());
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(p.value.is_ref());
    EXPECT_EQ(key->get_scancode(), 65u);
    EXPECT_TRUE(key->get_control() && key->get_shift());
    EXPECT_FALSE(key->get_alt() || key->get_metakey());
    EXPECT_EQ(int(key->reference_get_count()), 1);

    p = parse("InputEvent( KEY, escape, metaxa )"); // letters anywhere, any case
    key = Object::cast_to<InputEventKey>(p.value.operator Object*());
    ASSERT_NE(key, nullptr) << p.message;
    EXPECT_EQ(key->get_scancode(), uint32_t(KEY_ESCAPE));
    EXPECT_TRUE(key->get_metakey() && key->get_alt());
    EXPECT_FALSE(key->get_control() || key->get_shift());

    p = parse("InputEvent( KEY, NoSuchKey )");
    key = Object::cast_to<InputEventKey>(p.value.operator Object*());
    ASSERT_NE(key, nullptr) << p.message;
    EXPECT_EQ(key->get_scancode(), 0u);

    p = parse("InputEvent( MBUTTON, 2 )");
    InputEventMouseButton* mouse = Object::cast_to<InputEventMouseButton>(p.value.operator Object*());
    ASSERT_NE(mouse, nullptr) << p.message;
    EXPECT_EQ(mouse->get_button_index(), 2);

    p = parse("InputEvent( JBUTTON, 11 )");
    InputEventJoypadButton* pad = Object::cast_to<InputEventJoypadButton>(p.value.operator Object*());
    ASSERT_NE(pad, nullptr) << p.message;
    EXPECT_EQ(pad->get_button_index(), 11);

    p = parse("InputEvent( JAXIS, 3, -0.5 )");
    InputEventJoypadMotion* axis = Object::cast_to<InputEventJoypadMotion>(p.value.operator Object*());
    ASSERT_NE(axis, nullptr) << p.message;
    EXPECT_EQ(axis->get_axis(), 3);
    EXPECT_EQ(axis->get_axis_value(), -0.5f);

    p = parse("InputEvent( NONE )");
    ASSERT_EQ(p.err, OK) << p.message;
    EXPECT_EQ(p.value.get_type(), V::OBJECT);
    EXPECT_EQ(p.value.operator Object*(), nullptr);

    const struct {
        const char* text;
        const char* message;
    } failures[] = {
        {"InputEvent( KEY, \"a\" )", "Expected string or integer for keycode"},
        {"InputEvent( KEY, 65 ]", "Expected ')' or modifier flags."},
        {"InputEvent( KEY, 65, 1 )", "Expected identifier with modifier flas"},
        {"InputEvent( KEY, 65, C, )", "Expected ')'"},
        {"InputEvent( MBUTTON, x )", "Expected button index"},
        {"InputEvent( JBUTTON, 1 2 )", "Expected ')'"},
        {"InputEvent( JAXIS, x )", "Expected axis index"},
        {"InputEvent( JAXIS, 1 2 )", "Expected ',' after axis index"},
        {"InputEvent( JAXIS, 1, x )", "Expected axis sign"},
        {"InputEvent( NONE, 1 )", "Expected ')'"},
        {"InputEvent( 1 )", "Expected identifier"},
        {"InputEvent KEY", "Expected '('"},
    };
    for (const auto& f : failures) {
        p = parse(f.text);
        EXPECT_EQ(p.err, ERR_PARSE_ERROR) << f.text;
        EXPECT_EQ(p.message, f.message) << f.text;
        EXPECT_EQ(u8(String(p.value)), "untouched") << f.text;
    }
}

// Reads any path of its extension into a resource named after the path.
class TextProbeLoader : public ResourceFormatLoader {
    ORVCLASS(TextProbeLoader, ResourceFormatLoader)

public:
    RES load(const String&, const String& p_original_path, Error* r_error) override {
        Ref<Resource> res;
        res.instance();
        res->set_name(p_original_path);
        if (r_error) *r_error = OK;
        return res;
    }
    void get_recognized_extensions(List<String>* p_extensions) const override {
        p_extensions->push_back("tprobe");
    }
};

String encode_as_ext(void* p_ud, const RES& p_resource) {
    *static_cast<int*>(p_ud) += 1;
    return p_resource->get_name() == "skip" ? String() : String("ExtResource( 7 )");
}

TEST_F(VariantTextObjectTest, ResourcesWriteAsReferences) {
    Ref<Resource> stone;
    stone.instance();
    stone->set_path("res://materials/stone");
    EXPECT_EQ(written(stone), "Resource( \"res://materials/stone\")");

    int calls = 0;
    String out;
    VariantWriter::write_to_string(stone, out, encode_as_ext, &calls);
    EXPECT_EQ(u8(out), "ExtResource( 7 )");
    stone->set_name("skip"); // an empty text leaves the choice to the writer
    VariantWriter::write_to_string(stone, out, encode_as_ext, &calls);
    EXPECT_EQ(u8(out), "Resource( \"res://materials/stone\")");
    EXPECT_EQ(calls, 2);

    // Without a file of its own, or embedded in another, a resource is written with its stored properties.
    Ref<Resource> loose;
    loose.instance();
    loose->set_name("pebble");
    const char* loose_text =
        "Object(Resource,\"resource_local_to_scene\":false,\"resource_name\":\"pebble\",\"script\":null)\n";
    EXPECT_EQ(written(loose), loose_text);
    loose->set_path("res://rocks.tres::2");
    EXPECT_EQ(written(loose), loose_text);

    // A plain object's value written through a store function takes the encoder too.
    Array list;
    list.push_back(stone);
    std::string pieces;
    calls = 0;
    VariantWriter::write(
        list,
        [](void* p_ud, const String& p_text) -> Error {
            *static_cast<std::string*>(p_ud) += u8(p_text);
            return OK;
        },
        &pieces, encode_as_ext, &calls);
    EXPECT_EQ(pieces, "[ Resource( \"res://materials/stone\") ]");
    EXPECT_EQ(calls, 1);
}

TEST_F(VariantTextObjectTest, ResourceFormsLoadThroughTheLoader) {
    Ref<TextProbeLoader> loader;
    loader.instance();
    ResourceLoader::add_resource_format_loader(loader);

    Parsed p = parse(
        "[ Resource( \"res://a.tprobe\" ), ExtResource(\"b.tprobe\"), SubResource(\"res://a.tprobe\") ]");
    ASSERT_EQ(p.err, OK) << p.message;
    Array list = p.value;
    ASSERT_EQ(list.size(), 3);
    RES a = list[0];
    RES b = list[1];
    ASSERT_TRUE(a.is_valid() && b.is_valid());
    EXPECT_EQ(u8(a->get_path()), "res://a.tprobe");
    EXPECT_EQ(u8(b->get_path()), "res://b.tprobe");
    EXPECT_EQ(list[2].operator Object*(), a.ptr()); // the second load comes from the cache

    // What the writer makes of a loaded resource reads back as the same resource.
    p = parse(written(a));
    ASSERT_EQ(p.err, OK) << p.message;
    EXPECT_EQ(p.value.operator Object*(), a.ptr());

    ReportCatcher catcher; // the loader reports the path it cannot read
    p = parse("Resource( \"res://missing.none\" )");
    EXPECT_EQ(p.err, ERR_PARSE_ERROR);
    EXPECT_EQ(p.message, "Can't load resource at path: 'res://missing.none'.");
    p = parse("Resource( \"res://a.tprobe\" ]");
    EXPECT_EQ(p.message, "Expected ')'");
    p = parse("Resource \"res://a.tprobe\" )");
    EXPECT_EQ(p.message, "Expected '('");
    ResourceLoader::remove_resource_format_loader(loader);
}

TEST_F(VariantTextObjectTest, ResourceCallbacksTakeTheirForms) {
    struct Table {
        Ref<Resource> sub;
        int calls = 0;
    } table;
    table.sub.instance();
    VP::ResourceParser rp;
    rp.user_data = &table;
    rp.parse_sub_resource = [](void* p_ud, VP::Stream* p_stream, Ref<Resource>& r_res, int& line,
                               String& err) -> Error {
        Table* t = static_cast<Table*>(p_ud);
        t->calls++;
        VP::Token token;
        VP::get_token(p_stream, token, line, err);
        if (token.kind != VP::TK_NUMBER) {
            err = "Expected the sub-resource's id";
            return ERR_INVALID_DATA;
        }
        VP::get_token(p_stream, token, line, err);
        r_res = t->sub;
        return OK;
    };
    VP::StreamString s(s8("SubResource( 2 )"));
    V value;
    String err;
    int line = 1;
    ASSERT_EQ(VP::parse(&s, value, err, line, &rp), OK) << u8(err);
    EXPECT_EQ(value.operator Object*(), table.sub.ptr());

    VP::StreamString bad(s8("SubResource( x )"));
    value = "untouched";
    EXPECT_EQ(VP::parse(&bad, value, err, line, &rp), ERR_INVALID_DATA);
    EXPECT_EQ(u8(err), "Expected the sub-resource's id");
    EXPECT_EQ(u8(String(value)), "untouched");
    EXPECT_EQ(table.calls, 2);
}

} // namespace
