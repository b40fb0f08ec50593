// Signals: connections with their flags and binds, emission, listings and
// the teardown of both ends when an object dies.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/class_db.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_printer.h"
#include "tests/core/string_text.h"
#include "tests/support/address_space_cap.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

std::vector<std::string>& signal_journal() {
    static std::vector<std::string> lines;
    return lines;
}

class SgEmitter : public Object {
    ORVCLASS(SgEmitter, Object)

protected:
    static void _bind_methods() {
        ClassDB::add_signal("SgEmitter", MethodInfo("pinged"));
        ClassDB::add_signal("SgEmitter", MethodInfo("other"));
    }
};

// Records each call as "name:method(args)" and then runs its hook once.
class SgReceiver : public Object {
    ORVCLASS(SgReceiver, Object)

public:
    std::string name = "r";
    std::function<void()> hook;

    Variant record(const Variant** p_args, int p_argcount, Variant::CallError& r_error) {
        r_error.error = Variant::CallError::CALL_OK;
        std::string line = name + "(";
        for (int i = 0; i < p_argcount; i++) line += (i ? "," : "") + u8(String(*p_args[i]));
        signal_journal().push_back(line + ")");
        if (hook) {
            std::function<void()> run = hook;
            hook = nullptr;
            run();
        }
        return Variant();
    }
    void two_ints(int, int) {}

protected:
    static void _bind_methods() {
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "record", &SgReceiver::record, MethodInfo("record"));
        ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "record2", &SgReceiver::record, MethodInfo("record2"));
        ClassDB::bind_method("two_ints", &SgReceiver::two_ints);
    }
};

class ObjectSignalsTest : public orvik::test::ObjectNamesTestBase {
protected:
    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        signal_journal().clear();
    }

    SgReceiver* receiver(const std::string& p_name) {
        SgReceiver* r = memnew(SgReceiver);
        r->name = p_name;
        return r;
    }
};

int incoming_count(const Object* p_object) {
    List<Object::Connection> list;
    p_object->get_signals_connected_to_this(&list);
    return list.size();
}

} // namespace

TEST_F(ObjectSignalsTest, ConnectRefusesNullTargetsAndUnknownSignals) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* dst = receiver("a");
    ReportCatcher reports;
    EXPECT_EQ(src->connect("pinged", nullptr, "record"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(reports.last().error.rfind("Parameter \"p_to_object\" is null.", 0), 0u);
    EXPECT_EQ(src->connect("nobody", dst, "record"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(reports.last().error, "Condition \"!signal_is_valid\" is true. Returned: ERR_INVALID_PARAMETER");
    EXPECT_EQ(reports.last().message, "In Object of type 'SgEmitter': Attempt to connect nonexistent signal "
                                      "'nobody' to method 'SgReceiver.record'.");
    EXPECT_EQ(incoming_count(dst), 0);
    EXPECT_EQ(src->emit_signal("nobody"), ERR_UNAVAILABLE);
    memdelete(src);
    memdelete(dst);
}

TEST_F(ObjectSignalsTest, RepeatedConnectsFailOrCount) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* dst = receiver("a");
    ReportCatcher reports;

    // Plain twice: the second fails and the first keeps its binds.
    ASSERT_EQ(src->connect("pinged", dst, "record", varray(1)), OK);
    EXPECT_EQ(src->connect("pinged", dst, "record", varray(2)), ERR_INVALID_PARAMETER);
    EXPECT_EQ(reports.last().message, "Signal 'pinged' is already connected to given method 'record' in that object.");
    src->emit_signal("pinged");
    EXPECT_EQ(signal_journal(), (std::vector<std::string>{"a(1)"}));
    // Plain, then counted: the count goes to 1 and one disconnect removes it.
    EXPECT_EQ(src->connect("pinged", dst, "record", varray(), Object::CONNECT_REFERENCE_COUNTED), OK);
    src->disconnect("pinged", dst, "record");
    EXPECT_FALSE(src->is_connected("pinged", dst, "record"));

    // Counted twice: one link, two disconnects.
    const uint32_t counted = Object::CONNECT_REFERENCE_COUNTED;
    EXPECT_EQ(src->connect("other", dst, "record", varray(), counted), OK);
    EXPECT_EQ(src->connect("other", dst, "record", varray(), counted), OK);
    EXPECT_EQ(incoming_count(dst), 1);
    src->disconnect("other", dst, "record");
    EXPECT_TRUE(src->is_connected("other", dst, "record"));
    src->disconnect("other", dst, "record");
    EXPECT_FALSE(src->is_connected("other", dst, "record"));
    EXPECT_EQ(incoming_count(dst), 0);
    memdelete(src);
    memdelete(dst);
}

TEST_F(ObjectSignalsTest, EntriesOfClassSignalsGoWithTheirLastSlot) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* dst = receiver("a");
    src->add_user_signal(MethodInfo("custom"));
    src->connect("pinged", dst, "record");
    src->connect("custom", dst, "record");
    src->disconnect("pinged", dst, "record");
    src->disconnect("custom", dst, "record");
    EXPECT_EQ(src->emit_signal("pinged"), ERR_UNAVAILABLE);
    EXPECT_EQ(src->emit_signal("custom"), OK);
    EXPECT_TRUE(signal_journal().empty());

    // A known class signal without connections is quietly not connected; an unknown one is reported.
    ReportCatcher reports;
    EXPECT_FALSE(src->is_connected("pinged", dst, "record"));
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_FALSE(src->is_connected("nobody", dst, "record"));
    EXPECT_EQ(reports.last().message, "Nonexistent signal: nobody.");
    src->disconnect("pinged", dst, "record");
    EXPECT_EQ(reports.last().error, "Condition \"signal_is_valid\" is true.");
    src->disconnect("nobody", dst, "record");
    EXPECT_EQ(reports.last().error, "Condition \"!s\" is true.");
    src->disconnect("custom", dst, "record");
    EXPECT_EQ(reports.last().error, "Condition \"!s->slot_map.has(target)\" is true.");
    memdelete(src);
    memdelete(dst);
}

TEST_F(ObjectSignalsTest, EmissionPassesArgumentsThenBinds) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* dst = receiver("a");
    src->connect("pinged", dst, "record", varray("x"));
    src->emit_signal("pinged", "a", "b");
    // The fixed form ends at the first Nil.
    src->emit_signal("pinged", 1, Variant(), 3);
    // More values than the argument buffer keeps inline.
    Vector<Variant> many;
    for (int i = 0; i < 20; i++) many.push_back(i);
    SgReceiver* wide = receiver("w");
    src->connect("other", wide, "record", many);
    src->emit_signal("other", "first");
    ASSERT_EQ(signal_journal().size(), 3u);
    EXPECT_EQ(signal_journal()[0], "a(a,b,x)");
    EXPECT_EQ(signal_journal()[1], "a(1,x)");
    EXPECT_EQ(signal_journal()[2], "w(first,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19)");
    memdelete(src);
    memdelete(dst);
    memdelete(wide);
}

TEST_F(ObjectSignalsTest, BlockedSignalsCallNothingAndKeepOneShots) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* dst = receiver("a");
    src->connect("pinged", dst, "record", varray(), Object::CONNECT_ONESHOT);
    src->set_block_signals(true);
    EXPECT_TRUE(src->is_blocking_signals());
    EXPECT_EQ(src->emit_signal("pinged"), ERR_CANT_ACQUIRE_RESOURCE);
    EXPECT_TRUE(src->is_connected("pinged", dst, "record"));
    src->set_block_signals(false);
    EXPECT_EQ(src->emit_signal("pinged"), OK);
    EXPECT_FALSE(src->is_connected("pinged", dst, "record"));
    EXPECT_EQ(src->emit_signal("pinged"), ERR_UNAVAILABLE);
    EXPECT_EQ(signal_journal().size(), 1u);
    memdelete(src);
    memdelete(dst);
}

TEST_F(ObjectSignalsTest, OneShotsWithCountsAndEarlierDisconnects) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    SgReceiver* b = receiver("b");
    const uint32_t counted_once = Object::CONNECT_ONESHOT | Object::CONNECT_REFERENCE_COUNTED;
    src->connect("pinged", a, "record", varray(), counted_once);
    src->connect("pinged", a, "record", varray(), counted_once);
    src->emit_signal("pinged");
    EXPECT_TRUE(src->is_connected("pinged", a, "record")); // count 2 went to 1
    src->emit_signal("pinged");
    EXPECT_FALSE(src->is_connected("pinged", a, "record"));

    // A one-shot that an earlier handler disconnected is still called; its
    // removal afterwards finds nothing and says so.
    SgReceiver* first = a->get_instance_id() < b->get_instance_id() ? a : b;
    SgReceiver* second = first == a ? b : a;
    src->connect("other", first, "record");
    src->connect("other", second, "record", varray(), Object::CONNECT_ONESHOT);
    first->hook = [&] { src->disconnect("other", second, "record"); };
    ReportCatcher reports;
    signal_journal().clear();
    src->emit_signal("other");
    EXPECT_EQ(signal_journal().size(), 2u);
    EXPECT_TRUE(reports.has_error("Condition \"!s->slot_map.has(target)\" is true."));
    memdelete(src);
    memdelete(a);
    memdelete(b);
}

TEST_F(ObjectSignalsTest, HandlersChangingConnectionsDuringEmission) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    SgReceiver* b = receiver("b");
    SgReceiver* c = receiver("c");
    // Slots run in target id order: a, b, c.
    src->connect("pinged", a, "record");
    src->connect("pinged", b, "record");
    src->connect("pinged", c, "record");
    a->hook = [&] {
        src->disconnect("pinged", b, "record"); // b is still called this time
        src->connect("pinged", a, "record2");   // first called next time
    };
    src->emit_signal("pinged");
    EXPECT_EQ(signal_journal(), (std::vector<std::string>{"a()", "b()", "c()"}));

    // A handler that frees a later target: that target is skipped.
    signal_journal().clear();
    ObjectID c_id = c->get_instance_id();
    a->hook = [&] { memdelete(c); };
    src->emit_signal("pinged");
    EXPECT_EQ(ObjectDB::get_instance(c_id), nullptr);
    EXPECT_EQ(signal_journal(), (std::vector<std::string>{"a()", "a()"}));
    EXPECT_EQ(incoming_count(b), 0);
    memdelete(src);
    memdelete(a);
    memdelete(b);
}

TEST_F(ObjectSignalsTest, OneShotTargetFreedByALaterHandlerIsNotTouched) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    SgReceiver* b = receiver("b");
    src->connect("pinged", a, "record", varray(), Object::CONNECT_ONESHOT);
    src->connect("pinged", b, "record");
    b->hook = [&] { memdelete(a); };
    ReportCatcher reports;
    EXPECT_EQ(src->emit_signal("pinged"), OK);
    EXPECT_EQ(signal_journal(), (std::vector<std::string>{"a()", "b()"}));
    EXPECT_EQ(reports.count(), 0u);
    List<Object::Connection> left;
    src->get_all_signal_connections(&left);
    EXPECT_EQ(left.size(), 1);
    memdelete(src);
    memdelete(b);
}

TEST_F(ObjectSignalsTest, HandlerFreeingTheSourceStopsTheEmission) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    SgReceiver* b = receiver("b");
    src->connect("pinged", a, "record", varray(), Object::CONNECT_ONESHOT);
    src->connect("pinged", b, "record", varray(), Object::CONNECT_ONESHOT);
    a->hook = [&] { memdelete(src); };
    ReportCatcher reports;
    src->emit_signal("pinged");
    EXPECT_EQ(signal_journal(), (std::vector<std::string>{"a()"}));
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_NE(reports.last().error.find("was freed or unreferenced while a signal is being emitted from it"),
              std::string::npos);
    EXPECT_EQ(incoming_count(a), 0);
    EXPECT_EQ(incoming_count(b), 0);
    memdelete(a);
    memdelete(b);
}

TEST_F(ObjectSignalsTest, FreeingTheSourceInANestedEmissionStopsBoth) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    SgReceiver* b = receiver("b");
    SgReceiver* c = receiver("c");
    // "pinged" reaches a, then b; a emits "other", whose handler c frees the source.
    src->connect("pinged", a, "record");
    src->connect("pinged", b, "record");
    src->connect("other", c, "record");
    a->hook = [&] { src->emit_signal("other"); };
    c->hook = [&] { memdelete(src); };
    ReportCatcher reports;
    src->emit_signal("pinged");
    EXPECT_EQ(signal_journal(), (std::vector<std::string>{"a()", "c()"}));
    EXPECT_EQ(reports.count(), 1u);
    memdelete(a);
    memdelete(b);
    memdelete(c);
}

TEST_F(ObjectSignalsTest, FailedCallsAreReportedAndTheRestStillRun) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    SgReceiver* b = receiver("b");
    src->connect("pinged", a, "missing_method");
    src->connect("pinged", b, "record");
    ReportCatcher reports;
    EXPECT_EQ(src->emit_signal("pinged"), ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(signal_journal(), (std::vector<std::string>{"b()"}));
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error.rfind("Error calling method from signal 'pinged': ", 0), 0u);
    memdelete(src);
    memdelete(a);
    memdelete(b);
}

namespace {

// Runs in a child process: a slot whose bound arguments find no memory is
// reported and left out, its one-shot is still removed, the other slots run.
void emit_without_room_for_binds() {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = memnew(SgReceiver);
    SgReceiver* b = memnew(SgReceiver);
    a->name = "a";
    b->name = "b";
    Vector<Variant> huge_binds; // their pointer list needs a block of its own
    huge_binds.resize(1 << 17);
    src->connect("pinged", a, "record", huge_binds, Object::CONNECT_ONESHOT);
    src->connect("pinged", b, "record");
    if (!orvik::test::cap_address_space()) exit(2);
    Error err = OK;
    {
        ReportCatcher reports;
        err = src->emit_signal("pinged");
        if (!reports.has_message_containing("Out of memory for call arguments.")) orvik::test::exit_uncapped(3);
    }
    if (err != ERR_OUT_OF_MEMORY) orvik::test::exit_uncapped(4);
    if (signal_journal() != std::vector<std::string>{"b()"}) orvik::test::exit_uncapped(5);
    if (src->is_connected("pinged", a, "record")) orvik::test::exit_uncapped(6);
    orvik::test::exit_uncapped(0);
}

} // namespace

TEST_F(ObjectSignalsTest, SlotWithoutRoomForBindsIsReportedAndTheRestRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(emit_without_room_for_binds(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ObjectSignalsTest, ScriptFormChecksItsFirstArgument) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    src->connect("pinged", a, "record");
    Variant::CallError ce;
    ReportCatcher reports;
    src->_emit_signal(nullptr, 0, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(reports.last().error, "Condition \"p_argcount < 1\" is true. Returned: Variant()");
    Variant number = 3, name = "pinged", arg = 7;
    const Variant* bad[] = {&number};
    src->_emit_signal(bad, 1, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(ce.argument, 0);
    EXPECT_EQ(ce.expected, Variant::STRING);
    const Variant* good[] = {&name, &arg};
    src->_emit_signal(good, 2, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    EXPECT_EQ(signal_journal(), (std::vector<std::string>{"a(7)"}));
    memdelete(src);
    memdelete(a);
}

TEST_F(ObjectSignalsTest, UserSignals) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    ReportCatcher reports;
    src->add_user_signal(MethodInfo(""));
    EXPECT_EQ(reports.last().error, "Condition \"p_signal.name == \"\"\" is true.");
    src->add_user_signal(MethodInfo("pinged"));
    EXPECT_EQ(reports.last().message, "User signal's name conflicts with a built-in signal of 'SgEmitter'.");
    src->connect("pinged", a, "record");
    EXPECT_FALSE(src->_has_user_signal("pinged")); // an entry of connections only

    Array args;
    Dictionary arg;
    arg["name"] = "amount";
    arg["type"] = int(Variant::INT);
    args.push_back(arg);
    Dictionary odd;
    odd["type"] = 9999; // names no type
    args.push_back(odd);
    src->_add_user_signal("custom", args);
    EXPECT_TRUE(src->_has_user_signal("custom"));
    EXPECT_TRUE(src->has_signal("custom"));
    EXPECT_TRUE(src->has_signal("script_changed"));
    src->_add_user_signal("custom");
    EXPECT_EQ(reports.last().message, "Trying to add already existing signal 'custom'.");

    // Listings: class signals (with the ancestors'), then user signals.
    Array listed = src->_get_signal_list();
    std::vector<std::string> names;
    for (int i = 0; i < listed.size(); i++) names.push_back(u8(String(Dictionary(listed[i])["name"])));
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.back(), "custom");
    MethodInfo custom = MethodInfo::from_dict(listed[3]);
    ASSERT_EQ(custom.arguments.size(), 2);
    EXPECT_EQ(u8(custom.arguments.front()->get().name), "amount");
    EXPECT_EQ(custom.arguments.front()->get().type, Variant::INT);
    EXPECT_EQ(custom.arguments.back()->get().type, Variant::NIL);
    memdelete(src);
    memdelete(a);
}

TEST_F(ObjectSignalsTest, ListingsAndConnectionValues) {
    SgEmitter* src = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    src->connect("pinged", a, "record", varray(5), Object::CONNECT_PERSIST);
    src->connect("other", a, "record");
    EXPECT_EQ(src->get_persistent_signal_connection_count(), 1);
    EXPECT_EQ(src->_get_signal_connection_list("nothing").size(), 0);

    Array pinged = src->_get_signal_connection_list("pinged");
    ASSERT_EQ(pinged.size(), 1);
    Dictionary d = pinged[0];
    List<Variant> keys;
    d.get_key_list(&keys);
    std::vector<std::string> key_order;
    for (const List<Variant>::Element* E = keys.front(); E; E = E->next()) key_order.push_back(u8(E->get()));
    EXPECT_EQ(key_order, (std::vector<std::string>{"signal", "method", "source", "target", "binds", "flags"}));
    EXPECT_EQ(int(d["flags"]), int(Object::CONNECT_PERSIST));

    Array incoming = a->_get_incoming_connections();
    ASSERT_EQ(incoming.size(), 2);
    EXPECT_EQ(u8(Dictionary(incoming[0])["signal_name"]), "pinged");
    EXPECT_EQ(static_cast<Object*>(Dictionary(incoming[0])["source"]), src);

    // A connection survives the trip through its Dictionary form.
    List<Object::Connection> conns;
    src->get_signal_connection_list("pinged", &conns);
    const Object::Connection back(Variant(conns.front()->get()));
    EXPECT_EQ(back.source, src);
    EXPECT_EQ(back.target, a);
    EXPECT_EQ(back.signal, StringName("pinged"));
    EXPECT_EQ(back.method, StringName("record"));
    EXPECT_EQ(back.flags, uint32_t(Object::CONNECT_PERSIST));
    ASSERT_EQ(back.binds.size(), 1);
    EXPECT_FALSE(back < conns.front()->get());
    EXPECT_FALSE(conns.front()->get() < back);
    memdelete(src);
    memdelete(a);
}

TEST_F(ObjectSignalsTest, DestroyingEitherEndCutsTheLinks) {
    SgEmitter* src = memnew(SgEmitter);
    SgEmitter* src2 = memnew(SgEmitter);
    SgReceiver* a = receiver("a");
    SgReceiver* b = receiver("b");
    src->connect("pinged", a, "record", varray(), Object::CONNECT_PERSIST);
    src->connect("pinged", b, "record", varray(), Object::CONNECT_PERSIST);
    src2->connect("other", a, "record");
    EXPECT_EQ(incoming_count(a), 2);

    memdelete(a); // a target: the sources forget it
    EXPECT_EQ(src->get_persistent_signal_connection_count(), 1);
    List<Object::Connection> left;
    src2->get_all_signal_connections(&left);
    EXPECT_EQ(left.size(), 0);
    EXPECT_EQ(src2->emit_signal("other"), ERR_UNAVAILABLE);

    memdelete(src); // a source: its targets forget it
    EXPECT_EQ(incoming_count(b), 0);
    memdelete(src2);
    memdelete(b);
}

TEST_F(ObjectSignalsTest, ConnectionsToItself) {
    SgReceiver* self = receiver("s");
    self->add_user_signal(MethodInfo("loop"));
    self->connect("loop", self, "record");
    self->emit_signal("loop", 1);
    EXPECT_EQ(signal_journal(), (std::vector<std::string>{"s(1)"}));
    memdelete(self); // both ends on one object
}
