// The root class's script-visible interface, and the object's script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_db.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/object/fake_script_instance.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_printer.h"
#include "tests/core/string_text.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::FakeScriptInstance;
using orvik::test::ReportCatcher;
using orvik::test::u8;

class SiNode : public Object {
    ORVCLASS(SiNode, Object)

public:
    std::vector<int> heard;
    int script_changes = 0;
    Variant on_script_changed(const Variant**, int, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_OK;
        script_changes++;
        return Variant();
    }

protected:
    void _notification(int p_what) { heard.push_back(p_what); }
    static void _bind_methods() {
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "on_script_changed", &SiNode::on_script_changed,
                                    MethodInfo("on_script_changed"));
    }
};

// A script whose instances are fake ones; it may refuse to make them and
// declares one signal of its own.
class SiScript : public orvik::test::ToyScript {
    ORVCLASS(SiScript, orvik::test::ToyScript)

public:
    bool instancing = true;
    int made = 0;

    bool can_instance() const override { return instancing; }
    ScriptInstance* instance_create(Object*) override {
        made++;
        FakeScriptInstance* instance = memnew(FakeScriptInstance);
        instance->script = Ref<Script>(this);
        return instance;
    }
    bool has_script_signal(const StringName& p_signal) const override { return p_signal == StringName("hatched"); }
    void get_script_signal_list(List<MethodInfo>* r_signals) const override {
        r_signals->push_back(MethodInfo("hatched"));
    }
};

class ObjectScriptInterfaceTest : public orvik::test::ObjectNamesTestBase {
protected:
    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        ClassDB::register_class<SiNode>();
    }
};

const char* const SCRIPT_NAMES[] = {
    "get_class", "is_class", "set", "get", "set_indexed", "get_indexed", "get_property_list",
    "get_method_list", "notification", "to_string", "get_instance_id", "set_script", "get_script",
    "set_meta", "remove_meta", "get_meta", "has_meta", "get_meta_list", "add_user_signal",
    "has_user_signal", "emit_signal", "call", "call_deferred", "set_deferred", "callv", "has_method",
    "has_signal", "get_signal_list", "get_signal_connection_list", "get_incoming_connections", "connect",
    "disconnect", "is_connected", "set_block_signals", "is_blocking_signals", "property_list_changed_notify",
    "set_message_translation", "can_translate_messages", "tr", "is_queued_for_deletion", "free",
};

const MethodInfo* find_method(const List<MethodInfo>& p_list, const char* p_name) {
    for (const List<MethodInfo>::Element* E = p_list.front(); E; E = E->next()) {
        if (E->get().name == p_name) return &E->get();
    }
    return nullptr;
}

} // namespace

TEST_F(ObjectScriptInterfaceTest, EveryObjectAnswersTheRootInterface) {
    SiNode* node = memnew(SiNode);
    for (const char* name : SCRIPT_NAMES) EXPECT_TRUE(node->has_method(name)) << name;

    List<MethodInfo> methods;
    ClassDB::get_method_list("Object", &methods, true);
    EXPECT_EQ(methods.size(), 40);
    const MethodInfo* call = find_method(methods, "call");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->flags, 129u);
    ASSERT_EQ(call->arguments.size(), 1);
    EXPECT_EQ(u8(call->arguments.front()->get().name), "method");
    const MethodInfo* connect = find_method(methods, "connect");
    ASSERT_NE(connect, nullptr);
    ASSERT_EQ(connect->arguments.size(), 5);
    for (const List<PropertyInfo>::Element* E = connect->arguments.front(); E; E = E->next()) {
        EXPECT_TRUE(E->get().name.empty());
    }
    EXPECT_EQ(connect->arguments[3].type, Variant::ARRAY);
    ASSERT_EQ(connect->default_arguments.size(), 2);
    EXPECT_EQ(connect->default_arguments[0].get_type(), Variant::ARRAY);
    EXPECT_EQ(int(connect->default_arguments[1]), 0);

    for (const char* constant : {"NOTIFICATION_PREDELETE", "CONNECT_DEFERRED", "CONNECT_REFERENCE_COUNTED"}) {
        bool found = false;
        ClassDB::get_integer_constant("SiNode", constant, &found);
        EXPECT_TRUE(found) << constant;
        EXPECT_EQ(ClassDB::get_integer_constant_enum("Object", constant), StringName());
    }
    EXPECT_EQ(ClassDB::get_integer_constant("Object", "CONNECT_ONESHOT"), 4);
    EXPECT_TRUE(ClassDB::has_signal("SiNode", "script_changed"));
    memdelete(node);
}

TEST_F(ObjectScriptInterfaceTest, ScriptCallsThroughTheBoundMethods) {
    SiNode* node = memnew(SiNode);
    Variant self = Variant(static_cast<Object*>(node));

    node->heard.clear();
    node->call("notification", 77);
    EXPECT_EQ(node->heard, (std::vector<int>{77}));
    EXPECT_EQ(node->call("get_meta", "missing").get_type(), Variant::NIL);
    EXPECT_EQ(int64_t(node->call("get_instance_id")), int64_t(node->get_instance_id()));
    EXPECT_EQ(node->call("get_instance_id").get_type(), Variant::INT);
    EXPECT_TRUE(bool(node->call("is_class", "Object")));
    EXPECT_TRUE(bool(node->call("is_class", "SiNode")));
    EXPECT_EQ(u8(node->call("get_class")), "SiNode");
    EXPECT_EQ(u8(node->call("to_string")), u8(node->to_string()));

    // The vararg forms take the rest of the arguments as they come.
    node->call("call", "set_meta", "k", 5);
    EXPECT_EQ(int(node->get_meta("k")), 5);
    node->add_user_signal(MethodInfo("ping"));
    node->call("connect", "ping", self, "set_meta");
    node->call("emit_signal", "ping", "from_signal", 9);
    EXPECT_EQ(int(node->get_meta("from_signal")), 9);
    EXPECT_TRUE(bool(node->call("is_connected", "ping", self, "set_meta")));
    Array connections = node->call("get_signal_connection_list", "ping");
    EXPECT_EQ(connections.size(), 1);
    memdelete(node);
}

TEST_F(ObjectScriptInterfaceTest, SettingTheScriptReplacesTheInstanceAndTellsListeners) {
    SiNode* node = memnew(SiNode);
    node->connect("script_changed", node, "on_script_changed");

    // Nil on an object without a script changes nothing and says nothing.
    bool valid = false;
    node->set("script", Variant(), &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(node->script_changes, 0);

    Reference* script = memnew(Reference);
    RefPtr script_ref(script);
    FakeScriptInstance* instance = memnew(FakeScriptInstance);
    node->set_script_and_instance(script_ref, instance);
    EXPECT_EQ(node->script_changes, 0);
    EXPECT_EQ(node->get_script(), script_ref);
    EXPECT_EQ(static_cast<Object*>(node->get("script")), script);

    ReportCatcher reports;
    FakeScriptInstance* refused = memnew(FakeScriptInstance);
    node->set_script_and_instance(script_ref, refused); // the object already has both
    memdelete(refused);
    EXPECT_EQ(reports.last().error,
              "Condition \"script_instance != nullptr || !script.is_null()\" is true.");
    node->set_script_and_instance(RefPtr(), nullptr);
    EXPECT_EQ(reports.last().error, "Condition \"p_script.is_null()\" is true.");
    node->set_script_and_instance(script_ref, nullptr);
    EXPECT_EQ(reports.last().error, "Condition \"!p_instance\" is true.");
    EXPECT_EQ(node->get_script_instance(), instance);

    node->set("script", Variant(), &valid);
    EXPECT_TRUE(node->get_script().is_null());
    EXPECT_EQ(node->get_script_instance(), nullptr);
    EXPECT_EQ(node->script_changes, 1);

    node->set_script(script_ref);
    EXPECT_EQ(node->script_changes, 2);
    node->set_script(script_ref); // the same script: nothing happens
    EXPECT_EQ(node->script_changes, 2);
    node->set_script_instance(memnew(FakeScriptInstance));
    node->set_script_instance(nullptr); // no instance: no script either, and no signal
    EXPECT_TRUE(node->get_script().is_null());
    EXPECT_EQ(node->script_changes, 2);
    memdelete(node);
}

TEST_F(ObjectScriptInterfaceTest, ScriptsMakeInstancesWhenTheyCan) {
    SiNode* node = memnew(SiNode);
    node->connect("script_changed", node, "on_script_changed");
    Ref<SiScript> script = memnew(SiScript);

    node->set_script(script.get_ref_ptr());
    EXPECT_EQ(script->made, 1);
    ASSERT_NE(node->get_script_instance(), nullptr);
    EXPECT_EQ(node->script_changes, 1);

    // One that cannot make instances leaves a script without an instance.
    Ref<SiScript> idle = memnew(SiScript);
    idle->instancing = false;
    node->set("script", idle);
    EXPECT_EQ(node->get_script_instance(), nullptr);
    EXPECT_EQ(node->get_script(), idle.get_ref_ptr());
    EXPECT_EQ(node->script_changes, 2);

    // An instance brings its script with it.
    node->set_script_instance(script->instance_create(node));
    EXPECT_EQ(node->get_script(), script.get_ref_ptr());
    EXPECT_EQ(node->script_changes, 2);

    // A script is not listed as a script's property.
    List<PropertyInfo> plist;
    script->get_property_list(&plist);
    for (const List<PropertyInfo>::Element* E = plist.front(); E; E = E->next()) EXPECT_NE(E->get().name, "script");

    node->set_script(RefPtr());
    EXPECT_EQ(node->get_script_instance(), nullptr);
    memdelete(node);
}

TEST_F(ObjectScriptInterfaceTest, ScriptSignalsConnectAndKeepTheirEntry) {
    SiNode* node = memnew(SiNode);
    SiNode* listener = memnew(SiNode);
    Ref<SiScript> script = memnew(SiScript);
    script->instancing = false;
    node->set_script(script.get_ref_ptr());

    EXPECT_TRUE(node->has_signal("hatched"));
    List<MethodInfo> signals;
    node->get_signal_list(&signals);
    ASSERT_GT(signals.size(), 1);
    EXPECT_EQ(u8(signals.front()->get().name), "hatched"); // the script's come first

    ReportCatcher reports;
    EXPECT_FALSE(node->is_connected("hatched", listener, "on_script_changed")); // known: no report
    EXPECT_EQ(reports.count(), 0u);
    ASSERT_EQ(node->connect("hatched", listener, "on_script_changed"), OK);
    node->emit_signal("hatched");
    EXPECT_EQ(listener->script_changes, 1);
    node->disconnect("hatched", listener, "on_script_changed");
    // The entry of a script signal outlives its last connection.
    EXPECT_EQ(node->emit_signal("hatched"), OK);
    EXPECT_FALSE(node->_has_user_signal("hatched"));
    memdelete(node);
    memdelete(listener);
}
