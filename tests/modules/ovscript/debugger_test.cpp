// The language under a script debugger: a stop at a line marker shows the
// call levels with their functions, locals and members; a script that fails
// to compile presents one level, the error.

#include <vector>

#include "core/script_debugger.h"
#include "tests/modules/ovscript/ovscript_run_support.h"

namespace {

using namespace orvik::test::ovscript;

// Records what a debugger front end would show at each stop.
class RecordingDebugger : public ScriptDebugger {
public:
    struct Stop {
        std::string error;
        bool is_error = false;
        std::vector<std::string> levels; // "function:line"
        std::string locals;              // of level 0
        std::string members;             // of level 0
    };
    std::vector<Stop> stops;

    void debug(ScriptLanguage* p_script, bool, bool p_is_error_breakpoint) override {
        Stop stop;
        stop.error = to_std(p_script->debug_get_error());
        stop.is_error = p_is_error_breakpoint;
        for (int i = 0; i < p_script->debug_get_stack_level_count(); i++)
            stop.levels.push_back(to_std(p_script->debug_get_stack_level_function(i)) + ":" +
                                  std::to_string(p_script->debug_get_stack_level_line(i)));
        List<String> names;
        List<Variant> values;
        p_script->debug_get_stack_level_locals(0, &names, &values);
        stop.locals = join(names, values);
        names.clear();
        values.clear();
        p_script->debug_get_stack_level_members(0, &names, &values);
        stop.members = join(names, values);
        stops.push_back(stop);
    }
    static std::string join(const List<String>& p_names, const List<Variant>& p_values) {
        std::string out;
        const List<Variant>::Element* v = p_values.front();
        for (const List<String>::Element* n = p_names.front(); n; n = n->next(), v = v->next())
            out += (out.empty() ? "" : " ") + to_std(n->get()) + "=" + to_std(String(v->get()));
        return out;
    }
    void send_message(const String&, const Array&) override {}
    void send_error(const String&, const String&, int, const String&, const String&, ErrorHandlerType,
                    const Vector<ScriptLanguage::StackInfo>&) override {}
    bool is_profiling() const override { return false; }
    void add_profiling_frame_data(const StringName&, const Array&) override {}
    void profiling_start() override {}
    void profiling_end() override {}
    void profiling_set_frame_times(float, float, float, float) override {}
};

TEST(OVScriptDebuggerTest, StopsShowLevelsLocalsAndMembers) {
    // The language looks for a debugger when it is made.
    RecordingDebugger debugger;
    ensure_ovscript_language();
    OVScriptLanguage* language = OVScriptLanguage::get_singleton();
    if (!language->debug_records_levels()) GTEST_SKIP() << "the language of this process was made before a debugger";

    // An else part starts with a line marker (the line of its "else"), so a
    // breakpoint there stops.
    const Ref<OVScript> script = make_script(
        "var hits = 3\n"
        "func inner(x):\n\tvar y = x * 2\n\tif x < 0:\n\t\treturn 0\n\telse:\n\t\treturn y\n"
        "func outer():\n\tvar a = 5\n\treturn inner(a)\n",
        "res://debugged.ov");
    ASSERT_TRUE(script->is_valid());
    debugger.insert_breakpoint(6, StringName("res://debugged.ov"));
    const Variant obj = new_instance(script);
    EXPECT_EQ(int(call_ok(obj, "outer")), 10);
    ASSERT_EQ(debugger.stops.size(), 1u);
    const RecordingDebugger::Stop& stop = debugger.stops[0];
    EXPECT_EQ(stop.error, "Breakpoint");
    EXPECT_FALSE(stop.is_error);
    EXPECT_EQ(stop.levels, (std::vector<std::string>{"inner:6", "outer:8"}));
    EXPECT_EQ(stop.locals, "x=5 y=10");
    EXPECT_EQ(stop.members, "hits=3");
    EXPECT_EQ(language->debug_get_stack_level_count(), 0); // the calls have ended

    // A script that does not compile presents one level: the error.
    orvik::test::ReportCatcher quiet;
    const Ref<OVScript> broken = make_script("func f():\n\treturn missing_name\n", "res://broken.ov");
    EXPECT_FALSE(broken->is_valid());
    ASSERT_EQ(debugger.stops.size(), 2u);
    EXPECT_TRUE(debugger.stops[1].is_error);
    EXPECT_EQ(debugger.stops[1].error,
              "Parser Error: The identifier \"missing_name\" isn't declared in the current scope.");
    EXPECT_EQ(debugger.stops[1].levels, (std::vector<std::string>{":2"}));
    EXPECT_EQ(to_std(language->debug_get_stack_level_source(0)), "res://broken.ov");
    EXPECT_EQ(to_std(language->debug_parse_stack_level_expression(0, "hits")), "");
}

} // namespace
