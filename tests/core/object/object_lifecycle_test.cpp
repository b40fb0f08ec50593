#include "core/object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/class_db.h"
#include "core/print_output.h"
#include "core/script_language.h"
#include "tests/core/object/fake_script_instance.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_printer.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class LifecycleTest : public orvik::test::VariantTestBase {};

std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

class LcBase : public Object {
    ORVCLASS(LcBase, Object)

public:
    String* base_destructor_class = nullptr;
    bool veto_next_delete = false;
    ~LcBase() override {
        if (base_destructor_class) *base_destructor_class = get_class_name();
    }

protected:
    void _notification(int p_what) {
        journal().push_back("base:" + std::to_string(p_what));
        if (p_what == NOTIFICATION_PREDELETE && veto_next_delete) {
            veto_next_delete = false;
            cancel_delete();
        }
    }
    bool _set(const StringName& p_name, const Variant& p_value) {
        if (p_name != StringName("shared")) return false;
        journal().push_back("base set " + u8(String(p_value)));
        return int(p_value) == 1; // refuses every other value
    }
    bool _get(const StringName& p_name, Variant& r_ret) const {
        if (p_name != StringName("shared")) return false;
        r_ret = "base";
        return true;
    }
};

// Handles no notification itself: its place in the chain adds nothing.
class LcMiddle : public LcBase {
    ORVCLASS(LcMiddle, LcBase)
};

class LcLeaf : public LcMiddle {
    ORVCLASS(LcLeaf, LcMiddle)

public:
    String* destructor_class = nullptr;
    ~LcLeaf() override {
        if (destructor_class) *destructor_class = get_class_name();
    }

protected:
    void _notification(int p_what) { journal().push_back("leaf:" + std::to_string(p_what)); }
    bool _set(const StringName& p_name, const Variant& p_value) {
        if (p_name != StringName("shared")) return false;
        journal().push_back("leaf set " + u8(String(p_value)));
        return true;
    }
    bool _get(const StringName& p_name, Variant& r_ret) const {
        if (p_name != StringName("shared")) return false;
        r_ret = "leaf";
        return true;
    }
};

class JournalScript : public orvik::test::FakeScriptInstance {
public:
    void notification(int p_what) override { journal().push_back("script:" + std::to_string(p_what)); }
};

} // namespace

TEST_F(LifecycleTest, InstanceIdsCountUpAndAreNeverReused) {
    Object* a = memnew(Object);
    Object* b = memnew(Object);
    const ObjectID ida = a->get_instance_id();
    EXPECT_GE(ida, 2u); // the first id ever handed out is 2
    EXPECT_EQ(b->get_instance_id(), ida + 1);
    EXPECT_EQ(ObjectDB::get_instance(ida), a);
    EXPECT_TRUE(ObjectDB::has_instance_pointer(a));
    const int count = ObjectDB::get_object_count();

    memdelete(a);
    EXPECT_EQ(ObjectDB::get_instance(ida), nullptr);
    EXPECT_FALSE(ObjectDB::has_instance_pointer(a));
    EXPECT_EQ(ObjectDB::get_object_count(), count - 1);
    EXPECT_EQ(ObjectDB::get_instance(0), nullptr);

    Object* c = memnew(Object);
    EXPECT_EQ(c->get_instance_id(), ida + 2);
    memdelete(b);
    memdelete(c);
}

TEST_F(LifecycleTest, NotificationsRunRootFirstAndPredeleteMostDerivedFirst) {
    journal().clear();
    LcLeaf* obj = memnew(LcLeaf);
    obj->set_script_instance(memnew(JournalScript));
    obj->notification(42);
    memdelete(obj);
    const std::vector<std::string> expected = {
        "base:0",  "leaf:0",               // post-initialisation (before the script was set)
        "base:42", "leaf:42", "script:42", // plain: root first, script after the chain
        "leaf:1",  "base:1",  "script:1",  // predelete: most derived first, script still last
    };
    EXPECT_EQ(journal(), expected);
}

TEST_F(LifecycleTest, SetTriesTheRootFirstAndGetTheMostDerivedFirst) {
    journal().clear();
    LcLeaf* obj = memnew(LcLeaf);
    bool valid = false;
    obj->set("shared", 1, &valid);
    EXPECT_TRUE(valid);
    obj->set("shared", 2, &valid);
    EXPECT_TRUE(valid);
    const std::vector<std::string> expected = {"base:0", "leaf:0", "base set 1", "base set 2", "leaf set 2"};
    EXPECT_EQ(journal(), expected);
    EXPECT_EQ(String(obj->get("shared")), "leaf");
    obj->set("unknown", 3, &valid);
    EXPECT_FALSE(valid);
    memdelete(obj);
}

TEST_F(LifecycleTest, ClassIdentityAndTheNameDuringDestruction) {
    LcLeaf* leaf = memnew(LcLeaf);
    Object* as_object = leaf;
    EXPECT_EQ(as_object->get_class(), "LcLeaf");
    EXPECT_EQ(as_object->get_class_name(), StringName("LcLeaf"));
    EXPECT_TRUE(as_object->is_class("Object"));
    EXPECT_TRUE(as_object->is_class("LcMiddle"));
    EXPECT_FALSE(as_object->is_class("Reference"));
    EXPECT_TRUE(as_object->is_class_ptr(LcBase::get_class_ptr_static()));
    EXPECT_FALSE(as_object->is_class_ptr(Reference::get_class_ptr_static()));
    EXPECT_NE(LcLeaf::get_class_ptr_static(), LcMiddle::get_class_ptr_static());
    EXPECT_EQ(Object::cast_to<LcMiddle>(as_object), leaf);
    EXPECT_EQ(Object::cast_to<Reference>(as_object), nullptr);
    EXPECT_EQ(Object::cast_to<LcLeaf>(static_cast<Object*>(nullptr)), nullptr);
    // Post-initialisation entered the whole chain into the class database.
    EXPECT_EQ(ClassDB::get_parent_class("LcLeaf"), StringName("LcMiddle"));
    EXPECT_EQ(ClassDB::get_parent_class("LcMiddle"), StringName("LcBase"));

    String in_leaf, in_base;
    leaf->destructor_class = &in_leaf;
    leaf->base_destructor_class = &in_base;
    memdelete(leaf);
    EXPECT_EQ(u8(in_leaf), "LcLeaf");
    EXPECT_EQ(u8(in_base), "LcBase");
}

TEST_F(LifecycleTest, CancelDeleteKeepsTheObjectAlive) {
    LcBase* obj = memnew(LcBase);
    const ObjectID id = obj->get_instance_id();
    obj->veto_next_delete = true;
    memdelete(obj); // vetoed
    EXPECT_EQ(ObjectDB::get_instance(id), obj);
    EXPECT_EQ(obj->get_instance_id(), id);
    EXPECT_EQ(obj->get_class_name(), StringName("LcBase"));
    memdelete(obj); // the whole protocol runs again, and this time goes ahead
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(LifecycleTest, TrackerRecordIsSharedBetweenRacingThreads) {
    constexpr int ROUNDS = 50;
    for (int round = 0; round < ROUNDS; round++) {
        Object* obj = memnew(Object);
        std::atomic<bool> go{false};
        ObjectTracker* seen[2] = {};
        auto ask = [&](int p_slot) {
            while (!go.load()) {
            }
            seen[p_slot] = obj->_use_rc();
        };
        std::thread t1(ask, 0), t2(ask, 1);
        go.store(true);
        t1.join();
        t2.join();
        ASSERT_EQ(seen[0], seen[1]);
        ObjectTracker* tracker = seen[0];
        EXPECT_EQ(tracker->users.load(), 3u);
        EXPECT_EQ(tracker->instance_id, obj->get_instance_id());
        memdelete(obj);
        EXPECT_EQ(tracker->instance.load(), nullptr);
        ObjectTracker::release(tracker);
        ObjectTracker::release(tracker); // the last holder frees it (ASan reports a leak otherwise)
    }
}

// --- Script language binding slots ---------------------------------------------------

namespace {

// Allocates one int per binding; each allocation waits until both racing
// threads have asked, so both really allocate.
class LifecycleLanguage : public orvik::test::ToyLanguage {
public:
    std::atomic<int> allocated{0};
    std::atomic<int> freed{0};
    std::atomic<int> waiting{0};
    int racers = 1;

    void* alloc_instance_binding_data(Object*) override {
        waiting.fetch_add(1);
        while (waiting.load() < racers) {
        }
        allocated.fetch_add(1);
        return memnew(int(7));
    }
    void free_instance_binding_data(void* p_data) override {
        freed.fetch_add(1);
        memdelete(static_cast<int*>(p_data));
    }
};

class BindingTest : public LifecycleTest {
protected:
    LifecycleLanguage language;
    void SetUp() override {
        LifecycleTest::SetUp();
        ASSERT_EQ(ScriptServer::get_language_count(), 0);
        ScriptServer::register_language(&language);
        ASSERT_EQ(ScriptServer::get_language(0), &language);
    }
    void TearDown() override { ScriptServer::unregister_language(&language); }
};

} // namespace

TEST_F(BindingTest, SlotIndicesOutsideTheSlotsAreReported) {
    Object* obj = memnew(Object);
    for (int index : {-1, 8, 1000}) {
        ReportCatcher reports;
        EXPECT_EQ(obj->get_script_instance_binding(index), nullptr) << index;
        EXPECT_FALSE(obj->has_script_instance_binding(index));
        obj->set_script_instance_binding(index, obj);
        ASSERT_EQ(reports.count(), 3u) << index;
        EXPECT_EQ(reports.reports()[0].error, "Index p_script_language_index = " + std::to_string(index) +
                                                  " is out of bounds (MAX_SCRIPT_INSTANCE_BINDINGS = 8).");
    }
    EXPECT_EQ(language.allocated.load(), 0);
    EXPECT_EQ(obj->get_binding_count(), 0u);
    memdelete(obj);
}

TEST_F(BindingTest, BindingIsMadeOnceAndFreedWithTheObject) {
    Object* obj = memnew(Object);
    EXPECT_FALSE(obj->has_script_instance_binding(0));
    void* binding = obj->get_script_instance_binding(0);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(obj->get_script_instance_binding(0), binding);
    EXPECT_TRUE(obj->has_script_instance_binding(0));
    EXPECT_EQ(obj->get_binding_count(), 1u);
    // A slot without a registered language gives null.
    EXPECT_EQ(obj->get_script_instance_binding(3), nullptr);
    memdelete(obj);
    EXPECT_EQ(language.allocated.load(), 1);
    EXPECT_EQ(language.freed.load(), 1);
}

TEST_F(BindingTest, RacingThreadsKeepOneBindingAndFreeTheOther) {
    constexpr int ROUNDS = 20;
    language.racers = 2;
    for (int round = 0; round < ROUNDS; round++) {
        language.waiting.store(0);
        Object* obj = memnew(Object);
        void* seen[2] = {};
        std::thread t1([&] { seen[0] = obj->get_script_instance_binding(0); });
        std::thread t2([&] { seen[1] = obj->get_script_instance_binding(0); });
        t1.join();
        t2.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(obj->get_binding_count(), 1u);
        memdelete(obj);
    }
    EXPECT_EQ(language.allocated.load(), 2 * ROUNDS);
    EXPECT_EQ(language.freed.load(), 2 * ROUNDS); // the loser's at once, the winner's with its object
}

namespace {

// Runs in a child process: the cleanup forgets every live object of the program.
void leak_and_clean_up() {
    static const PrintOutput verbose_output = {
        [](const char* p_text) { fputs(p_text, stderr); },
        [](const char* p_text) { fputs(p_text, stderr); },
        nullptr,
        [] { return true; },
    };
    _set_print_output(&verbose_output);
    LcLeaf* leaked = memnew(LcLeaf);
    ObjectDB::cleanup();
    bool cleared = ObjectDB::get_object_count() == 0 && !ObjectDB::get_instance(leaked->get_instance_id());
    exit(cleared ? 0 : 1);
}

// A class that the leak report asks for its name, as it asks nodes; the
// answer looks objects up, as a node's name does through its owner.
namespace leak_probe {

class Node : public Object {
    ORVCLASS(Node, Object)

public:
    String get_name() const { return ObjectDB::get_instance(get_instance_id()) == this ? "found" : "lost"; }

protected:
    static void _bind_methods() { ClassDB::bind_method("get_name", &Node::get_name); }
};

} // namespace leak_probe

void leak_a_named_object_and_clean_up() {
    static const PrintOutput verbose_output = {
        [](const char* p_text) { fputs(p_text, stderr); },
        [](const char* p_text) { fputs(p_text, stderr); },
        nullptr,
        [] { return true; },
    };
    _set_print_output(&verbose_output);
    alarm(20); // a deadlock ends the child instead of hanging the run
    memnew(leak_probe::Node);
    ObjectDB::cleanup();
    exit(ObjectDB::get_object_count() == 0 ? 0 : 1);
}

} // namespace

TEST_F(LifecycleTest, LeakReportMayLookObjectsUp) {
    EXPECT_EXIT(leak_a_named_object_and_clean_up(), ::testing::ExitedWithCode(0),
                "Leaked instance: Node:[0-9]+ - Node name: found\n");
}

TEST_F(LifecycleTest, CleanupReportsLeakedObjects) {
    EXPECT_EXIT(
        leak_and_clean_up(), ::testing::ExitedWithCode(0),
        "ObjectDB instances leaked at exit.*Leaked instance: LcLeaf:[0-9]+\n.*Hint: Leaked instances");
}
