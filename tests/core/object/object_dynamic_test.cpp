// Properties, metadata and calls by name on any object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_db.h"
#include "core/resource.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/object/fake_script_instance.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_printer.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::FakeScriptInstance;
using orvik::test::ReportCatcher;
using orvik::test::u8;

class DyThing : public Object {
    ORVCLASS(DyThing, Object)

public:
    Vector2 position = Vector2(1, 2);
    Dictionary dict;
    String caption = "hello";
    String empty_caption;
    int sum = 0;
    std::vector<std::string> calls;

    void set_position(const Vector2& p_position) { position = p_position; }
    Vector2 get_position() const { return position; }
    void set_dict(const Dictionary& p_dict) { dict = p_dict; }
    Dictionary get_dict() const { return dict; }
    void set_caption(const String& p_caption) { caption = p_caption; }
    String get_caption() const { return caption; }
    void set_empty_caption(const String& p_caption) { empty_caption = p_caption; }
    String get_empty_caption() const { return empty_caption; }
    int add(int p_a, int p_b) { return p_a + p_b; }
    void poke(int p_value) { calls.push_back("class poke " + std::to_string(p_value)); }
    Variant count_args(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_OK;
        int64_t total = 0;
        for (int i = 0; i < p_argcount; i++) total += int64_t(*p_args[i]);
        sum = int(total);
        return p_argcount;
    }
    // Empties the array it was handed before it reads its arguments.
    Array* victim = nullptr;
    Variant clear_then_join(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_OK;
        if (victim) victim->clear();
        String joined;
        for (int i = 0; i < p_argcount; i++) joined += String(*p_args[i]);
        return joined;
    }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_position", &DyThing::set_position);
        ClassDB::bind_method("get_position", &DyThing::get_position);
        ClassDB::bind_method("set_dict", &DyThing::set_dict);
        ClassDB::bind_method("get_dict", &DyThing::get_dict);
        ClassDB::bind_method("set_caption", &DyThing::set_caption);
        ClassDB::bind_method("get_caption", &DyThing::get_caption);
        ClassDB::bind_method("set_empty_caption", &DyThing::set_empty_caption);
        ClassDB::bind_method("get_empty_caption", &DyThing::get_empty_caption);
        ClassDB::bind_method("add", &DyThing::add);
        ClassDB::bind_method("poke", &DyThing::poke);
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "count_args", &DyThing::count_args,
                                    MethodInfo("count_args"));
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "clear_then_join", &DyThing::clear_then_join,
                                    MethodInfo("clear_then_join"));
        ClassDB::add_property("DyThing", PropertyInfo(Variant::VECTOR2, "position"), "set_position",
                              "get_position");
        ClassDB::add_property("DyThing", PropertyInfo(Variant::DICTIONARY, "dict"), "set_dict", "get_dict");
        ClassDB::add_property("DyThing",
                              PropertyInfo(Variant::STRING, "caption", PROPERTY_HINT_NONE, "",
                                           PROPERTY_USAGE_DEFAULT_INTL),
                              "set_caption", "get_caption");
        ClassDB::add_property("DyThing",
                              PropertyInfo(Variant::STRING, "empty_caption", PROPERTY_HINT_NONE, "",
                                           PROPERTY_USAGE_DEFAULT_INTL),
                              "set_empty_caption", "get_empty_caption");
    }
};

// A resource with one stored value of any kind.
class DyResource : public Resource {
    ORVCLASS(DyResource, Resource)

public:
    Variant inner;
    void set_inner(const Variant& p_inner) { inner = p_inner; }
    Variant get_inner() const { return inner; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_inner", &DyResource::set_inner);
        ClassDB::bind_method("get_inner", &DyResource::get_inner);
        ClassDB::add_property("DyResource", PropertyInfo(Variant::NIL, "inner"), "set_inner", "get_inner");
    }
};

class ObjectDynamicTest : public orvik::test::ObjectNamesTestBase {
protected:
    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        ClassDB::register_class<DyThing>();
    }
};

std::vector<std::string> names_of(const List<PropertyInfo>& p_list) {
    std::vector<std::string> names;
    for (const List<PropertyInfo>::Element* E = p_list.front(); E; E = E->next()) names.push_back(u8(E->get().name));
    return names;
}

Vector<StringName> path(std::initializer_list<const char*> p_names) {
    Vector<StringName> ret;
    for (const char* n : p_names) ret.push_back(StringName(n));
    return ret;
}

} // namespace

TEST_F(ObjectDynamicTest, SetAndGetTryEachSourceInTurn) {
    DyThing* obj = memnew(DyThing);
    bool valid = false;

    obj->set("position", Vector2(5, 6), &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(obj->position, Vector2(5, 6));
    EXPECT_EQ(Vector2(obj->get("position", &valid)), Vector2(5, 6));
    EXPECT_TRUE(valid);

    // A name no source knows: nothing changes and the flag says so.
    obj->set("nowhere", 1, &valid);
    EXPECT_FALSE(valid);
    valid = true;
    EXPECT_EQ(obj->get("nowhere", &valid).get_type(), Variant::NIL);
    EXPECT_FALSE(valid);

    // A script property hides the class property of the same name, both ways.
    FakeScriptInstance* script = memnew(FakeScriptInstance);
    script->add_property("position", 7);
    obj->set_script_instance(script);
    obj->set("position", 8, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(int(obj->get("position")), 8);
    EXPECT_EQ(obj->position, Vector2(5, 6));
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, MetaPropertyCopiesOnWriteAndSharesOnRead) {
    DyThing* obj = memnew(DyThing);
    Dictionary mine;
    mine["a"] = 1;
    obj->set("__meta__", mine);
    mine["b"] = 2; // the object took a copy
    EXPECT_FALSE(obj->has_meta("b"));
    EXPECT_TRUE(obj->has_meta("a"));

    Dictionary theirs = obj->get("__meta__");
    theirs["c"] = 3; // the object's own Dictionary
    EXPECT_EQ(int(obj->get_meta("c")), 3);

    obj->set("__meta__", 42); // not a Dictionary: empty metadata
    EXPECT_FALSE(obj->has_meta("a"));
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, MetadataKeepsItsOrderAndNilRemoves) {
    Object* obj = memnew(Object);
    obj->set_meta("one", 1);
    obj->set_meta("two", 2);
    obj->set_meta("three", 3);
    obj->set_meta("one", 11); // keeps its place
    obj->set_meta("two", Variant());
    obj->set_meta("missing", Variant()); // nothing to remove
    obj->remove_meta("never");

    List<String> names;
    obj->get_meta_list(&names);
    std::vector<std::string> listed;
    for (const List<String>::Element* E = names.front(); E; E = E->next()) listed.push_back(u8(E->get()));
    EXPECT_EQ(listed, (std::vector<std::string>{"one", "three"}));
    PoolVector<String> bound = obj->_get_meta_list_bind();
    ASSERT_EQ(bound.size(), 2);
    EXPECT_EQ(u8(bound[1]), "three");
    EXPECT_EQ(int(obj->get_meta("one")), 11);

    ReportCatcher reports;
    EXPECT_EQ(int(obj->get_meta("two", 5)), 5);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(obj->get_meta("two").get_type(), Variant::NIL);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Method failed. Returning: Variant()");
    EXPECT_EQ(reports.last().message, "The object does not have any 'meta' values with the key 'two'.");
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, IndexedPathsReadAndWriteMembers) {
    DyThing* obj = memnew(DyThing);
    bool valid = false;
    EXPECT_EQ(double(obj->get_indexed(path({"position", "x"}), &valid)), 1.0);
    EXPECT_TRUE(valid);

    obj->set_indexed(path({"position", "x"}), 9, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(obj->position, Vector2(9, 2));

    // Through the script-visible form, with the property path syntax.
    obj->_set_indexed_bind(NodePath(":position:y"), 4);
    EXPECT_EQ(obj->position, Vector2(9, 4));
    EXPECT_EQ(double(obj->_get_indexed_bind(NodePath(":position:y"))), 4.0);

    // An inner read that fails changes nothing.
    obj->dict["inner"] = Vector2(1, 1);
    obj->set_indexed(path({"position", "nope", "x"}), 3, &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(obj->position, Vector2(9, 4));

    obj->set_indexed(Vector<StringName>(), 3, &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(obj->get_indexed(Vector<StringName>(), &valid).get_type(), Variant::NIL);
    EXPECT_FALSE(valid);
    // A failed first read is not stopped early: the next read runs on Nil.
    obj->get_indexed(path({"nowhere", "x"}), &valid);
    EXPECT_FALSE(valid);
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, StaticPropertyTypes) {
    DyThing* obj = memnew(DyThing);
    struct Case {
        std::initializer_list<const char*> names;
        Variant::Type type;
        bool valid;
    };
    const Case cases[] = {
        {{"position"}, Variant::VECTOR2, true},
        {{"position", "x"}, Variant::REAL, true},
        {{"position", "q"}, Variant::NIL, false},
        {{"dict", "anything"}, Variant::NIL, false}, // a Dictionary's members are only known at run time
        {{"nowhere"}, Variant::NIL, false},
        {{}, Variant::NIL, false},
    };
    for (const Case& c : cases) {
        bool valid = !c.valid;
        EXPECT_EQ(obj->get_static_property_type_indexed(path(c.names), &valid), c.type);
        EXPECT_EQ(valid, c.valid);
    }
    FakeScriptInstance* script = memnew(FakeScriptInstance);
    script->add_property("speed", 1.5);
    obj->set_script_instance(script);
    bool valid = false;
    EXPECT_EQ(obj->get_static_property_type("speed", &valid), Variant::REAL);
    EXPECT_TRUE(valid);
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, PropertyListOrderWithScriptAndMetadata) {
    DyThing* obj = memnew(DyThing);
    FakeScriptInstance* script = memnew(FakeScriptInstance);
    script->add_property("speed", 1.5);
    obj->set_script_instance(script);
    obj->set_meta("note", 1);

    List<PropertyInfo> plain;
    obj->get_property_list(&plain);
    EXPECT_EQ(names_of(plain), (std::vector<std::string>{"DyThing", "position", "dict", "caption", "empty_caption",
                                                         "script", "__meta__", "Script Variables", "speed"}));
    EXPECT_EQ(plain.back()->get().type, Variant::REAL);
    const PropertyInfo& meta = plain[6];
    EXPECT_EQ(meta.usage, 1048581u);
    const PropertyInfo& script_entry = plain[5];
    EXPECT_EQ(script_entry.class_name, StringName("Script"));
    EXPECT_EQ(script_entry.hint, PROPERTY_HINT_RESOURCE_TYPE);

    List<PropertyInfo> reversed;
    obj->get_property_list(&reversed, true);
    EXPECT_EQ(names_of(reversed), (std::vector<std::string>{"Script Variables", "speed", "DyThing", "position", "dict",
                                                            "caption", "empty_caption", "script", "__meta__"}));
    EXPECT_EQ(obj->_get_property_list_bind().size(), 9);
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, CallsReachTheScriptThenTheClass) {
    DyThing* obj = memnew(DyThing);
    Variant::CallError ce;
    Variant a = 2, b = 3;
    const Variant* args[] = {&a, &b};
    EXPECT_EQ(int(obj->call("add", args, 2, ce)), 5);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    obj->call("nothing_here", args, 2, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_INVALID_METHOD);

    // The fixed form ends the arguments at the first Nil.
    obj->call("count_args", 1, Variant(), 3);
    EXPECT_EQ(obj->sum, 1);

    FakeScriptInstance* script = memnew(FakeScriptInstance);
    script->add_method("add", [](const Variant**, int, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.argument = 3;
        return Variant();
    });
    obj->set_script_instance(script);
    // The script rejected the call: the class's method is not tried.
    EXPECT_EQ(obj->call("add", args, 2, ce).get_type(), Variant::NIL);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    // The script has no such method: the class's is.
    obj->call("poke", 4);
    EXPECT_EQ(obj->calls, (std::vector<std::string>{"class poke 4"}));

    EXPECT_TRUE(obj->has_method("add"));
    EXPECT_TRUE(obj->has_method("free"));
    EXPECT_FALSE(obj->has_method("nothing_here"));
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, MultilevelCallsRunScriptAndClassInBothOrders) {
    DyThing* obj = memnew(DyThing);
    FakeScriptInstance* script = memnew(FakeScriptInstance);
    std::vector<std::string>* calls = &obj->calls;
    script->add_method("poke", [calls](const Variant** p_args, int, Variant::CallError&) {
        calls->push_back("script poke " + std::to_string(int(*p_args[0])));
        return Variant();
    });
    obj->set_script_instance(script);
    obj->call_multilevel("poke", 1);
    Variant two = 2;
    const Variant* args[] = {&two};
    obj->call_multilevel_reversed("poke", args, 1);
    EXPECT_EQ(obj->calls, (std::vector<std::string>{"script poke 1", "class poke 1", "class poke 2", "script poke 2"}));
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, FreeByCallFreesPlainObjectsOnly) {
    Object* plain = memnew(Object);
    const ObjectID id = plain->get_instance_id();
    Variant::CallError ce;
    Variant ignored = 5;
    const Variant* args[] = {&ignored};
    EXPECT_EQ(plain->call("free", args, 1, ce).get_type(), Variant::NIL);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

    // A counted object belongs to its holders: the call is refused.
    Reference* counted = memnew(Reference);
    RefPtr holder(counted);
    ReportCatcher reports;
    counted->call("free", args, 1, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_INVALID_METHOD);
    EXPECT_EQ(ObjectDB::get_instance(counted->get_instance_id()), counted);
    counted->call_multilevel("free");
    EXPECT_EQ(ObjectDB::get_instance(counted->get_instance_id()), counted);
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_TRUE(reports.has_message_containing("Can't free a Reference"));
}

TEST_F(ObjectDynamicTest, CallvTakesAnyNumberOfArgumentsAndReportsFailures) {
    DyThing* obj = memnew(DyThing);
    Array args;
    args.push_back(20);
    args.push_back(22);
    EXPECT_EQ(int(obj->callv("add", args)), 42);

    // More arguments than the on-stack buffer holds.
    Array many;
    for (int i = 1; i <= 300; i++) many.push_back(i);
    EXPECT_EQ(int(obj->callv("count_args", many)), 300);
    EXPECT_EQ(obj->sum, 300 * 301 / 2);

    ReportCatcher reports;
    EXPECT_EQ(obj->callv("nothing_here", args).get_type(), Variant::NIL);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Method failed. Returning: Variant()");
    EXPECT_EQ(reports.last().message.rfind("Error calling method from 'callv': ", 0), 0u);

    // The method may empty the caller's array; its arguments stay readable.
    Array texts;
    texts.push_back(String("a text long enough to live on the heap, "));
    texts.push_back(String("and a second one"));
    obj->victim = &texts;
    EXPECT_EQ(u8(String(obj->callv("clear_then_join", texts))), "a text long enough to live on the heap, and a second one");
    EXPECT_EQ(texts.size(), 0);
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, ScriptVisibleCallChecksItsFirstArgument) {
    DyThing* obj = memnew(DyThing);
    Variant::CallError ce;
    Variant name = "poke", one = 1, as_path = NodePath("poke");
    const Variant* good[] = {&name, &one};
    obj->_call_bind(good, 2, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    EXPECT_EQ(obj->calls, (std::vector<std::string>{"class poke 1"}));

    const Variant* bad[] = {&as_path, &one};
    obj->_call_bind(bad, 2, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(ce.argument, 0);
    EXPECT_EQ(ce.expected, Variant::STRING);
    obj->_call_bind(nullptr, 0, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(obj->calls.size(), 1u);
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, TextFormTranslationAndTranslatableStrings) {
    DyThing* obj = memnew(DyThing);
    EXPECT_EQ(u8(obj->to_string()), "[DyThing:" + std::to_string(obj->get_instance_id()) + "]");
    FakeScriptInstance* script = memnew(FakeScriptInstance);
    obj->set_script_instance(script);
    EXPECT_EQ(u8(obj->to_string()), "[DyThing:" + std::to_string(obj->get_instance_id()) + "]");
    script->has_text_form = true;
    script->text_form = "scripted";
    EXPECT_EQ(u8(obj->to_string()), "scripted");

    // Without a translation server a message comes back unchanged.
    EXPECT_TRUE(obj->can_translate_messages());
    EXPECT_EQ(obj->tr("Hello"), StringName("Hello"));
    obj->set_message_translation(false);
    EXPECT_FALSE(obj->can_translate_messages());

    List<String> strings;
    obj->get_translatable_strings(&strings);
    ASSERT_EQ(strings.size(), 1);
    EXPECT_EQ(u8(strings.front()->get()), "hello");
    memdelete(obj);
}

TEST_F(ObjectDynamicTest, InternalResourcePathsAreClearedThroughNestedValues) {
    Ref<DyResource> outer = memnew(DyResource);
    Ref<DyResource> inner = memnew(DyResource);
    Ref<DyResource> file = memnew(DyResource);
    outer->set_path("res://scene.tscn::1");
    inner->set_path("res://scene.tscn::2");
    file->set_path("res://own_file.tres");
    Array list;
    Dictionary d;
    d["key"] = inner;
    list.push_back(d);
    list.push_back(file);
    outer->inner = list;
    inner->inner = outer; // a cycle: the cleared paths end it

    DyThing* holder = memnew(DyThing);
    holder->dict["r"] = outer;
    holder->clear_internal_resource_paths();
    EXPECT_EQ(u8(outer->get_path()), "");
    EXPECT_EQ(u8(inner->get_path()), "");
    EXPECT_EQ(u8(file->get_path()), "res://own_file.tres");

    // A container that holds itself ends at the nesting limit.
    Array self;
    self.push_back(self);
    holder->_clear_internal_resource_paths(self);
    self.clear();

    inner->inner = Variant();
    outer->inner = Variant();
    memdelete(holder);
}
