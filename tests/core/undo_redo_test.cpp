#include "core/undo_redo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_db.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/toy_script.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

// An object whose script logs every call of "log" ("name:args") and has a
// property "value"; a counted twin counts how many of them are alive.
struct UrJournal {
    std::vector<std::string> lines;
    std::string text() const {
        std::string t;
        for (const std::string& l : lines) t += (t.empty() ? "" : " ") + l;
        return t;
    }
};

class UrCounted : public Reference {
    ORVCLASS(UrCounted, Reference)

public:
    inline static int live = 0;
    UrCounted() { live++; }
    ~UrCounted() override { live--; }
};

class UrPlain : public Object {
    ORVCLASS(UrPlain, Object)

public:
    inline static int live = 0;
    UrPlain() { live++; }
    ~UrPlain() override { live--; }
};

Ref<orvik::test::ToyScript> ur_logging_script(UrJournal* p_journal) {
    orvik::test::ensure_toy_script_class();
    Ref<orvik::test::ToyScript> script;
    script.instance();
    script->add_property("value", 0);
    script->add_method("log", [p_journal](Object*, const Variant** p_args, int p_argcount, Variant::CallError&) {
        std::string line = "log(";
        for (int i = 0; i < p_argcount; i++) line += (i ? "," : "") + u8(String(*p_args[i]));
        p_journal->lines.push_back(line + ")");
        return Variant();
    });
    return script;
}

class UndoRedoTest : public orvik::test::ObjectNamesTestBase {
protected:
    UrJournal journal;
    Ref<orvik::test::ToyScript> script;
    Object target;
    UndoRedo* ur = nullptr;
    uint32_t now = 1000;
    int version_signals = 0;

    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        static bool registered = [] {
            ClassDB::register_class<UndoRedo>();
            return true;
        }();
        (void)registered;
        script = ur_logging_script(&journal);
        script->add_method("on_version", [this](Object*, const Variant**, int, Variant::CallError&) {
            version_signals++;
            return Variant();
        });
        target.set_script(script.get_ref_ptr());
        ur = memnew(UndoRedo);
        ur->set_tick_source([this] { return now; });
        ur->connect("version_changed", &target, "on_version");
    }
    void TearDown() override {
        if (ur) memdelete(ur);
        target.set_script(RefPtr());
    }
    void action(const char* p_name, int p_do, int p_undo, UndoRedo::MergeMode p_mode = UndoRedo::MERGE_DISABLE) {
        ur->create_action(p_name, p_mode);
        ur->add_do_method(&target, "log", p_do);
        ur->add_undo_method(&target, "log", p_undo);
        ur->commit_action();
    }
};

TEST_F(UndoRedoTest, ANewHistoryHasNothingToWalk) {
    ReportCatcher catcher;
    EXPECT_FALSE(ur->has_undo());
    EXPECT_FALSE(ur->has_redo());
    EXPECT_EQ(ur->get_version(), 1u);
    EXPECT_TRUE(ur->get_current_action_name().empty());
    EXPECT_FALSE(ur->undo());
    EXPECT_FALSE(ur->redo());
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(UndoRedoTest, CommitRunsTheDoListAndUndoRedoWalkInRecordingOrder) {
    std::string committed;
    ur->set_commit_notify_callback([](void* p_ud, const String& p_name) { *static_cast<std::string*>(p_ud) = u8(p_name); },
                                   &committed);
    ur->create_action("empty");
    ur->commit_action();
    EXPECT_EQ(committed, "empty");
    EXPECT_TRUE(ur->has_undo());
    EXPECT_EQ(ur->get_version(), 2u);
    EXPECT_EQ(version_signals, 1);

    ur->create_action("move");
    ur->add_do_method(&target, "log", 1, Variant(), 3); // the arguments end at the Nil
    ur->add_do_property(&target, "value", 5);
    ur->add_undo_method(&target, "log", "u1");
    ur->add_undo_method(&target, "log", "u2"); // not reversed
    ur->add_undo_property(&target, "value", 0);
    EXPECT_TRUE(journal.lines.empty()); // nothing runs before the commit
    ur->commit_action();
    EXPECT_EQ(journal.text(), "log(1)");
    EXPECT_EQ(int(target.get("value")), 5);
    EXPECT_EQ(u8(ur->get_current_action_name()), "move");

    EXPECT_TRUE(ur->undo());
    EXPECT_EQ(journal.text(), "log(1) log(u1) log(u2)");
    EXPECT_EQ(int(target.get("value")), 0);
    EXPECT_EQ(u8(ur->get_current_action_name()), "empty");
    EXPECT_TRUE(ur->has_redo());
    EXPECT_TRUE(ur->redo());
    EXPECT_EQ(ur->get_version(), 3u);
    EXPECT_EQ(version_signals, 4);
}

TEST_F(UndoRedoTest, NestedActionsBuildOneActionUnderTheOuterName) {
    ur->create_action("outer");
    ur->add_do_method(&target, "log", "a");
    ur->create_action("inner", UndoRedo::MERGE_ALL);
    ur->add_do_method(&target, "log", "b");
    ur->commit_action();
    EXPECT_TRUE(journal.lines.empty());
    ur->commit_action();
    EXPECT_EQ(journal.text(), "log(a) log(b)");
    EXPECT_EQ(u8(ur->get_current_action_name()), "outer");
    ur->undo();
    EXPECT_FALSE(ur->has_undo());
}

TEST_F(UndoRedoTest, GuardsReportAndChangeNothing) {
    ReportCatcher catcher;
    ur->add_do_method(&target, "log", 1);
    EXPECT_EQ(catcher.last().error, "Condition \"action_level <= 0\" is true.");
    EXPECT_EQ(catcher.last().function, "add_do_method");
    ur->commit_action();
    EXPECT_EQ(catcher.last().error, "Condition \"action_level <= 0\" is true.");

    action("first", 1, -1);
    ur->create_action("open");
    ur->add_undo_property(nullptr, "value", 1);
    EXPECT_EQ(catcher.last().error, "Condition \"p_object == nullptr\" is true.");
    EXPECT_EQ(catcher.last().function, "add_undo_property");
    catcher.clear();
    const uint64_t version = ur->get_version();
    EXPECT_FALSE(ur->undo());
    EXPECT_FALSE(ur->redo());
    EXPECT_EQ(catcher.last().error, "Condition \"action_level > 0\" is true. Returned: false");
    ur->clear_history();
    EXPECT_EQ(catcher.last().error, "Condition \"action_level > 0\" is true.");
    EXPECT_TRUE(ur->get_current_action_name().empty());
    EXPECT_EQ(catcher.last().error, "Condition \"action_level > 0\" is true. Returned: \"\"");
    EXPECT_EQ(catcher.count(), 4u);
    EXPECT_EQ(ur->get_version(), version);
    ur->commit_action();
    EXPECT_TRUE(ur->has_undo());
}

TEST_F(UndoRedoTest, SameNamedActionsWithinTheWindowMerge) {
    struct Case {
        const char* label;
        UndoRedo::MergeMode mode;
        uint32_t gap_msec;
        const char* second_name;
        bool merges;
    };
    const Case cases[] = {
        {"all, 500 ms", UndoRedo::MERGE_ALL, 500, "drag", true},
        {"all, 799 ms", UndoRedo::MERGE_ALL, 799, "drag", true},
        {"all, 800 ms", UndoRedo::MERGE_ALL, 800, "drag", false},
        {"other name", UndoRedo::MERGE_ALL, 10, "move", false},
        {"disabled", UndoRedo::MERGE_DISABLE, 10, "drag", false},
        {"mode 5 acts as all", UndoRedo::MergeMode(5), 10, "drag", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ur->clear_history();
        journal.lines.clear();
        action("drag", 1, -1, c.mode);
        const uint64_t after_first = ur->get_version();
        now += c.gap_msec;
        action(c.second_name, 2, -2, c.mode);
        if (!c.merges) {
            EXPECT_EQ(ur->get_version(), after_first + 1);
            continue;
        }
        EXPECT_EQ(ur->get_version(), after_first);
        EXPECT_EQ(journal.text(), "log(1) log(1) log(2)"); // the first pass runs again
        journal.lines.clear();
        ur->undo();
        EXPECT_EQ(journal.text(), "log(-1) log(-2)");
        EXPECT_FALSE(ur->has_undo());
    }
}

TEST_F(UndoRedoTest, MergeEndsKeepsFirstUndoAndLastDoAndFreesReplacedObjects) {
    UrPlain* created = memnew(UrPlain);
    ur->create_action("drag", UndoRedo::MERGE_ENDS);
    ur->add_do_method(&target, "log", 1);
    ur->add_do_reference(created);
    ur->add_undo_method(&target, "log", -1);
    ur->commit_action();
    now += 100;
    ur->create_action("drag", UndoRedo::MERGE_ENDS);
    EXPECT_EQ(UrPlain::live, 0); // the replaced do list's reference freed it
    ur->add_do_method(&target, "log", 2);
    ur->add_undo_method(&target, "log", -2); // ignored
    ur->commit_action();
    journal.lines.clear();
    ur->undo();
    ur->redo();
    EXPECT_EQ(journal.text(), "log(-1) log(2)");
}

TEST_F(UndoRedoTest, ReferenceOperationsOwnWhatTheyStandFor) {
    // A do reference of an undone action is freed when the redo steps go.
    UrPlain* made = memnew(UrPlain);
    ur->create_action("make");
    ur->add_do_reference(made);
    ur->commit_action();
    ur->undo();
    EXPECT_EQ(UrPlain::live, 1);
    action("next", 1, -1);
    EXPECT_EQ(UrPlain::live, 0);

    // An undo reference of the oldest action is freed when the history goes.
    UrPlain* removed = memnew(UrPlain);
    ur->create_action("remove");
    ur->add_undo_reference(removed);
    ur->commit_action();
    ur->clear_history();
    EXPECT_EQ(UrPlain::live, 0);

    // A counted target is only released, and kept alive while recorded.
    {
        Ref<UrCounted> counted = memnew(UrCounted);
        ur->create_action("count");
        ur->add_do_reference(counted.ptr());
        ur->add_undo_property(counted.ptr(), "missing", 1);
        ur->commit_action();
    }
    EXPECT_EQ(UrCounted::live, 1);
    ur->clear_history(false);
    EXPECT_EQ(UrCounted::live, 0);
}

TEST_F(UndoRedoTest, FreedTargetsAreSkippedAndFailedCallsReported) {
    UrPlain* doomed = memnew(UrPlain);
    ur->create_action("mixed");
    ur->add_do_method(doomed, "anything");
    ur->add_do_method(&target, "missing_method", 1);
    ur->add_do_method(&target, "log", "after");
    ur->commit_action();
    journal.lines.clear();
    memdelete(doomed);

    std::vector<std::string> hooked;
    ur->set_method_notify_callback(
        [](void* p_ud, Object*, const StringName& p_name, const Variant& p_arg1, const Variant& p_arg2,
           const Variant&, const Variant&, const Variant&, const Variant&, const Variant&, const Variant&) {
            static_cast<std::vector<std::string>*>(p_ud)->push_back(u8(String(p_name)) + "/" +
                                                                     u8(String(p_arg1)) + "/" + u8(String(p_arg2)));
        },
        &hooked);
    ReportCatcher catcher;
    ur->undo();
    ur->redo();
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().error.rfind("Error calling method from signal 'missing_method': ", 0), 0u);
    EXPECT_EQ(journal.text(), "log(after)");
    EXPECT_EQ(hooked, (std::vector<std::string>{"missing_method/1/Null", "log/after/Null"})); // every slot, Nil too
}

TEST_F(UndoRedoTest, CommittingIsSeenByDoOperationsOnly) {
    std::vector<bool> seen;
    script->add_method("probe", [this, &seen](Object*, const Variant**, int, Variant::CallError&) {
        seen.push_back(ur->is_committing_action());
        return Variant();
    });
    ur->create_action("probe");
    ur->add_do_method(&target, "probe");
    ur->commit_action();
    ur->undo();
    ur->redo();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(UndoRedoTest, OperationsCannotWalkOrReshapeTheirOwnHistory) {
    int refused = 0;
    script->add_method("meddle", [this, &refused](Object*, const Variant**, int, Variant::CallError&) {
        ReportCatcher inner;
        ur->undo();
        ur->redo();
        ur->create_action("sneaky");
        ur->clear_history();
        refused += int(inner.count());
        return Variant();
    });
    action("first", 1, -1);
    ur->create_action("meddler");
    ur->add_do_method(&target, "meddle");
    ur->commit_action();
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(u8(ur->get_current_action_name()), "meddler");
    EXPECT_TRUE(ur->undo());
    EXPECT_TRUE(ur->undo());
    EXPECT_FALSE(ur->has_undo());
}

TEST_F(UndoRedoTest, ClearingAndDestructionMoveTheVersion) {
    ur->clear_history(false);
    EXPECT_EQ(ur->get_version(), 1u);
    EXPECT_EQ(version_signals, 0);
    ur->clear_history(); // even on an empty history
    EXPECT_EQ(ur->get_version(), 2u);
    EXPECT_EQ(version_signals, 1);
    action("a", 1, -1);
    ur->undo();
    action("b", 2, -2); // undo then commit: back to the version before the undo
    EXPECT_EQ(ur->get_version(), 3u);
    memdelete(ur);
    ur = nullptr;
    EXPECT_EQ(version_signals, 5);
}

// Script calls reach the two vararg methods through the class database.
TEST_F(UndoRedoTest, ScriptEntriesReportArgumentErrorsThroughTheCallError) {
    struct Case {
        const char* label;
        std::vector<Variant> args;
        Variant::CallError::Error error;
        int argument;
        Variant::Type expected;
    };
    const Case cases[] = {
        {"one argument", {Variant(&target)}, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, Variant::NIL},
        {"not an object", {Variant(1), Variant("log")}, Variant::CallError::CALL_ERROR_INVALID_ARGUMENT, 0,
         Variant::OBJECT},
        {"name not a string", {Variant(&target), Variant(NodePath("log"))},
         Variant::CallError::CALL_ERROR_INVALID_ARGUMENT, 1, Variant::STRING},
    };
    ur->create_action("scripted");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<const Variant*> ptrs;
        for (const Variant& v : c.args) ptrs.push_back(&v);
        Variant::CallError ce;
        ur->call("add_do_method", ptrs.data(), int(ptrs.size()), ce);
        EXPECT_EQ(ce.error, c.error);
        EXPECT_EQ(ce.argument, c.argument);
        if (c.error == Variant::CallError::CALL_ERROR_INVALID_ARGUMENT) {
            EXPECT_EQ(ce.expected, c.expected);
        }
    }
    std::vector<Variant> args = {Variant(&target), Variant("log")};
    for (int i = 1; i <= 9; i++) args.push_back(i); // the ninth value is past the eight slots
    std::vector<const Variant*> ptrs;
    for (const Variant& v : args) ptrs.push_back(&v);
    Variant::CallError ce;
    ur->call("add_do_method", ptrs.data(), int(ptrs.size()), ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    ur->commit_action();
    EXPECT_EQ(journal.text(), "log(1,2,3,4,5,6,7,8)");
    EXPECT_EQ(ClassDB::get_integer_constant("UndoRedo", "MERGE_ENDS"), 1);
    EXPECT_TRUE(ClassDB::has_signal("UndoRedo", "version_changed"));
}

} // namespace
