#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_db.h"
#include "core/script_language.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/string_text.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ToyScript;
using orvik::test::ToyScriptInstance;
using orvik::test::u8;

class ScriptInstanceTest : public orvik::test::ObjectNamesTestBase {
protected:
    Ref<ToyScript> script;
    Object owner;
    std::vector<int> counts; // argument count of each call of "count"

    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        orvik::test::ensure_toy_script_class();
        script.instance();
        script->add_method("count", [this](Object*, const Variant**, int p_argcount, Variant::CallError&) {
            counts.push_back(p_argcount);
            return Variant(p_argcount);
        });
    }
    void TearDown() override { owner.set_script(RefPtr()); }
    ToyScriptInstance* instance() {
        if (!owner.get_script_instance()) owner.set_script(script.get_ref_ptr());
        return static_cast<ToyScriptInstance*>(owner.get_script_instance());
    }
};

TEST_F(ScriptInstanceTest, FixedArgumentCallsEndAtTheFirstNil) {
    ScriptInstance* si = instance();
    EXPECT_EQ(int(si->call("count", 1, Variant(), 3)), 1);
    EXPECT_EQ(int(si->call("count")), 0);
    si->call_multilevel("count", 1, 2, 3, 4, 5, 6, 7, 8);
    const Variant* args[] = {};
    si->call_multilevel_reversed("count", args, 0);
    EXPECT_EQ(counts, (std::vector<int>{1, 0, 8, 0}));
    // The call error is dropped: an unknown method just gives Nil.
    EXPECT_EQ(si->call("missing", 1).get_type(), Variant::NIL);
}

TEST_F(ScriptInstanceTest, PropertyStateHoldsStoredPropertiesTheInstanceAnswers) {
    script->add_property("kept", 4);
    script->add_property("shown_only", 5, PROPERTY_USAGE_EDITOR);
    script->properties.push_back(PropertyInfo(Variant::INT, "unanswered")); // stored, but get answers false
    List<Pair<StringName, Variant>> state;
    state.push_back(Pair<StringName, Variant>("earlier", 1));
    instance()->get_property_state(state);
    ASSERT_EQ(state.size(), 2);
    EXPECT_EQ(u8(String(state.back()->get().first)), "kept");
    EXPECT_EQ(int(state.back()->get().second), 4);
}

TEST_F(ScriptInstanceTest, BaseFallbacksHandleNothing) {
    ScriptInstance* si = instance();
    bool valid = true;
    EXPECT_TRUE(si->to_string(&valid).empty());
    EXPECT_FALSE(valid);
    valid = true;
    si->property_set_fallback("x", 1, &valid);
    EXPECT_FALSE(valid);
    valid = true;
    EXPECT_EQ(si->property_get_fallback("x", &valid).get_type(), Variant::NIL);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(si->is_placeholder());
    // The owner falls back to its own text form.
    EXPECT_EQ(owner.to_string().find("[Object:"), 0);
}

// Script methods as scripts see them, called by name.
Variant script_call(Object* p_object, const char* p_method, const Variant& p_arg = Variant()) {
    const Variant* args[] = {&p_arg};
    Variant::CallError ce;
    Variant r = p_object->call(p_method, args, p_arg.get_type() == Variant::NIL ? 0 : 1, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK) << p_method;
    return r;
}

TEST_F(ScriptInstanceTest, ScriptMethodsGiveScriptValues) {
    script->add_property("speed", 3.5);
    script->signals.push_back(MethodInfo("hit"));
    script->constants["MAX"] = 9;
    EXPECT_EQ(double(script_call(script.ptr(), "get_property_default_value", "speed")), 3.5);
    EXPECT_EQ(script_call(script.ptr(), "get_property_default_value", "none").get_type(), Variant::NIL);
    const Dictionary constants = script_call(script.ptr(), "get_script_constant_map");
    EXPECT_EQ(int(constants["MAX"]), 9);
    EXPECT_EQ(Array(script_call(script.ptr(), "get_script_property_list")).size(), 1);
    EXPECT_EQ(u8(String(Dictionary(Array(script_call(script.ptr(), "get_script_signal_list"))[0])["name"])), "hit");
    EXPECT_EQ(Array(script_call(script.ptr(), "get_script_method_list")).size(), 1);
    script_call(script.ptr(), "set_source_code", "say hi");
    EXPECT_EQ(u8(String(script->get("source_code"))), "say hi");
    EXPECT_TRUE(bool(script_call(script.ptr(), "instance_has", Variant(&owner))) == false);
    instance();
    EXPECT_TRUE(bool(script_call(script.ptr(), "instance_has", Variant(&owner))));

    // "source_code" is neither stored nor shown.
    List<PropertyInfo> props;
    script->get_property_list(&props);
    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next()) {
        if (E->get().name == "source_code") EXPECT_EQ(E->get().usage, 0u);
    }
    // A language without constants gives an empty map.
    script->constants.clear();
    EXPECT_TRUE(Dictionary(script_call(script.ptr(), "get_script_constant_map")).empty());
}

} // namespace
