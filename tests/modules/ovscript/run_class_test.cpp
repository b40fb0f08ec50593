// Script classes end to end: instances and their members, accessors,
// inheritance across files and inner classes, signals, yield, and what a
// reload that keeps state leaves to older instances.

#include <cstdio>
#include <fstream>

#include "core/os/dir_access.h"
#include "core/os/main_loop.h"
#include "tests/modules/ovscript/ovscript_run_support.h"

namespace {

using namespace orvik::test::ovscript;
using orvik::test::ReportCatcher;

class RunClassTest : public OVScriptRunTest {
protected:
    std::string dir;
    void SetUp() override {
        OVScriptRunTest::SetUp();
        char tmpl[] = "/tmp/ovscript_classXXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string write(const std::string& p_name, const std::string& p_text) {
        const std::string path = dir + "/" + p_name;
        std::ofstream(path) << p_text;
        return path;
    }
};

Variant get_prop(const Variant& p_obj, const char* p_name) {
    bool valid = false;
    Variant v = p_obj.get_named(p_name, &valid);
    EXPECT_TRUE(valid) << p_name;
    return v;
}

TEST_F(RunClassTest, MembersInitializerAndMethods) {
    const Ref<OVScript> script = make_script(
        "var count = 2\nvar typed: int = 1\n"
        "func _init(start = 0):\n\tcount += start\n"
        "func add(n):\n\tcount += n\n\treturn count\n");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script, {5});
    ASSERT_EQ(obj.get_type(), Variant::OBJECT);
    EXPECT_EQ(int(get_prop(obj, "count")), 7);
    EXPECT_EQ(int(call_ok(obj, "add", {3})), 10);

    // A typed member converts what it is given, or refuses it.
    Object* o = obj;
    bool valid = false;
    o->set("typed", 2.9, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(describe_value(get_prop(obj, "typed")), "int:2");
    o->set("typed", Array(), &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(describe_value(get_prop(obj, "typed")), "int:2");

    // Too many constructor arguments: no object.
    ReportCatcher catcher;
    EXPECT_EQ(new_instance(script, {1, 2}).get_type(), Variant::NIL);
}

TEST_F(RunClassTest, SetterAndGetterRunForOutsideAccessAndSelf) {
    const Ref<OVScript> script = make_script(
        "var hp = 10 setget set_hp, get_hp\nvar trail = []\n"
        "func set_hp(v):\n\ttrail.append(v)\n\thp = min_of(v, 100)\n"
        "func get_hp():\n\treturn hp + 1\n"
        "func min_of(a, b):\n\treturn a if a < b else b\n"
        "func heal():\n\tself.hp = 500\n\treturn self.hp\n");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script);
    Object* o = obj;
    o->set("hp", 50);
    EXPECT_EQ(int(get_prop(obj, "hp")), 51);
    EXPECT_EQ(int(call_ok(o, "heal")), 101);
    EXPECT_EQ(describe_value(get_prop(obj, "trail")), "Array:[50, 500]");
}

TEST_F(RunClassTest, InheritanceAcrossFilesAndInnerClasses) {
    const std::string base_path = write("base.ov",
                                        "var a = 1\nconst LIMIT = 7\n"
                                        "func who():\n\treturn \"base\"\n"
                                        "func value():\n\treturn a\n");
    const Ref<OVScript> script = make_script(
        "extends \"" + base_path + "\"\nvar b = 2\n"
        "class Inner:\n\tvar v = 3\n\tfunc get_v():\n\t\treturn v * LIMIT_INNER\n\tconst LIMIT_INNER = 2\n"
        "func who():\n\treturn \"derived of \" + .who()\n"
        "func sum():\n\treturn a + b + LIMIT + value()\n"
        "func inner():\n\treturn Inner.new().get_v()\n");
    ASSERT_TRUE(script->is_valid());
    ASSERT_TRUE(script->get_base().is_valid());
    EXPECT_EQ(script->debug_get_member_indices()["a"].index, 0);
    EXPECT_EQ(script->debug_get_member_indices()["b"].index, 1);

    const Variant obj = new_instance(script);
    EXPECT_EQ(describe_value(call_ok(obj, "who")), "String:\"derived of base\"");
    EXPECT_EQ(int(call_ok(obj, "sum")), 11);
    EXPECT_EQ(int(call_ok(obj, "inner")), 6);

    List<PropertyInfo> props;
    script->get_script_property_list(&props);
    ASSERT_EQ(props.size(), 2);
    EXPECT_EQ(String(props.front()->get().name), "a");
    EXPECT_EQ(String(props.back()->get().name), "b");
}

// The built-ins reach the language's classes through the host that module
// registration installs: instance dictionaries of inner classes go and come
// back.
TEST_F(RunClassTest, InstanceDictionariesOfInnerClassesRoundTrip) {
    const Ref<OVScript> script = make_script(
        "var hp = 3\n"
        "class Bag:\n\tvar items = []\n\tclass Coin:\n\t\tvar value = 1\n\t\tvar face = \"head\"\n"
        "func roundtrip():\n"
        "\tvar c = Bag.Coin.new()\n\tc.value = 7\n"
        "\tvar d = inst2dict(c)\n\tvar back = dict2inst(d)\n"
        "\treturn [str(d[\"@subpath\"]), d[\"@path\"], d.value, d.face, back.value, back is Bag.Coin, back != c]\n"
        "func own():\n\thp = 9\n\treturn inst2dict(self).hp\n"
        "func plain():\n\treturn inst2dict(Reference.new())\n",
        "res://instance_dictionaries.ov");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script);
    EXPECT_EQ(describe_value(call_ok(obj, "roundtrip")),
              "Array:[Bag/Coin, res://instance_dictionaries.ov, 7, head, 7, True, True]");
    EXPECT_EQ(int(call_ok(obj, "own")), 9);
    ReportCatcher quiet;
    EXPECT_EQ(describe_value(call_ok(obj, "plain")), "String:\"Not a script with an instance\"");
}

// A method of a script object that only a temporary holds: the result may
// go to that same temporary, which must keep the object until the call ends.
TEST_F(RunClassTest, CallsOnObjectsHeldOnlyByATemporary) {
    const Ref<OVScript> script = make_script(
        "class Maker extends Reference:\n\tvar v = 5\n"
        "\tfunc value():\n\t\treturn v * 2\n"
        "\tfunc grown():\n\t\tvar m = get_script().new()\n\t\tm.v = v + 1\n\t\treturn m\n"
        "func run():\n\treturn [Maker.new().value(), Maker.new().grown().grown().value()]\n");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script);
    EXPECT_EQ(describe_value(call_ok(obj, "run")), "Array:[10, 14]");
}

TEST_F(RunClassTest, TypeTestsAndCasts) {
    const Ref<OVScript> script = make_script(
        "class A:\n\tvar x = 1\nclass B extends A:\n\tvar y = 2\n"
        "func tests():\n\tvar b = B.new()\n\tvar a = A.new()\n"
        "\treturn [b is A, a is B, b is Reference, a is Resource, (b as A) != null, (a as B) == null]\n");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script);
    EXPECT_EQ(describe_value(call_ok(obj, "tests")), "Array:[True, False, True, False, True, True]");
    // A built-in value can never be an instance of a class: the parse says so.
    ReportCatcher catcher;
    const Ref<OVScript> never = make_script("class A:\n\tvar x = 1\nfunc f():\n\treturn 5 is A\n");
    EXPECT_FALSE(never->is_valid());
    ASSERT_GE(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().error,
              "Parse Error: A value of type \"int\" will never be an instance of \"A\".");
}

TEST_F(RunClassTest, SignalsReachConnectedScripts) {
    const Ref<OVScript> emitter = make_script("signal hit(amount)\nfunc fire():\n\temit_signal(\"hit\", 3)\n");
    const Ref<OVScript> listener = make_script("var got = 0\nfunc on_hit(n):\n\tgot += n\n");
    ASSERT_TRUE(emitter->is_valid() && listener->is_valid());
    EXPECT_TRUE(emitter->has_script_signal("hit"));
    const Variant e = new_instance(emitter);
    const Variant l = new_instance(listener);
    Object* eo = e;
    ASSERT_EQ(eo->connect("hit", l.operator Object*(), "on_hit"), OK);
    call_ok(eo, "fire");
    call_ok(eo, "fire");
    EXPECT_EQ(int(get_prop(l, "got")), 6);
}

TEST_F(RunClassTest, YieldResumesWithLocalsAndValues) {
    const Ref<OVScript> script = make_script(
        "var finished = null\n"
        "func run():\n\tvar total = 0\n\tfor i in 3:\n\t\ttotal += yield()\n\treturn total * 10\n"
        "func on_done(v):\n\tfinished = v\n");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script);
    Ref<OVScriptFunctionState> first = call_ok(obj, "run");
    ASSERT_TRUE(first.is_valid());
    first->connect("completed", obj.operator Object*(), "on_done");

    Ref<OVScriptFunctionState> second = first->resume(1);
    ASSERT_TRUE(second.is_valid());
    EXPECT_FALSE(first->is_valid());
    Ref<OVScriptFunctionState> third = second->resume(2);
    ASSERT_TRUE(third.is_valid());
    EXPECT_EQ(get_prop(obj, "finished").get_type(), Variant::NIL);
    EXPECT_EQ(int(third->resume(3)), 60);
    // Completion is told once, on the state the first caller received.
    EXPECT_EQ(int(get_prop(obj, "finished")), 60);

    ReportCatcher catcher;
    EXPECT_EQ(third->resume(4).get_type(), Variant::NIL);
    EXPECT_TRUE(catcher.has_error("Condition \"!function\" is true. Returned: Variant()"));
}

TEST_F(RunClassTest, YieldOnASignalResumesWithItsArguments) {
    const Ref<OVScript> script = make_script(
        "signal done\nvar got = []\n"
        "func waiter():\n\tvar v = yield(self, \"done\")\n\tgot.append(v)\n"
        "func waiter_on(o):\n\tvar v = yield(o, \"done\")\n\tgot.append(v)\n"
        "func finish(a, b):\n\temit_signal(\"done\", a, b)\n"
        "func finish_one(a):\n\temit_signal(\"done\", a)\n");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script);
    call_ok(obj, "waiter");
    call_ok(obj, "finish_one", {21});
    call_ok(obj, "waiter");
    call_ok(obj, "finish", {1, 2});
    // A value that holds no object: the state comes back, unconnected.
    Ref<OVScriptFunctionState> loose = call_ok(obj, "waiter_on", {5});
    ASSERT_TRUE(loose.is_valid());
    call_ok(obj, "finish_one", {9});
    EXPECT_EQ(describe_value(get_prop(obj, "got")), "Array:[21, [1, 2]]");
}

TEST_F(RunClassTest, StatesOfAFreedInstanceCannotResume) {
    const Ref<OVScript> script = make_script("extends Object\nfunc run():\n\tyield()\n\treturn 1\n");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script);
    Object* o = obj;
    Ref<OVScriptFunctionState> state = call_ok(o, "run");
    ASSERT_TRUE(state.is_valid());
    EXPECT_TRUE(state->is_valid(true));
    memdelete(o);
    EXPECT_TRUE(state->is_valid());
    EXPECT_FALSE(state->is_valid(true));
    EXPECT_EQ(state->resume().get_type(), Variant::NIL);
}

TEST_F(RunClassTest, ReloadKeepingStateLeavesNewMembersUnhandled) {
    const Ref<OVScript> script = make_script("var a = 1\nfunc get_b():\n\treturn 0\n");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script);
    Object* o = obj;

    script->set_source_code("var a = 1\nvar b = 2\nfunc get_b():\n\treturn b\n");
    {
        ReportCatcher catcher;
        EXPECT_EQ(script->reload(false), ERR_ALREADY_IN_USE);
    }
    ASSERT_EQ(script->reload(true), OK);
    bool valid = true;
    o->get("b", &valid);
    EXPECT_FALSE(valid);
    o->set("b", 5, &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(int(get_prop(obj, "a")), 1);
    ReportCatcher catcher;
    EXPECT_EQ(call_ok(o, "get_b").get_type(), Variant::NIL);
}

TEST_F(RunClassTest, ErrorsNameTheScriptAndLine) {
    ReportCatcher catcher;
    const Ref<OVScript> parse_error = make_script("func f():\n\treturn (\n");
    EXPECT_FALSE(parse_error->is_valid());
    ASSERT_GE(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().file, "built-in");
    EXPECT_EQ(catcher.last().error.rfind("Parse Error: ", 0), 0u) << catcher.last().error;

    catcher.clear();
    const Ref<OVScript> check_error = make_script("func f():\n\tpass\n\treturn nothing_here\n");
    EXPECT_FALSE(check_error->is_valid());
    ASSERT_GE(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().error, "Parse Error: The identifier \"nothing_here\" isn't declared in the current scope.");
    EXPECT_EQ(catcher.last().line, 3);
}

} // namespace

namespace {

using namespace orvik::test::ovscript;
using orvik::test::ReportCatcher;

class RunFaultTest : public OVScriptRunTest {};

TEST_F(RunFaultTest, FreedObjectsAreRefusedByTypesAndTests) {
    const Ref<OVScript> script = make_script(
        "func typed(o: Object):\n\treturn o == null\n"
        "func tests(o):\n\treturn [o is MainLoop, o is Object]\n"
        "func wait_on(o):\n\tyield(o, \"script_changed\")\n\treturn 1\n");
    ASSERT_TRUE(script->is_valid());
    const Variant obj = new_instance(script);
    Object* target = memnew(MainLoop);
    const Variant held = target;
    EXPECT_FALSE(bool(call_ok(obj, "typed", {held})));
    EXPECT_EQ(describe_value(call_ok(obj, "tests", {held})), "Array:[True, True]");
    memdelete(target);
    // Typed parameters take a freed object as nil; a class test is false.
    // (A built-in type test looks at the value's type alone.)
    EXPECT_TRUE(bool(call_ok(obj, "typed", {held})));
    EXPECT_EQ(describe_value(call_ok(obj, "tests", {held})), "Array:[False, True]");
    // A yield on a freed object: the state comes back, connected to nothing.
    Ref<OVScriptFunctionState> state = call_ok(obj, "wait_on", {held});
    ASSERT_TRUE(state.is_valid());
    EXPECT_TRUE(state->is_valid());
    EXPECT_EQ(int(state->resume()), 1);
}

TEST_F(RunFaultTest, ABadOperandWordEndsTheCall) {
    const Ref<OVScript> script = make_script("static func f(a):\n\treturn a\n");
    ASSERT_TRUE(script->is_valid());
    const OVScriptFunction* f = script->debug_get_member_functions().find("f")->get();
    ASSERT_EQ(f->get_code()[0], OVScriptFunction::OPCODE_RETURN);
    for (const int bad : {0x8000000, 0xa000000, -1}) {
        const_cast<int*>(f->get_code())[1] = bad;
        ReportCatcher catcher;
        const CallResult r = call_on(script.ptr(), "f", {7});
        EXPECT_EQ(r.error.error, Variant::CallError::CALL_OK);
        EXPECT_EQ(r.value.get_type(), Variant::NIL) << bad;
        EXPECT_TRUE(catcher.mentions("Bad code! (unknown addressing mode).")) << bad;
    }
}

} // namespace
