// Deferred connections, calls and sets: queued on the message queue during
// the call or emission, run at its next flush, dropped when the object is gone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_db.h"
#include "core/message_queue.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class DfTarget : public Object {
    ORVCLASS(DfTarget, Object)

public:
    std::vector<std::string> calls;
    int level = 0;

    Variant record(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_OK;
        std::string line;
        for (int i = 0; i < p_argcount; i++) line += (i ? "," : "") + u8(String(*p_args[i]));
        calls.push_back(line);
        return Variant();
    }
    void set_level(int p_level) { level = p_level; }
    int get_level() const { return level; }

protected:
    static void _bind_methods() {
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "record", &DfTarget::record, MethodInfo("record"));
        ClassDB::bind_method("set_level", &DfTarget::set_level);
        ClassDB::bind_method("get_level", &DfTarget::get_level);
        ClassDB::add_property("DfTarget", PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
        ClassDB::add_signal("DfTarget", MethodInfo("fired"));
    }
};

class ObjectDeferredTest : public orvik::test::ObjectNamesTestBase {};

} // namespace

TEST_F(ObjectDeferredTest, DeferredConnectionsQueueArgumentsAndBinds) {
    MessageQueue queue;
    DfTarget* src = memnew(DfTarget);
    DfTarget* dst = memnew(DfTarget);
    src->connect("fired", dst, "record", varray("x"), Object::CONNECT_DEFERRED | Object::CONNECT_ONESHOT);
    EXPECT_EQ(src->emit_signal("fired", "a", "b"), OK);
    // Queued, and the one-shot is already gone.
    EXPECT_TRUE(dst->calls.empty());
    EXPECT_FALSE(src->is_connected("fired", dst, "record"));
    queue.flush();
    EXPECT_EQ(dst->calls, (std::vector<std::string>{"a,b,x"}));

    // A target freed before the flush is skipped without a word.
    src->connect("fired", dst, "record", varray(), Object::CONNECT_DEFERRED);
    src->emit_signal("fired", 1);
    memdelete(dst);
    ReportCatcher reports;
    queue.flush();
    EXPECT_EQ(reports.count(), 0u);
    memdelete(src);
}

TEST_F(ObjectDeferredTest, DeferredCallsAndSets) {
    MessageQueue queue;
    DfTarget* obj = memnew(DfTarget);
    obj->call_deferred("record", 1, 2);
    obj->set_deferred("level", 5);
    Variant::CallError ce;
    Variant name = "record", three = 3;
    const Variant* args[] = {&name, &three};
    obj->_call_deferred_bind(args, 2, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    Variant as_number = 7;
    const Variant* bad[] = {&as_number};
    obj->_call_deferred_bind(bad, 1, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_INVALID_ARGUMENT);
    // Through the script-visible name as well.
    obj->call("call_deferred", "record", 4);

    EXPECT_TRUE(obj->calls.empty());
    EXPECT_EQ(obj->level, 0);
    queue.flush();
    EXPECT_EQ(obj->calls, (std::vector<std::string>{"1,2", "3", "4"}));
    EXPECT_EQ(obj->level, 5);
    memdelete(obj);
}

TEST_F(ObjectDeferredTest, WithoutAQueueDeferredWorkIsReportedAndDropped) {
    ASSERT_EQ(MessageQueue::get_singleton(), nullptr);
    DfTarget* obj = memnew(DfTarget);
    ReportCatcher reports;
    obj->call_deferred("record", 1);
    obj->set_deferred("level", 5);
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_EQ(obj->level, 0);
    memdelete(obj);
}
