// The built-ins on objects, types, text, colours and output.

#include "core/class_db.h"
#include "core/func_ref.h"
#include "core/print_string.h"
#include "core/reference.h"
#include "modules/ovscript/ovscript_functions_host.h"
#include "tests/core/report_catcher.h"
#include "tests/modules/ovscript/ovscript_functions_test_support.h"
#include "tests/support/toy_script.h"

namespace orvik::test::ovscript {
namespace {

using F = OVScriptFunctions;

class OVScriptFunctionsObjectTest : public OVScriptTest {
protected:
    void SetUp() override {
        OVScriptTest::SetUp();
        static bool registered = [] {
            ClassDB::register_class<Reference>();
            ClassDB::register_class<WeakRef>();
            ClassDB::register_class<FuncRef>();
            return true;
        }();
        (void)registered;
    }
};

// Collects what print_line and print_error hand to the print handlers.
class PrintCatcher {
public:
    PrintCatcher() {
        handler.callback = &PrintCatcher::on_print;
        handler.user_data = this;
        add_print_handler(&handler);
    }
    ~PrintCatcher() { remove_print_handler(&handler); }
    std::vector<std::string> lines;

private:
    static void on_print(void* p_self, const String& p_text, bool p_error) {
        static_cast<PrintCatcher*>(p_self)->lines.push_back((p_error ? "E:" : "") + to_std(p_text));
    }
    PrintHandlerList handler;
};

TEST_F(OVScriptFunctionsObjectTest, TypesTextAndColours) {
    const PoolVector<int> ints = [] {
        PoolVector<int> v;
        v.push_back(1);
        v.push_back(2);
        v.push_back(3);
        return v;
    }();
    Dictionary dict;
    dict["a"] = 1;
    Array array;
    array.push_back(1);
    array.push_back(2);
    const struct {
        F::Function func;
        std::initializer_list<Variant> args;
        const char* outcome;
    } rows[] = {
        {F::TYPE_OF, {Variant()}, "int:0 => ok"},
        {F::TYPE_OF, {1.0}, "int:3 => ok"},
        {F::TYPE_CONVERT, {"12", Variant::INT}, "int:12 => ok"},
        {F::TYPE_CONVERT, {1.5, Variant::STRING}, "String:\"1.5\" => ok"},
        {F::TYPE_CONVERT, {1, 27},
         "String:\"Invalid type argument to convert(), use TYPE_* constants.\" => invalid argument 1 int"},
        {F::TYPE_CONVERT, {1, -1},
         "String:\"Invalid type argument to convert(), use TYPE_* constants.\" => invalid argument 1 int"},
        {F::TYPE_EXISTS, {"WeakRef"}, "true => ok"},
        {F::TYPE_EXISTS, {"NoSuchClass"}, "false => ok"},
        {F::TEXT_CHAR, {65}, "String:\"A\" => ok"},
        {F::TEXT_CHAR, {0}, "String:\"\" => ok"},
        {F::TEXT_CHAR, {0x1F600}, "String:\"\xF0\x9F\x98\x80\" => ok"},
        {F::TEXT_ORD, {"A"}, "int:65 => ok"},
        {F::TEXT_ORD, {""}, "String:\"Expected a string of length 1 (a character).\" => invalid argument 0 String"},
        {F::TEXT_ORD, {"ab"}, "String:\"Expected a string of length 1 (a character).\" => invalid argument 0 String"},
        {F::TEXT_ORD, {65}, "null => invalid argument 0 String"},
        {F::TEXT_STR, {}, "null => too few 1"},
        {F::TEXT_STR, {1, "a", Variant()}, "String:\"1aNull\" => ok"},
        {F::LEN, {"abc"}, "int:3 => ok"},
        {F::LEN, {array}, "int:2 => ok"},
        {F::LEN, {dict}, "int:1 => ok"},
        {F::LEN, {ints}, "int:3 => ok"},
        {F::LEN, {5}, "String:\"Object can't provide a length.\" => invalid argument 0 Object"},
        {F::DEEP_EQUAL, {array, array.duplicate()}, "true => ok"},
        {F::DEEP_EQUAL, {1, 1.0}, "false => ok"},
        {F::IS_INSTANCE_VALID, {Variant()}, "false => ok"},
        {F::IS_INSTANCE_VALID, {5}, "false => ok"},
        {F::INSTANCE_FROM_ID, {0}, "Object:[Object:null] => ok"},
        {F::INSTANCE_FROM_ID, {"1"}, "null => invalid argument 0 int"},
        {F::COLOR8, {255, 0, 0}, "Color:1,0,0,1 => ok"},
        {F::COLOR8, {510, 0, 0, 0}, "Color:2,0,0,0 => ok"},
        {F::COLOR8, {1, 2, 3, 4, 5}, "null => too many 4"},
        {F::COLORN, {"red", 0.5}, "Color:1,0,0,0.5 => ok"},
        {F::COLORN, {"red", 0.5, 1}, "null => too many 2"},
        {F::PUSH_ERROR, {5}, "null => invalid argument 0 String"},
        {F::PUSH_WARNING, {Variant()}, "null => invalid argument 0 String"},
        {F::OBJ_WEAKREF, {5}, "null => invalid argument 0 Object"},
        {F::FUNC_FUNCREF, {5, "f"}, "null => invalid argument 0 Object"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(describe_call(row.func, row.args), row.outcome) << F::get_func_name(row.func);

    EXPECT_EQ(describe_call(F::HASH, {"abc"}), describe_value(int64_t(Variant("abc").hash())) + " => ok");

    // ColorN's type failure leaves the expected type alone.
    const BuiltinOutcome colorn = call_builtin(F::COLORN, {5});
    EXPECT_EQ(describe_outcome(colorn), "null => invalid argument 0 RID");
    ReportCatcher catcher;
    EXPECT_EQ(describe_call(F::COLORN, {"no such colour"}), "Color:0,0,0,1 => ok");
    EXPECT_TRUE(catcher.mentions("Invalid color name"));
}

TEST_F(OVScriptFunctionsObjectTest, ReferencesFollowTheirObjects) {
    Object* object = memnew(Object);
    const Variant held = object;
    const Variant id = int64_t(object->get_instance_id());
    EXPECT_EQ(describe_call(F::IS_INSTANCE_VALID, {held}), "true => ok");
    EXPECT_EQ(static_cast<Object*>(call_builtin(F::INSTANCE_FROM_ID, {id}).result), object);
    EXPECT_EQ(static_cast<Object*>(call_builtin(F::INSTANCE_FROM_ID, {double(int64_t(id))}).result), object);

    const Variant weak = call_builtin(F::OBJ_WEAKREF, {held}).result;
    ASSERT_TRUE(Object::cast_to<WeakRef>(static_cast<Object*>(weak)));
    EXPECT_EQ(static_cast<Object*>(Object::cast_to<WeakRef>(static_cast<Object*>(weak))->get_ref()), object);

    const Variant func = call_builtin(F::FUNC_FUNCREF, {held, NodePath("get_class")}).result;
    FuncRef* ref = Object::cast_to<FuncRef>(static_cast<Object*>(func));
    ASSERT_TRUE(ref);
    EXPECT_EQ(String(ref->get_function()), "get_class");
    EXPECT_TRUE(ref->is_valid());
    EXPECT_EQ(describe_call(F::FUNC_FUNCREF, {held, 5}), "null => invalid argument 1 String");

    memdelete(object);
    EXPECT_EQ(describe_call(F::IS_INSTANCE_VALID, {held}), "false => ok");
    EXPECT_EQ(call_builtin(F::INSTANCE_FROM_ID, {id}).result.get_type(), Variant::OBJECT);
    EXPECT_EQ(static_cast<Object*>(call_builtin(F::INSTANCE_FROM_ID, {id}).result), nullptr);
    WeakRef* old_weak = Object::cast_to<WeakRef>(static_cast<Object*>(weak));
    EXPECT_EQ(old_weak->get_ref().get_type(), Variant::NIL);
    const Variant late = call_builtin(F::OBJ_WEAKREF, {held}).result;
    EXPECT_EQ(Object::cast_to<WeakRef>(static_cast<Object*>(late))->get_ref().get_type(), Variant::NIL);
    ReportCatcher catcher;
    const BuiltinOutcome unset = call_builtin(F::FUNC_FUNCREF, {held, "f"});
    EXPECT_EQ(unset.error.error, Variant::CallError::CALL_OK);
    EXPECT_TRUE(Object::cast_to<FuncRef>(static_cast<Object*>(unset.result)));
    EXPECT_TRUE(catcher.mentions("Parameter \"p_obj\" is null."));

    // A counted object is held weakly too, and a weak reference of null has no target.
    Ref<Reference> counted;
    counted.instance();
    const Variant weak_counted = call_builtin(F::OBJ_WEAKREF, {counted}).result;
    EXPECT_EQ(static_cast<Object*>(Object::cast_to<WeakRef>(static_cast<Object*>(weak_counted))->get_ref()),
              counted.ptr());
    const Variant weak_nil = call_builtin(F::OBJ_WEAKREF, {Variant()}).result;
    EXPECT_EQ(Object::cast_to<WeakRef>(static_cast<Object*>(weak_nil))->get_ref().get_type(), Variant::NIL);
}

// The stack built-ins read the language that registered itself as host.
class ToyStackHost : public OVScriptFunctionsHost {
public:
    ToyLanguage language;
    ScriptLanguage* get_language() override { return &language; }
    Script* get_instance_class(ScriptInstance*) override { return nullptr; }
    bool is_language_class(Script*) override { return false; }
    Script* get_owner_class(Script*) override { return nullptr; }
    StringName get_class_name(Script*) override { return StringName(); }
    Script* get_inner_class(Script*, const StringName&) override { return nullptr; }
    void get_member_slots(Script*, List<Pair<StringName, int>>*) override {}
    Variant get_member(ScriptInstance*, int) override { return Variant(); }
    Variant instance_new(Script*, Variant::CallError&) override { return Variant(); }
    void set_member(Object*, int, const Variant&) override {}
};

TEST_F(OVScriptFunctionsObjectTest, PrintingAndReporting) {
    PrintCatcher printed;
    EXPECT_EQ(describe_call(F::TEXT_PRINT, {}), "null => ok");
    EXPECT_EQ(describe_call(F::TEXT_PRINT, {1, "a", 2.5}), "null => ok");
    EXPECT_EQ(describe_call(F::TEXT_PRINT_TABBED, {1, 2}), "null => ok");
    EXPECT_EQ(describe_call(F::TEXT_PRINT_SPACED, {"a", "b"}), "null => ok");
    EXPECT_EQ(describe_call(F::TEXT_PRINTERR, {"bad", 1}), "null => ok");
    EXPECT_EQ(describe_call(F::TEXT_PRINTRAW, {"x"}), "null => ok"); // straight to the OS: no handler
    EXPECT_EQ(describe_call(F::TEXT_PRINT_DEBUG, {"d"}), "null => ok");
    EXPECT_EQ(describe_call(F::PRINT_STACK, {}), "null => ok");
    EXPECT_EQ(describe_call(F::GET_STACK, {}), "Array:[] => ok");
    EXPECT_EQ(printed.lines, (std::vector<std::string>{"", "1a2.5", "1\t2", "a b", "E:bad1", "d"}));

    ReportCatcher catcher;
    EXPECT_EQ(describe_call(F::PUSH_ERROR, {"boom"}), "null => ok");
    EXPECT_EQ(describe_call(F::PUSH_WARNING, {""}), "null => ok");
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.reports()[0].function, "call");
    EXPECT_EQ(catcher.reports()[0].error, "boom");
    EXPECT_EQ(catcher.reports()[0].type, ERR_HANDLER_ERROR);
    EXPECT_EQ(catcher.reports()[1].type, ERR_HANDLER_WARNING);
}

TEST_F(OVScriptFunctionsObjectTest, StackBuiltinsDescribeTheHostLanguagesStack) {
    ToyStackHost host;
    host.language.enter("res://main.ov", "_ready").line = 4;
    host.language.enter("res://util.ov", "helper").line = 17;
    OVScriptFunctionsHost* const installed = OVScriptFunctions::get_host();
    OVScriptFunctions::set_host(&host);
    PrintCatcher printed;
    EXPECT_EQ(describe_call(F::PRINT_STACK, {}), "null => ok");
    EXPECT_EQ(describe_call(F::TEXT_PRINT_DEBUG, {"x", 1}), "null => ok");
    const Array stack = call_builtin(F::GET_STACK, {}).result;
    OVScriptFunctions::set_host(installed);

    EXPECT_EQ(printed.lines, (std::vector<std::string>{
                                 "Frame 0 - res://util.ov:17 in function 'helper'",
                                 "Frame 1 - res://main.ov:4 in function '_ready'",
                                 "x1\n   At: res://util.ov:17:helper()",
                             }));
    ASSERT_EQ(stack.size(), 2);
    const Dictionary inner = stack[0];
    EXPECT_EQ(to_std(String(Variant(inner.keys()))), "[source, function, line]");
    EXPECT_EQ(describe_value(inner["source"]), "String:\"res://util.ov\"");
    EXPECT_EQ(describe_value(inner["function"]), "String:\"helper\"");
    EXPECT_EQ(describe_value(inner["line"]), "int:17");
    EXPECT_EQ(describe_value(Dictionary(stack[1])["function"]), "String:\"_ready\"");
}

} // namespace
} // namespace orvik::test::ovscript
