#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/os/main_loop.h"
#include "core/script_language.h"
#include "tests/core/variant_setup.h"
#include "tests/support/toy_script.h"

namespace {

// A script instance that answers the methods it was given and records
// every call with its argument count.
struct RecordingInstance : orvik::test::ToyScriptInstance {
    std::vector<std::string>* calls;
    std::vector<std::string> defined;
    Variant answer;

    RecordingInstance(std::vector<std::string>* p_calls, std::vector<std::string> p_defined, Variant p_answer = Variant())
        : calls(p_calls), defined(std::move(p_defined)), answer(p_answer) {}

    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override {
        std::string name = String(p_method).utf8().get_data();
        calls->push_back(name + "/" + std::to_string(p_argcount) +
                         (p_argcount ? "/" + std::string(String(*p_args[0]).utf8().get_data()) : ""));
        for (const std::string& d : defined) {
            if (d == name) {
                r_error.error = Variant::CallError::CALL_OK;
                return answer;
            }
        }
        r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
        return Variant();
    }
};

using MainLoopTest = orvik::test::VariantTestBase;

} // namespace

TEST_F(MainLoopTest, WithoutAScriptNothingAsksToQuit) {
    MainLoop loop;
    loop.init();
    EXPECT_FALSE(loop.iteration(1.0f / 60));
    loop.iteration_end();
    EXPECT_FALSE(loop.idle(1.0f / 60));
    loop.input_text("x");
    loop.input_event(Ref<InputEvent>());
    loop.drop_files(Vector<String>(), 0);
    loop.global_menu_action(Variant(), Variant());
    loop.finish();
    EXPECT_EQ(String("MainLoop"), loop.get_class());
    EXPECT_EQ(int(MainLoop::NOTIFICATION_TRANSLATION_CHANGED), 1010);
}

TEST_F(MainLoopTest, CallbacksReachTheScriptUnderTheirNames) {
    std::vector<std::string> calls;
    MainLoop loop;
    // Attached earlier by other means: init still runs "_initialize".
    loop.set_script_and_instance(RefPtr(memnew(Reference)), memnew(RecordingInstance(&calls, {"_idle"}, true)));
    loop.init();
    EXPECT_TRUE(loop.idle(0.5f));        // only "_idle" is defined and answers true
    EXPECT_FALSE(loop.iteration(0.25f)); // missing: Nil, which is false
    loop.input_text("hi");
    loop.input_event(Ref<InputEvent>());
    Vector<String> files;
    files.push_back("a.png");
    loop.drop_files(files, 2);
    loop.global_menu_action(Variant(), 7);
    loop.global_menu_action(3, 7);
    loop.finish();
    loop.finish(); // the script is gone: nothing more is called
    EXPECT_FALSE(loop.idle(0.5f));

    std::vector<std::string> expected = {
        "_initialize/0",        "_idle/1/0.5",          "_iteration/1/0.25", "_input_text/1/hi",
        "_input_event/0",       "_drop_files/2/[a.png]", "_global_menu_action/0",
        "_global_menu_action/2/3", "_finalize/0",
    };
    EXPECT_EQ(calls, expected);
}
