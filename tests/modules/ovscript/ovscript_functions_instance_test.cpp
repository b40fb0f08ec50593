// inst2dict and dict2inst over a toy language that answers the host
// interface: a file class A with an inner class B holding an inner class C.

#include <map>

#include "core/node_path.h"
#include "modules/ovscript/ovscript_functions_host.h"
#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/ovscript_functions_test_support.h"
#include "tests/support/toy_script.h"

namespace orvik::test::ovscript {
namespace {

using F = OVScriptFunctions;

struct ToyClass {
    Script* owner = nullptr;
    StringName name;
    std::map<StringName, Script*> inner;
    std::vector<StringName> members; // slot order
    bool needs_arguments = false;
};

class ToyHost : public OVScriptFunctionsHost {
public:
    ToyLanguage language;
    std::map<Script*, ToyClass> classes;
    std::vector<Object*> made;

    ~ToyHost() override {
        for (Object* object : made) memdelete(object);
    }

    ScriptLanguage* get_language() override { return &language; }
    Script* get_instance_class(ScriptInstance* p_instance) override {
        Script* script = p_instance->get_script().ptr();
        return classes.count(script) ? script : nullptr;
    }
    bool is_language_class(Script* p_script) override { return classes.count(p_script) != 0; }
    Script* get_owner_class(Script* p_class) override { return classes.at(p_class).owner; }
    StringName get_class_name(Script* p_class) override { return classes.at(p_class).name; }
    Script* get_inner_class(Script* p_class, const StringName& p_name) override {
        const auto& inner = classes.at(p_class).inner;
        const auto found = inner.find(p_name);
        return found == inner.end() ? nullptr : found->second;
    }
    void get_member_slots(Script* p_class, List<Pair<StringName, int>>* r_slots) override {
        const ToyClass& info = classes.at(p_class);
        for (size_t i = 0; i < info.members.size(); i++)
            r_slots->push_back(Pair<StringName, int>(info.members[i], int(i)));
    }
    Variant get_member(ScriptInstance* p_instance, int p_slot) override {
        ToyScriptInstance* instance = static_cast<ToyScriptInstance*>(p_instance);
        return instance->values[classes.at(instance->script.ptr()).members[size_t(p_slot)]];
    }
    Variant instance_new(Script* p_class, Variant::CallError& r_error) override {
        if (classes.at(p_class).needs_arguments) {
            r_error.error = Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
            r_error.argument = 1;
            return Variant();
        }
        Object* object = memnew(Object);
        object->set_script(Ref<Script>(p_class).get_ref_ptr());
        made.push_back(object);
        return object;
    }
    void set_member(Object* p_object, int p_slot, const Variant& p_value) override {
        ToyScriptInstance* instance = static_cast<ToyScriptInstance*>(p_object->get_script_instance());
        instance->values[classes.at(instance->script.ptr()).members[size_t(p_slot)]] = p_value;
    }
};

class OVScriptFunctionsInstanceTest : public OVScriptTest {
protected:
    ToyHost host;
    Ref<ToyScript> a, b, c, other;

    Ref<ToyScript> make_class(const char* p_name, Script* p_owner, std::vector<StringName> p_members) {
        Ref<ToyScript> script = memnew(ToyScript(&host.language));
        ToyClass info;
        info.owner = p_owner;
        info.name = p_name;
        info.members = p_members;
        for (const StringName& m : p_members) script->add_property(m, Variant());
        if (p_owner) host.classes.at(p_owner).inner[p_name] = script.ptr();
        host.classes[script.ptr()] = info;
        return script;
    }

    void SetUp() override {
        OVScriptTest::SetUp();
        ensure_toy_script_class();
        a = make_class("A", nullptr, {"top"});
        a->set_path("res://instance_test_a.toy");
        b = make_class("B", a.ptr(), {});
        c = make_class("C", b.ptr(), {"x", "y"});
        other = Ref<ToyScript>(memnew(ToyScript(&host.language))); // of the language, but no class of it
        other->set_path("res://instance_test_other.toy");
        installed = OVScriptFunctions::get_host();
        OVScriptFunctions::set_host(&host);
    }
    // The language's own host (when registered) comes back for later tests.
    void TearDown() override { OVScriptFunctions::set_host(installed); }
    OVScriptFunctionsHost* installed = nullptr;

    Object* instance_of(const Ref<ToyScript>& p_script) {
        Object* object = memnew(Object);
        object->set_script(p_script.get_ref_ptr());
        host.made.push_back(object);
        return object;
    }
};

TEST_F(OVScriptFunctionsInstanceTest, InnerClassInstanceRoundTrips) {
    Object* object = instance_of(c);
    static_cast<ToyScriptInstance*>(object->get_script_instance())->values["x"] = 42;
    static_cast<ToyScriptInstance*>(object->get_script_instance())->values["y"] = "why";

    const BuiltinOutcome made = call_builtin(F::INST2DICT, {object});
    ASSERT_EQ(describe_error(made.error), "ok");
    const Dictionary dict = made.result;
    EXPECT_EQ(to_std(String(Variant(dict.keys()))), "[@subpath, @path, x, y]");
    EXPECT_EQ(describe_value(dict["@subpath"]), "NodePath:B/C");
    EXPECT_EQ(describe_value(dict["@path"]), "String:\"res://instance_test_a.toy\"");
    EXPECT_EQ(describe_value(dict["x"]), "int:42");

    Dictionary changed = dict.duplicate();
    changed["x"] = 7;
    changed["not_a_member"] = 1;
    const BuiltinOutcome rebuilt = call_builtin(F::DICT2INST, {changed});
    ASSERT_EQ(describe_error(rebuilt.error), "ok");
    Object* copy = rebuilt.result;
    ASSERT_TRUE(copy && copy != object);
    ToyScriptInstance* instance = static_cast<ToyScriptInstance*>(copy->get_script_instance());
    EXPECT_EQ(instance->script.ptr(), c.ptr());
    EXPECT_EQ(describe_value(instance->values["x"]), "int:7");
    EXPECT_EQ(describe_value(instance->values["y"]), "String:\"why\"");
    EXPECT_FALSE(instance->values.has("not_a_member"));

    // The file's own class has an empty subpath.
    const Dictionary top = call_builtin(F::INST2DICT, {instance_of(a)}).result;
    EXPECT_EQ(describe_value(top["@subpath"]), "NodePath:");
}

TEST_F(OVScriptFunctionsInstanceTest, Inst2dictFailures) {
    Object* plain = memnew(Object);
    host.made.push_back(plain);
    Object* freed = memnew(Object);
    const Variant freed_value = freed;
    memdelete(freed);
    Ref<ToyScript> stray = make_class("Stray", nullptr, {});
    stray->set_path("user://stray.toy");

    EXPECT_EQ(describe_call(F::INST2DICT, {Variant()}), "null => ok");
    EXPECT_EQ(describe_call(F::INST2DICT, {5}), "null => invalid argument 0 RID");
    EXPECT_EQ(describe_call(F::INST2DICT, {freed_value}), "null => ok");
    EXPECT_EQ(describe_call(F::INST2DICT, {plain}), "String:\"Not a script with an instance\" => invalid argument 0 Dictionary");
    EXPECT_EQ(describe_call(F::INST2DICT, {instance_of(other)}),
              "String:\"Not based on a script\" => invalid argument 0 Dictionary");
    EXPECT_EQ(describe_call(F::INST2DICT, {instance_of(stray)}),
              "String:\"Not based on a resource file\" => invalid argument 0 Dictionary");

    // An instance of another language is not one of this language's.
    ToyLanguage foreign;
    Ref<ToyScript> foreign_script = memnew(ToyScript(&foreign));
    EXPECT_EQ(describe_call(F::INST2DICT, {instance_of(foreign_script)}),
              "String:\"Not a script with an instance\" => invalid argument 0 Dictionary");
}

TEST_F(OVScriptFunctionsInstanceTest, Dict2instFailures) {
    auto dict_of = [](const char* p_path, const Variant& p_subpath) {
        Dictionary d;
        if (p_path) d["@path"] = p_path;
        if (p_subpath.get_type() != Variant::NIL) d["@subpath"] = p_subpath;
        return d;
    };
    ReportCatcher catcher; // the failed load reports on its own
    EXPECT_EQ(describe_call(F::DICT2INST, {5}), "null => invalid argument 0 Dictionary");
    EXPECT_EQ(describe_call(F::DICT2INST, {dict_of(nullptr, Variant())}),
              "String:\"Invalid instance dictionary format (missing @path)\" => invalid argument 0 Object");
    EXPECT_EQ(describe_call(F::DICT2INST, {dict_of("res://instance_test_missing.toy", Variant())}),
              "String:\"Invalid instance dictionary format (can't load script at @path)\" => invalid argument 0 "
              "Object");
    EXPECT_EQ(describe_call(F::DICT2INST, {dict_of("res://instance_test_other.toy", Variant())}),
              "String:\"Invalid instance dictionary format (invalid script at @path)\" => invalid argument 0 Object");
    EXPECT_EQ(describe_call(F::DICT2INST, {dict_of("res://instance_test_a.toy", NodePath("B/Missing"))}),
              "String:\"Invalid instance dictionary (invalid subclasses)\" => invalid argument 0 Object");
    EXPECT_EQ(host.classes.at(b.ptr()).inner.size(), 1u);

    host.classes.at(c.ptr()).needs_arguments = true;
    EXPECT_EQ(describe_call(F::DICT2INST, {dict_of("res://instance_test_a.toy", NodePath("B/C"))}),
              "null => too few 1");
    // Without the key, the file's own class is made.
    const Variant top = call_builtin(F::DICT2INST, {dict_of("res://instance_test_a.toy", Variant())}).result;
    ASSERT_TRUE(static_cast<Object*>(top));
    EXPECT_EQ(static_cast<Object*>(top)->get_script_instance()->get_script().ptr(), a.ptr());
}

} // namespace
} // namespace orvik::test::ovscript
