#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/os/rw_lock.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/os/thread_work_pool.h"
#include "core/script_language.h"
#include "core/ustring.h"
#include "tests/core/report_catcher.h"
#include "tests/support/toy_script.h"

using orvik::test::ReportCatcher;

namespace {

struct SelfWait {
    Thread* thread = nullptr;
    Thread::ID seen_id = 0;
    bool still_started = false;
};

void wait_for_self(void* p_user) {
    SelfWait* s = static_cast<SelfWait*>(p_user);
    s->seen_id = Thread::get_caller_id();
    s->thread->wait_to_finish(); // refused: a thread cannot join itself
    s->still_started = s->thread->is_started();
}

} // namespace

TEST(Thread, NeverStartedWaitsAtOnceAndSelfWaitIsRefused) {
    ReportCatcher catcher;
    Thread idle;
    idle.wait_to_finish();
    EXPECT_FALSE(idle.is_started());
    EXPECT_EQ(catcher.count(), 0u);

    Thread t;
    SelfWait s;
    s.thread = &t;
    t.start(&wait_for_self, &s);
    Thread::ID started_id = t.get_id();
    t.wait_to_finish();
    EXPECT_EQ(s.seen_id, started_id);
    EXPECT_TRUE(s.still_started);
    EXPECT_TRUE(catcher.has_message_containing("A Thread can't wait for itself to finish."));
    EXPECT_FALSE(t.is_started());
    EXPECT_NE(Thread::get_caller_id(), started_id);
    EXPECT_EQ(Thread::get_caller_id(), Thread::main_thread_id);
}

TEST(Thread, RestartDetachesTheFirstAndDestroyDoesNotBlock) {
    static std::atomic<bool> release{false};
    static std::atomic<int> finished{0};
    auto blocked = [](void*) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finished++;
    };
    {
        Thread t;
        t.start(blocked, nullptr);
        Thread::ID first = t.get_id();
        t.start(blocked, nullptr);
        EXPECT_NE(t.get_id(), first);
    } // destroyed while both still run: no join
    release = true;
    for (int i = 0; i < 2000 && finished.load() < 2; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(finished.load(), 2);
}

TEST(Thread, SetNameWithoutHookIsUnavailable) {
    Thread::_set_platform_funcs(nullptr, nullptr);
    EXPECT_EQ(Thread::set_name("worker"), ERR_UNAVAILABLE);
}

TEST(Semaphore, CountsPostsAndBlocksWhenEmpty) {
    Semaphore sem;
    EXPECT_FALSE(sem.try_wait());
    sem.post();
    sem.post();
    sem.wait();
    sem.wait();
    EXPECT_FALSE(sem.try_wait());

    std::atomic<bool> passed{false};
    std::thread waiter([&] {
        sem.wait();
        passed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed.load());
    sem.post();
    waiter.join();
    EXPECT_TRUE(passed.load());
}

TEST(ReadWriteLock, ReadersShareAndWritersExclude) {
    ReadWriteLock lock;
    {
        ReadLockGuard a(lock);
        ReadLockGuard b(lock); // many readers at once
    }
    int counter = 0;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; t++) {
        writers.emplace_back([&] {
            for (int i = 0; i < 1000; i++) {
                WriteLockGuard guard(lock);
                counter++;
            }
        });
    }
    for (std::thread& w : writers) w.join();
    EXPECT_EQ(counter, 4000);
}

namespace {

struct Counter {
    std::vector<std::atomic<int>> hits;
    std::atomic<int> last_thread_hits{0};
    Thread::ID caller = 0;
    std::atomic<bool> ran_on_caller{false};

    explicit Counter(size_t n) : hits(n) {}
    void item(uint32_t p_index, int p_weight) {
        hits[p_index] += p_weight;
        if (Thread::get_caller_id() == caller) ran_on_caller = true;
    }
};

} // namespace

TEST(ThreadWorkPool, RunsEveryIndexOnceAcrossBatchSizes) {
    ThreadWorkPool pool;
    pool.init(4);
    EXPECT_EQ(pool.get_worker_count(), 4u);
    for (uint32_t items : {0u, 2u, 5u, 1000u}) {
        Counter c(items);
        c.caller = Thread::get_caller_id();
        pool.run_batch(items, &c, &Counter::item, 1);
        for (uint32_t i = 0; i < items; i++) EXPECT_EQ(c.hits[i].load(), 1) << items << " items, index " << i;
        EXPECT_FALSE(c.ran_on_caller.load()) << "the owner does no items of a batch";
    }
    pool.finish();
    EXPECT_FALSE(pool.is_initialized());
    pool.finish(); // again: nothing
}

TEST(ThreadWorkPool, OneItemRunsOnTheCallerEvenWithoutWorkers) {
    ThreadWorkPool pool;
    Counter c(1);
    c.caller = Thread::get_caller_id();
    pool.run_batch(1, &c, &Counter::item, 7);
    EXPECT_EQ(c.hits[0].load(), 7);
    EXPECT_TRUE(c.ran_on_caller.load());
}

namespace {

void never_runs(void*) {}

// Runs in a child process: every new thread asks for a stack larger than the
// machine has, so the system refuses each one.
void start_threads_the_system_refuses() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (pthread_attr_setstacksize(&attr, size_t(1) << 46) != 0 || pthread_setattr_default_np(&attr) != 0) exit(2);
    {
        ReportCatcher catcher;
        Thread refused;
        refused.start(&never_runs, nullptr);
        if (refused.is_started()) exit(3);
        if (!catcher.has_message_containing("Can't create a thread: ")) exit(4);
        refused.wait_to_finish(); // not started: returns at once
    }
    // A pool without workers still runs its batches, on the owning thread.
    ThreadWorkPool pool;
    pool.init(3);
    if (pool.get_worker_count() != 0) exit(5);
    Counter c(100);
    c.caller = Thread::get_caller_id();
    pool.run_batch(100, &c, &Counter::item, 1);
    for (uint32_t i = 0; i < 100; i++)
        if (c.hits[i].load() != 1) exit(6);
    pool.finish();
    exit(0);
}

} // namespace

TEST(Thread, RefusedThreadIsReportedAndStaysNotStarted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(start_threads_the_system_refuses(), ::testing::ExitedWithCode(0), "");
}

TEST(ThreadWorkPool, MisuseIsReportedAndChangesNothing) {
    ReportCatcher catcher;
    ThreadWorkPool pool;
    Counter c(3);
    pool.run_batch(3, &c, &Counter::item, 1); // no workers: both conditions, nothing runs
    EXPECT_TRUE(catcher.has_error("Condition \"!threads\" is true."));
    EXPECT_TRUE(catcher.has_error("Condition \"current_work == nullptr\" is true."));
    EXPECT_EQ(c.hits[0].load(), 0);

    pool.init(0);
    EXPECT_FALSE(pool.is_initialized());
    pool.init(2);
    pool.init(3);
    EXPECT_TRUE(catcher.has_error("Condition \"threads != nullptr\" is true."));
    EXPECT_EQ(pool.get_worker_count(), 2u);
}

namespace {

// Records, per call, which thread told it and in which order. Threads of
// other tests still running in the same process may tell it too.
struct ThreadWatchLanguage : orvik::test::ToyLanguage {
    std::mutex lock;
    std::vector<std::pair<char, Thread::ID>> events;
    void record(char p_what) {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back({p_what, Thread::get_caller_id()});
    }
    void thread_enter() override { record('e'); }
    void thread_exit() override { record('x'); }
    std::vector<char> of(Thread::ID p_id) {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<char> mine;
        for (const auto& e : events)
            if (e.second == p_id) mine.push_back(e.first);
        return mine;
    }
};

struct FunctionSeen {
    ThreadWatchLanguage* language = nullptr;
    std::vector<char> before;
};

} // namespace

TEST(Thread, ScriptLanguagesHearEveryStartedThreadBeginAndEnd) {
    ThreadWatchLanguage first, second;
    ScriptServer::register_language(&first);
    ScriptServer::register_language(&second);
    FunctionSeen seen;
    seen.language = &first;
    Thread t;
    t.start([](void* p_user) {
        FunctionSeen* s = static_cast<FunctionSeen*>(p_user);
        s->before = s->language->of(Thread::get_caller_id());
    }, &seen);
    Thread::ID id = t.get_id();
    t.wait_to_finish();
    ScriptServer::unregister_language(&second);
    ScriptServer::unregister_language(&first);

    EXPECT_EQ(seen.before, std::vector<char>{'e'}); // entered before the function, not yet exited
    EXPECT_EQ(first.of(id), (std::vector<char>{'e', 'x'}));
    EXPECT_EQ(second.of(id), (std::vector<char>{'e', 'x'}));
}
