// Node names: validation on rename, the at-sign form for collisions and the
// readable serial form with its two project settings.

#include "tests/scene/scene_fixture.h"

namespace orvik::test {

namespace {

// Sets a naming setting for one test and puts the default back.
struct NamingSetting {
    const char* key;
    NamingSetting(const char* p_key, int p_value) : key(p_key) { ProjectSettings::get_singleton()->set(key, p_value); }
    ~NamingSetting() { ProjectSettings::get_singleton()->set(key, 0); }
};

} // namespace

TEST_F(NodeTest, SetNameStripsReservedCharactersAndRefusesEmpty) {
    Node* n = make("Start", false);
    n->set_name("a/b.c");
    EXPECT_EQ(u8(n->get_name()), "abc");
    ReportCatcher reports;
    n->set_name("...");
    EXPECT_TRUE(reports.has_error("Condition \"name == \"\"\" is true."));
    EXPECT_EQ(u8(n->get_name()), "abc");
    memdelete(n);
}

TEST_F(NodeTest, CollisionsTakeTheAtSignFormWithAProcessWideSerial) {
    Node* parent = make("P", false);
    Node* first = make("Sprite", false);
    Node* second = make("Sprite", false);
    Node* unnamed = memnew(Node);
    parent->add_child(first);
    parent->add_child(second);
    const std::string name = u8(second->get_name());
    ASSERT_EQ(name.rfind("@Sprite@", 0), 0u) << name;
    const int serial = std::stoi(name.substr(8));
    parent->add_child(unnamed);
    EXPECT_EQ(u8(unnamed->get_name()), "@@" + std::to_string(serial + 1));

    // Renaming to a sibling's name collides too; one's own name does not.
    first->set_name("Sprite");
    EXPECT_EQ(u8(first->get_name()), "Sprite");
    Node* label = make("Label", false);
    parent->add_child(label);
    label->set_name("Sprite");
    EXPECT_EQ(u8(label->get_name()), "@Sprite@" + std::to_string(serial + 2));
    memdelete(parent);
}

TEST_F(NodeTest, ReadableNamesFollowSeparatorAndCasing) {
    struct Case {
        int separator;
        int casing;
        std::vector<const char*> existing;
        const char* added; // empty: the name comes from the class (RecordingNode)
        const char* expected;
    } cases[] = {
        {0, 0, {"RecordingNode", "RecordingNode2"}, "", "RecordingNode3"},
        {1, 0, {"Sprite"}, "Sprite", "Sprite 2"},
        {2, 0, {"Sprite"}, "Sprite", "Sprite_2"},
        {3, 0, {"Sprite"}, "Sprite", "Sprite-2"},
        {2, 0, {"Sprite9"}, "Sprite9", "Sprite9_2"},
        {0, 0, {"Sprite9"}, "Sprite9", "Sprite10"},
        {0, 0, {"Item099", "Item100"}, "Item099", "Item101"},
        {0, 1, {}, "", "recordingNode"},
        {0, 2, {}, "", "recording_node"},
        {0, 0, {"Free"}, "Taken", "Taken"},
    };
    for (const Case& c : cases) {
        NamingSetting separator("node/name_num_separator", c.separator);
        NamingSetting casing("node/name_casing", c.casing);
        Node* parent = make("P", false);
        for (const char* e : c.existing) parent->add_child(make(e, false));
        Node* child = memnew(RecordingNode);
        if (String(c.added) != "") child->set_name(c.added);
        parent->add_child(child, true);
        EXPECT_EQ(u8(child->get_name()), c.expected) << c.expected;
        memdelete(parent);
    }
}

TEST(NodeNumericStringTest, IncreasesKeepingLeadingZeros) {
    ensure_scene_setup();
    const std::pair<const char*, const char*> cases[] = {
        {"9", "10"}, {"19", "20"}, {"099", "100"}, {"007", "008"}, {"", ""}, {"1", "2"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(u8(Node::increase_numeric_string(in)), out) << in;
}

TEST_F(SceneTreeTest, RenameSignalsOnlyInsideATreeAndDropsCachedPaths) {
    RecordingNode* a = make("A");
    RecordingNode* child = make("C");
    a->add_child(child);
    child->log_structure = true;
    a->connect("renamed", a, "_signal_logged", varray("renamed"));
    log.clear();
    a->set_name("B");
    EXPECT_EQ(joined(log), "C:path");

    root()->add_child(a);
    EXPECT_EQ(u8(String(child->get_path())), "/root/B/C");
    log.clear();
    a->set_name("D");
    EXPECT_EQ(joined(log), "C:path D:renamed");
    EXPECT_EQ(u8(String(child->get_path())), "/root/D/C");
}

} // namespace orvik::test
