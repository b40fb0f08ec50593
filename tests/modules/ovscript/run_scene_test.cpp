// Scripts on nodes of a running scene tree, the way a game project's scripts
// run: _ready and _process called by the tree, engine methods called on self
// and on other nodes, signals between nodes, a function waiting for a
// signal, preloaded scripts, and a script that extends the tree itself.

#include <fstream>

#include "core/io/resource_loader.h"
#include "core/message_queue.h"
#include "core/project_settings.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "tests/modules/ovscript/ovscript_run_support.h"

namespace {

using namespace orvik::test::ovscript;

class RunSceneTest : public OVScriptRunTest {
protected:
    std::string dir;
    ProjectSettings* settings = nullptr;
    MessageQueue* queue = nullptr;
    void SetUp() override {
        OVScriptRunTest::SetUp();
        char tmpl[] = "/tmp/ovscript_sceneXXXXXX";
        dir = mkdtemp(tmpl);
        // A running tree reads settings and posts messages; what this test
        // makes it takes away again.
        if (!ProjectSettings::get_singleton()) settings = memnew(ProjectSettings);
        if (!MessageQueue::get_singleton()) queue = new MessageQueue(4096);
    }
    void TearDown() override {
        std::system(("rm -rf '" + dir + "'").c_str());
        if (queue) {
            queue->flush();
            delete queue;
        }
        if (settings) memdelete(settings);
    }
    String write(const std::string& p_name, const std::string& p_text) {
        const std::string path = dir + "/" + p_name;
        std::ofstream(path) << p_text;
        return from_std(path);
    }
    // Runs the tree's frames until it asks to quit, at most p_frames.
    static int run_frames(SceneTree* p_tree, int p_frames) {
        int frames = 0;
        while (frames < p_frames) {
            frames++;
            const bool physics_quit = p_tree->iteration(1.0f / 60.0f);
            const bool quit = p_tree->idle(1.0f / 60.0f) || physics_quit;
            MessageQueue::get_singleton()->flush();
            if (quit) break;
        }
        return frames;
    }
};

const char* const helper_source = "extends Reference\n"
                                  "func greet(who):\n\treturn \"hello \" + who\n";

const char* const player_source =
    "extends Node\n"
    "signal hit(amount)\n"
    "const Helper = preload(\"helper.ov\")\n"
    "var frames = 0\n"
    "var trail = []\n"
    "func _ready():\n"
    "\tvar child = Node.new()\n"
    "\tchild.name = \"Child\"\n"
    "\tadd_child(child)\n"
    "\ttrail.append(\"ready \" + name + \" \" + str(get_child_count()) + \" \" + get_node(\"Child\").name)\n"
    "\ttrail.append(Helper.new().greet(name))\n"
    "\tconnect(\"hit\", self, \"_on_hit\")\n"
    "\twait_for_hit()\n"
    "func wait_for_hit():\n"
    "\tvar amount = yield(self, \"hit\")\n"
    "\ttrail.append(\"resumed \" + str(amount))\n"
    "func _on_hit(amount):\n"
    "\ttrail.append(\"hit \" + str(amount))\n"
    "func _process(delta):\n"
    "\tframes += 1\n"
    "\tif frames == 2:\n"
    "\t\temit_signal(\"hit\", 5)\n"
    "\tif frames == 3:\n"
    "\t\tget_tree().quit()\n";

TEST_F(RunSceneTest, ScriptedNodeRunsReadyProcessSignalsAndYieldInTheTree) {
    write("helper.ov", helper_source);
    const String path = write("player.ov", player_source);
    Ref<OVScript> script = ResourceLoader::load(path);
    ASSERT_TRUE(script.is_valid());
    ASSERT_TRUE(script->is_valid());
    EXPECT_EQ(String(script->get_instance_base_type()), "Node");

    SceneTree* tree = memnew(SceneTree);
    tree->init();
    Node* node = memnew(Node);
    node->set_name("Player");
    node->set_script(script.get_ref_ptr());
    ASSERT_NE(node->get_script_instance(), nullptr);
    tree->get_root()->add_child(node);

    EXPECT_EQ(run_frames(tree, 10), 3);
    bool valid = false;
    const Variant frames = node->get("frames", &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(int(frames), 3);
    const Array trail = node->get("trail");
    ASSERT_EQ(trail.size(), 4) << describe_value(trail);
    EXPECT_EQ(to_std(trail[0]), "ready Player 1 Child");
    EXPECT_EQ(to_std(trail[1]), "hello Player");
    // Both the connection and the waiting function hear the one emission.
    const std::string rest = to_std(trail[2]) + "|" + to_std(trail[3]);
    EXPECT_TRUE(rest == "hit 5|resumed 5" || rest == "resumed 5|hit 5") << rest;

    tree->finish();
    memdelete(tree);
    MessageQueue::get_singleton()->flush();
}

TEST_F(RunSceneTest, ScriptExtendingTheTreeBuildsScriptedNodesAndQuits) {
    write("helper.ov", helper_source);
    write("ticker.ov", "extends Node\nvar ticks = 0\nfunc _process(delta):\n\tticks += 1\n"
                       "\tif ticks == 4:\n\t\tget_tree().set_meta(\"done\", ticks)\n");
    const String path = write("tree.ov", "extends SceneTree\n"
                                         "var ticker\n"
                                         "func _init():\n"
                                         "\tticker = load(\"" + to_std(from_std(dir)) + "/ticker.ov\").new()\n"
                                         "\tticker.name = \"Ticker\"\n"
                                         "\troot.add_child(ticker)\n"
                                         "func _idle(delta):\n"
                                         "\tif has_meta(\"done\"):\n"
                                         "\t\tquit()\n");
    Ref<OVScript> script = ResourceLoader::load(path);
    ASSERT_TRUE(script.is_valid());
    ASSERT_TRUE(script->is_valid());
    EXPECT_EQ(String(script->get_instance_base_type()), "SceneTree");

    SceneTree* tree = memnew(SceneTree);
    tree->set_init_script(script.get_ref_ptr());
    tree->init();
    // The tree's _idle runs before the nodes' _process of its frame: it sees
    // the mark of frame 4 in frame 5, whose nodes still run.
    EXPECT_EQ(run_frames(tree, 20), 5);
    Node* ticker = tree->get_root()->get_node(NodePath("Ticker"));
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(int(ticker->get("ticks")), 5);
    tree->finish();
    memdelete(tree);
    MessageQueue::get_singleton()->flush();
}

} // namespace
