// A script extending the engine's main loop, loaded from its file and driven
// the way start-up drives the loop of a "-s" script.

#include "core/io/resource_loader.h"
#include "core/os/main_loop.h"
#include "tests/modules/ovscript/ovscript_run_support.h"
#include "tests/support/source_paths.h"

namespace {

using namespace orvik::test::ovscript;

class RunMainLoopTest : public OVScriptRunTest {};

TEST_F(RunMainLoopTest, ScriptedMainLoopRunsUntilItAsksToQuit) {
    const String path = from_std(orvik::test::test_data_dir() + "/ovscript/programs/main_loop.ov");
    Ref<OVScript> script = ResourceLoader::load(path);
    ASSERT_TRUE(script.is_valid());
    ASSERT_TRUE(script->is_valid());
    EXPECT_EQ(String(script->get_instance_base_type()), "MainLoop");

    MainLoop* loop = memnew(MainLoop);
    loop->set_script(script.get_ref_ptr());
    ASSERT_NE(loop->get_script_instance(), nullptr);
    loop->init();
    int idles = 0;
    while (!loop->idle(0.016f) && idles < 10) idles++;
    EXPECT_EQ(idles, 2);
    // The array is shared: it still shows what the last call adds after the
    // loop has let go of its script.
    bool valid = false;
    const Variant trail = loop->get("trail", &valid);
    EXPECT_TRUE(valid);
    loop->finish();
    EXPECT_EQ(describe_value(trail), "Array:[init, idle 1, idle 2, idle 3, done]");
    memdelete(loop);
}

TEST_F(RunMainLoopTest, AScriptOfAnotherEngineClassIsNotInstancedOnTheLoop) {
    const Ref<OVScript> script = make_script("extends Resource\nvar a = 1\n");
    ASSERT_TRUE(script->is_valid());
    MainLoop* loop = memnew(MainLoop);
    {
        orvik::test::ReportCatcher catcher;
        EXPECT_EQ(script->instance_create(loop), nullptr);
        EXPECT_TRUE(catcher.mentions("Script inherits from native type 'Resource', so it can't be instanced in object of "
                                     "type 'MainLoop'."));
    }
    EXPECT_FALSE(script->instance_has(loop));
    memdelete(loop);
}

} // namespace
