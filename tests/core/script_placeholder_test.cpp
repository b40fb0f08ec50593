#include <gtest/gtest.h>

#include <string>

#include "core/script_language.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/string_text.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ToyLanguage;
using orvik::test::ToyScript;
using orvik::test::u8;

// A placeholder of a script with the properties "hp" (default 10) and
// "name" (default "x") and the constant "LIMIT".
class PlaceholderTest : public orvik::test::ObjectNamesTestBase {
protected:
    ToyLanguage language;
    Ref<ToyScript> script;
    Object owner;
    PlaceHolderScriptInstance* ph = nullptr;

    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        orvik::test::ensure_toy_script_class();
        script.instance();
        script->add_property("hp", 10);
        script->add_property("name", "x");
        script->constants["LIMIT"] = 99;
        ph = memnew(PlaceHolderScriptInstance(&language, script, &owner));
        ph->update(script->properties, script->defaults);
    }
    void TearDown() override {
        if (ph) memdelete(ph);
    }
    bool has_value(const char* p_name) {
        // A stored value shows as a property that is not at its default.
        List<PropertyInfo> list;
        ph->get_property_list(&list);
        for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) {
            if (E->get().name == p_name) return !(E->get().usage & PROPERTY_USAGE_AT_SCRIPT_DEFAULT);
        }
        return false;
    }
};

TEST_F(PlaceholderTest, ValuesEqualToTheDefaultAreNotKept) {
    EXPECT_FALSE(has_value("hp"));
    EXPECT_TRUE(ph->set("hp", 10)); // the default: handled, nothing stored
    EXPECT_FALSE(has_value("hp"));
    EXPECT_TRUE(ph->set("hp", 4));
    EXPECT_TRUE(has_value("hp"));
    EXPECT_FALSE(has_value("name")); // marks exactly the properties without a value
    EXPECT_TRUE(ph->set("hp", 10)); // back to the default: the entry goes
    EXPECT_FALSE(has_value("hp"));
    EXPECT_FALSE(ph->set("unknown", 1));

    Variant v;
    EXPECT_TRUE(ph->get("hp", v));
    EXPECT_EQ(int(v), 10); // the script's default
    EXPECT_TRUE(ph->get("LIMIT", v));
    EXPECT_EQ(int(v), 99);
    EXPECT_FALSE(ph->get("unknown", v));
    bool valid = false;
    EXPECT_EQ(ph->get_property_type("LIMIT", &valid), Variant::INT);
    EXPECT_TRUE(valid);
    EXPECT_EQ(ph->get_property_type("hp", &valid), Variant::NIL); // no value held
    EXPECT_FALSE(valid);
}

TEST_F(PlaceholderTest, UpdateDropsGoneAndDefaultValues) {
    ph->set("hp", 4);
    ph->set("name", "y");
    // "name" is no longer listed; the default of "hp" becomes its value.
    script->properties.clear();
    script->defaults.clear();
    script->add_property("hp", 4);
    ph->update(script->properties, Map<StringName, Variant>());
    EXPECT_FALSE(has_value("hp"));
    Variant v;
    EXPECT_FALSE(ph->get("name", v));

    // A changed type without a new default keeps the old value.
    ph->set("hp", 7);
    script->defaults.clear();
    script->properties.clear();
    script->properties.push_back(PropertyInfo(Variant::STRING, "hp"));
    ph->update(script->properties, Map<StringName, Variant>());
    EXPECT_TRUE(ph->get("hp", v));
    EXPECT_EQ(int(v), 7);
}

TEST_F(PlaceholderTest, FallbackModeKeepsAnyPropertyByName) {
    script->fallback = true;
    EXPECT_FALSE(ph->set("hp", 3)); // left to the fallback
    bool valid = true;
    ph->property_set_fallback("mana", 5, &valid);
    EXPECT_FALSE(valid); // stored, yet reported as not handled
    ph->property_set_fallback("mana", 6, &valid);
    List<PropertyInfo> list;
    ph->get_property_list(&list);
    int mana_entries = 0;
    for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) {
        if (E->get().name == "mana") {
            mana_entries++;
            EXPECT_EQ(E->get().usage, 8197u);
        }
    }
    EXPECT_EQ(mana_entries, 1);
    EXPECT_EQ(int(ph->property_get_fallback("mana", &valid)), 6);
    EXPECT_TRUE(valid);
    Variant v;
    EXPECT_TRUE(ph->get("LIMIT", v)); // constants answer in fallback mode too
    EXPECT_FALSE(ph->get("hp", v));   // defaults do not
    EXPECT_FALSE(ph->has_method("anything"));

    script->fallback = false;
    ph->property_set_fallback("other", 1, &valid);
    EXPECT_EQ(ph->property_get_fallback("other", &valid).get_type(), Variant::NIL);
    EXPECT_FALSE(valid);
}

TEST_F(PlaceholderTest, CallsDoNothingAndTheScriptHearsTheEnd) {
    script->add_method("run", [](Object*, const Variant**, int, Variant::CallError&) { return Variant(1); });
    EXPECT_TRUE(ph->has_method("run"));
    EXPECT_EQ(ph->call("run", 1).get_type(), Variant::NIL);
    Variant::CallError ce;
    EXPECT_EQ(ph->call("run", nullptr, 0, ce).get_type(), Variant::NIL);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_INVALID_METHOD);
    EXPECT_TRUE(ph->is_placeholder());
    EXPECT_EQ(ph->get_rpc_mode("run"), MultiplayerAPI::RPC_MODE_DISABLED);
    EXPECT_EQ(ph->get_language(), &language);
    EXPECT_EQ(ph->get_owner(), &owner);
    memdelete(ph);
    ph = nullptr;
    EXPECT_EQ(script->placeholders_erased, 1);
}

} // namespace
