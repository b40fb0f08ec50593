#include "game/engine/executor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/engine/fatal.h"

namespace engine {
namespace {

std::vector<std::string> names(const std::vector<Completion>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.Name);
    return out;
}

TEST(Executor, StartedTaskWaitsForPumpAndForkRunsInSamePump) {
    Executor ex;
    std::vector<std::string> log;
    TaskRef child;
    TaskRef parent = ex.Start("parent", [&](Task& t) {
        log.push_back("parent");
        child = t.Fork("child", [&](Task&) {
            log.push_back("child");
            return vk::Error();
        });
        return vk::Error();
    });
    EXPECT_EQ(parent->ID(), 1u);
    EXPECT_TRUE(log.empty());
    auto done = ex.Pump(false, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
    EXPECT_EQ(names(done), (std::vector<std::string>{"parent", "child"}));
    EXPECT_EQ(child->ID(), 2u);
    EXPECT_TRUE(parent->Done());
    EXPECT_EQ(ex.Live(), 0u);
}

TEST(Executor, WaitsResumeWhenTheirConditionHolds) {
    Executor ex;
    std::vector<std::string> log;
    ex.Start("sleeper", [&](Task& t) {
        t.Sleep(0);
        log.push_back("slept 0");
        t.Sleep(100);
        log.push_back("slept 100");
        return vk::Error();
    });
    ex.Start("framer", [&](Task& t) {
        t.NextFrame();
        log.push_back("next frame");
        return vk::Error();
    });
    ex.Pump(false, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"slept 0"}));
    ex.Pump(false, 0, 99.5); // neither the time nor the frame has come
    EXPECT_EQ(log.size(), 1u);
    ex.Pump(true, 0, 100);
    // Woken in the order they began to wait.
    EXPECT_EQ(log, (std::vector<std::string>{"slept 0", "next frame", "slept 100"}));
    EXPECT_EQ(ex.Frame(), 1u);
}

TEST(Executor, JoinGivesTheOtherOutcome) {
    Executor ex;
    TaskRef first = ex.Start("first", [](Task&) { return vk::Error::New("first failed"); });
    vk::Error joined, self;
    ex.Start("second", [&](Task& t) {
        joined = t.Join(first); // already ended: resumes in the same pump
        // Held by the probe itself: this task has ended by the time it runs.
        TaskRef me;
        t.Fork("probe", [&self, me](Task& p) {
            self = p.Join(me);
            return vk::Error();
        });
        return vk::Error();
    });
    auto done = ex.Pump(false, 0, 0);
    EXPECT_EQ(joined.message(), "first failed");
    EXPECT_EQ(done.size(), 3u);

    // Awaiting oneself fails at once and the task goes on.
    TaskRef selfish;
    bool went_on = false;
    selfish = ex.Start("selfish", [&](Task& t) {
        self = t.Join(selfish);
        went_on = true;
        return vk::Error();
    });
    ex.Pump(false, 0, 0);
    EXPECT_EQ(self.message(), "task cannot await itself");
    EXPECT_TRUE(went_on);
}

TEST(Executor, EffectRepliesAtOnceOrAtNextTurnWhenBudgetRunsOut) {
    Executor ex;
    int host_runs = 0;
    std::any got;
    ex.Start("asker", [&](Task& t) {
        TaskReply r = t.Effect([&] {
            ++host_runs;
            return TaskReply{std::string("answer"), {}};
        });
        got = r.value;
        return vk::Error();
    });
    auto done = ex.Pump(false, 1, 0);
    EXPECT_EQ(host_runs, 1);
    EXPECT_FALSE(got.has_value());
    EXPECT_TRUE(done.empty());
    done = ex.Pump(false, 1, 0);
    EXPECT_EQ(std::any_cast<std::string>(got), "answer");
    EXPECT_EQ(done.size(), 1u);

    // With budget left, a run of effects does not give up the turn.
    int count = 0;
    ex.Start("chatty", [&](Task& t) {
        for (int i = 0; i < 5; ++i) t.Effect([&] { return TaskReply{++count, {}}; });
        return vk::Error();
    });
    done = ex.Pump(false, 3, 0);
    EXPECT_EQ(count, 3); // three requests, the third parked
    done = ex.Pump(false, 0, 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(done.size(), 1u);
}

TEST(Executor, ClockAndClosing) {
    Executor ex;
    ex.AdvanceClock(50);
    ex.AdvanceClock(20);
    EXPECT_EQ(ex.Now(), 50);
    ex.Pump(true, 0, 10);
    EXPECT_EQ(ex.Now(), 50);
    EXPECT_EQ(ex.Frame(), 1u);
    ex.Close();
    EXPECT_TRUE(ex.Pump(true, 0, 500).empty());
    EXPECT_EQ(ex.Now(), 50);
    EXPECT_EQ(ex.Frame(), 1u);
}

TEST(Executor, FailuresBecomeOutcomesAndThePumpGoesOn) {
    Executor ex;
    ex.Start("boom", [](Task&) -> vk::Error { throw std::runtime_error("bad index"); });
    ex.Start("fails", [](Task&) { return vk::Error::New("plain failure"); });
    bool third_ran = false;
    ex.Start("fine", [&](Task&) {
        third_ran = true;
        return vk::Error();
    });
    auto done = ex.Pump(false, 0, 0);
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].Err.message(), "task boom panicked: bad index");
    EXPECT_EQ(done[1].Err.message(), "plain failure");
    EXPECT_TRUE(done[2].Err.ok());
    EXPECT_TRUE(third_ran);
}

struct CleanUp {
    Task& task;
    std::vector<std::string>& log;
    ~CleanUp() {
        // Clean-up that tries to wait must not park: the wait ends at once.
        task.Sleep(1000);
        TaskRef forked = task.Fork("late", [](Task&) { return vk::Error(); });
        log.push_back(forked ? "forked" : "clean-up ran");
    }
};

TEST(Executor, CancelAllUnwindsParkedTasks) {
    Executor ex;
    EXPECT_TRUE(ex.CancelAll().empty());

    std::vector<std::string> log;
    ex.Start("parked", [&](Task& t) {
        CleanUp guard{t, log};
        try {
            t.Sleep(1e9);
        } catch (const std::exception&) {
            log.push_back("ordinary handler caught cancellation");
        }
        log.push_back("went on after cancellation");
        return vk::Error();
    });
    bool never_ran = true;
    ex.Start("never resumed", [&](Task&) {
        never_ran = false;
        return vk::Error();
    });
    ex.Pump(false, 1, 0); // only the first task gets a turn
    auto done = ex.CancelAll();
    ASSERT_EQ(done.size(), 2u);
    for (const auto& c : done) EXPECT_TRUE(c.Err == ErrCancelled) << c.Name;
    EXPECT_EQ(done[0].Err.message(), "game task cancelled");
    EXPECT_EQ(log, (std::vector<std::string>{"clean-up ran"}));
    EXPECT_TRUE(never_ran);
    EXPECT_EQ(ex.Live(), 0u);
    EXPECT_TRUE(ex.Pump(false, 0, 0).empty());
}

TEST(Executor, EachTaskKeepsItsOwnExceptionState) {
    // A task parked inside a catch block must still be able to rethrow its
    // own exception after another task threw and caught in between.
    Executor ex;
    std::string rethrown;
    ex.Start("holder", [&](Task& t) {
        try {
            throw std::runtime_error("held");
        } catch (const std::exception&) {
            t.Sleep(0);
            try {
                throw;
            } catch (const std::exception& again) {
                rethrown = again.what();
            }
        }
        return vk::Error();
    });
    ex.Start("thrower", [&](Task& t) {
        try {
            throw std::logic_error("other");
        } catch (const std::exception&) {
            t.Sleep(0);
        }
        return vk::Error();
    });
    auto done = ex.Pump(false, 0, 0);
    EXPECT_EQ(done.size(), 2u);
    EXPECT_EQ(rethrown, "held");
    EXPECT_EQ(std::uncaught_exceptions(), 0);
}

TEST(Executor, BrokenInvariantsStopTheExecutorWithTheirMessage) {
    {
        Executor ex;
        ex.Close();
        vk::Error err = CatchFatal([&] { ex.Start("late", [](Task&) { return vk::Error(); }); });
        EXPECT_EQ(err.message(), "internal error: start on closed executor");
        // Unusable afterwards, with the same message.
        err = CatchFatal([&] { ex.Pump(true, 0, 0); });
        EXPECT_EQ(err.message(), "internal error: start on closed executor");
    }
    {
        Executor ex;
        bool after = false;
        ex.Start("canceller", [&](Task&) {
            ex.CancelAll();
            after = true;
            return vk::Error();
        });
        TaskRef parked = ex.Start("parked", [](Task& t) {
            t.Sleep(1e9);
            return vk::Error();
        });
        vk::Error err = CatchFatal([&] { ex.Pump(false, 0, 0); });
        EXPECT_EQ(err.message(), "internal error: cancel while a game task is executing");
        EXPECT_FALSE(after);
        err = CatchFatal([&] { ex.CancelAll(); });
        EXPECT_EQ(err.message(), "internal error: cancel while a game task is executing");
        // Destroying the broken executor still unwinds the parked task.
    }
    {
        // Pumping from inside a task would run two continuations at once.
        Executor ex;
        ex.Start("pumper", [&](Task&) {
            ex.Pump(false, 0, 0);
            return vk::Error();
        });
        EXPECT_EQ(CatchFatal([&] { ex.Pump(false, 0, 0); }).message(),
                  "internal error: concurrent game continuation");
    }
    {
        // Raised inside a task or by an effect, it still reaches the pump's
        // caller, and the executor stays stopped.
        Executor ex;
        ex.Start("inner", [](Task&) -> vk::Error { RaiseFatal("broken table"); });
        EXPECT_EQ(CatchFatal([&] { ex.Pump(false, 0, 0); }).message(), "internal error: broken table");
        Executor ex2;
        ex2.Start("effect", [](Task& t) {
            t.Effect([]() -> TaskReply { RaiseFatal("broken effect"); });
            return vk::Error();
        });
        EXPECT_EQ(CatchFatal([&] { ex2.Pump(false, 0, 0); }).message(), "internal error: broken effect");
        EXPECT_EQ(CatchFatal([&] { ex2.Start("x", nullptr); }).message(), "internal error: broken effect");
    }
    {
        Executor ex;
        TaskRef t = ex.Start("idle", [](Task&) { return vk::Error(); });
        // A task's own operations outside its task are a broken invariant.
        vk::Error err = CatchFatal([&] { t->Sleep(1); });
        EXPECT_EQ(err.message(), "internal error: game task operation outside its own task");
    }
}

} // namespace
} // namespace engine
