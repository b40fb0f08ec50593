// The script thread object, started and waited for through Object::call:
// its checks, how many arguments the target receives, failed calls, a
// target freed before the body runs, and its id and state.

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/core/bind/bind_test_support.h"
#include "tests/core/report_catcher.h"

using namespace orvik::test;

namespace {

// A target with one method per arity case.
class ThreadTarget : public Reference {
    ORVCLASS(ThreadTarget, Reference);

public:
    std::atomic<int> calls{0};
    std::atomic<bool> release{true};
    Variant seen = 123;

    int none() {
        calls++;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 7;
    }
    Variant one(const Variant& p_value) {
        calls++;
        seen = p_value;
        return p_value;
    }
    Variant defaulted(const Variant& p_value) {
        calls++;
        seen = p_value;
        return "defaulted";
    }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("none", &ThreadTarget::none);
        ClassDB::bind_method("one", &ThreadTarget::one);
        ClassDB::bind_method("defaulted", &ThreadTarget::defaulted, "default");
    }
};

class BindThreadTest : public BindTestBase {
protected:
    static void SetUpTestSuite() {
        BindTestBase::SetUpTestSuite();
        ClassDB::register_class<_Thread>();
        ClassDB::register_class<ThreadTarget>();
    }

    Ref<_Thread> thread = bmake<_Thread>("_Thread");
    Ref<ThreadTarget> target = memnew(ThreadTarget);
};

} // namespace

TEST_F(BindThreadTest, StartChecksItsArgumentsAndStartsNothingOnFailure) {
    ReportCatcher catcher;
    const String idle = bcall(thread.ptr(), "get_id");
    struct Case {
        Object* target;
        const char* method;
        int priority;
    };
    const Case bad[] = {
        {nullptr, "none", 1},      {target.ptr(), "", 1},      {target.ptr(), "missing", 1},
        {target.ptr(), "none", 3}, {target.ptr(), "none", -1},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(int(bcall(thread.ptr(), "start", c.target, c.method, Variant(), c.priority)),
                  ERR_INVALID_PARAMETER)
            << c.method << " " << c.priority;
        EXPECT_FALSE(bool(bcall(thread.ptr(), "is_active")));
    }
    EXPECT_EQ(target->calls.load(), 0);
    EXPECT_EQ(bcall(thread.ptr(), "wait_to_finish").get_type(), Variant::NIL);
    EXPECT_EQ(catcher.last().message, "Thread must have been started to wait for its completion.");
    EXPECT_EQ(String(bcall(thread.ptr(), "get_id")), idle);
}

TEST_F(BindThreadTest, RunsTheTargetAndHandsItsResultBack) {
    const String idle = bcall(thread.ptr(), "get_id");
    target->release = false;
    ASSERT_EQ(int(bcall(thread.ptr(), "start", target.ptr(), "none")), OK);
    EXPECT_TRUE(bool(bcall(thread.ptr(), "is_active")));
    EXPECT_TRUE(bool(bcall(thread.ptr(), "is_alive")));
    EXPECT_NE(String(bcall(thread.ptr(), "get_id")), idle);
    ReportCatcher catcher;
    EXPECT_EQ(int(bcall(thread.ptr(), "start", target.ptr(), "none")), ERR_ALREADY_IN_USE);
    EXPECT_EQ(catcher.last().message, "Thread already started.");
    target->release = true;
    EXPECT_EQ(int(bcall(thread.ptr(), "wait_to_finish")), 7);
    EXPECT_FALSE(bool(bcall(thread.ptr(), "is_alive")));
    EXPECT_FALSE(bool(bcall(thread.ptr(), "is_active")));
    EXPECT_EQ(String(bcall(thread.ptr(), "get_id")), idle);

    // Ended but not waited for: still refused.
    ASSERT_EQ(int(bcall(thread.ptr(), "start", target.ptr(), "one", 5)), OK);
    while (bool(bcall(thread.ptr(), "is_alive"))) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(int(bcall(thread.ptr(), "start", target.ptr(), "none")), ERR_ALREADY_IN_USE);
    EXPECT_EQ(int(bcall(thread.ptr(), "wait_to_finish")), 5);
}

TEST_F(BindThreadTest, NullUserDataBecomesAnArgumentOnlyWhereOneIsNeeded) {
    ASSERT_EQ(int(bcall(thread.ptr(), "start", target.ptr(), "one")), OK);
    EXPECT_EQ(bcall(thread.ptr(), "wait_to_finish").get_type(), Variant::NIL);
    EXPECT_EQ(target->seen.get_type(), Variant::NIL);

    ASSERT_EQ(int(bcall(thread.ptr(), "start", target.ptr(), "defaulted")), OK);
    EXPECT_EQ(U(bcall(thread.ptr(), "wait_to_finish")), "defaulted");
    EXPECT_EQ(U(target->seen), "default");

    ASSERT_EQ(int(bcall(thread.ptr(), "start", target.ptr(), "one", "given")), OK);
    EXPECT_EQ(U(bcall(thread.ptr(), "wait_to_finish")), "given");
}

TEST_F(BindThreadTest, ATargetFreedBeforeTheBodyRunsIsReported) {
    // The body looks its target up by id when it runs; run it here on a
    // thread object whose target has gone in the meantime.
    struct Body : _Thread {
        void run_for(ObjectID p_id) {
            target_instance_id = p_id;
            target_method = "one";
            active.store(true);
            _start_func(memnew(Ref<_Thread>(this)));
        }
    };
    Object* plain = memnew(Object);
    const ObjectID id = plain->get_instance_id();
    memdelete(plain);
    Ref<Body> body(memnew(Body));
    ReportCatcher catcher;
    body->run_for(id);
    EXPECT_FALSE(body->is_alive());
    EXPECT_TRUE(catcher.has_message_containing(
        "Could not call function 'one' on previously freed instance to start thread "));
}

TEST_F(BindThreadTest, ReleasingTheLastReferenceWhileRunningWarnsAndDetaches) {
    target->release = false;
    {
        Ref<_Thread> lost = bmake<_Thread>("_Thread");
        ASSERT_EQ(int(bcall(lost.ptr(), "start", target.ptr(), "none")), OK);
    }
    // The body keeps the object alive; it goes when the body ends.
    ReportCatcher catcher;
    target->release = true;
    for (int i = 0; i < 5000 && catcher.count() == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(
        catcher.mentions("Reference to a Thread object was lost while the thread is still running..."));
}
