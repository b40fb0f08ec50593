#pragma once
// Script tasks: every running script handler is a task that can wait (for a
// time, the next frame, another task) or ask for an effect to run on the
// pumping side, written as straight-line code. The host drives the executor
// once per frame with Pump, which hands control to one runnable task at a
// time and takes it back when the task asks for something. Tasks run on
// fibers of the pumping thread, strictly one at a time, so game state needs
// no locks.
//
// Cancellation unwinds a task's own stack with a private signal that no
// ordinary handler catches. While a cancelled task unwinds, its clean-up
// cannot wait: a wait, join, effect or fork attempted then returns at once
// (reporting ErrCancelled where it has a result) instead of parking.
#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/fiber.h"
#include "game/vk/error.h"

namespace engine {

// The outcome of a cancelled task, recognised by identity.
extern const vk::Error ErrCancelled;

class Task;
class Executor;
using TaskRef = std::shared_ptr<Task>;
using TaskBody = std::function<vk::Error(Task&)>;
using ReadyTest = std::function<bool()>;

// What the pump gives back to a task: an effect's value and error.
struct TaskReply {
    std::any value;
    vk::Error err;
};
using TaskEffect = std::function<TaskReply()>;

// One task that ended during a Pump or CancelAll.
struct Completion {
    uint64_t ID = 0;
    std::string Name;
    vk::Error Err;
};

class Task {
public:
    uint64_t ID() const { return id_; }
    const std::string& Name() const { return name_; }
    bool Done() const { return done_; }
    vk::Error Err() const { return err_; }
    bool Cancelled() const { return cancelled_; }
    Executor& Owner() const { return *exec_; }
    // Whether the caller runs on this task's own stack (not in an effect
    // or on the pumping side).
    bool OnOwnStack() const { return fiber_ != nullptr && Fiber::Current() == fiber_.get(); }

    // The operations below are called by the task's own code while it holds
    // control. A cancelled task unwinds from them instead of returning.

    // Waits until the executor's clock reaches now + ms.
    void Sleep(double ms);
    // Waits until a later Pump has advanced the frame counter.
    void NextFrame();
    // Waits until `other` has ended and gives its outcome; a task cannot
    // await itself.
    vk::Error Join(const TaskRef& other);
    // Has the pump start a child task; it runs when the pump gets to it.
    // Gives null only while the forking task unwinds from cancellation.
    TaskRef Fork(std::string name, TaskBody body);
    // Parks until `ready` (run on the pumping side) gives true; an empty
    // test is ready at once.
    void Wait(ReadyTest ready);
    // Runs `effect` on the pumping side and gives its value and error.
    TaskReply Effect(TaskEffect effect);

private:
    friend class Executor;
    Task(Executor* exec, uint64_t id, std::string name, TaskBody body);
    TaskReply Exchange(ReadyTest ready, TaskEffect effect);
    TaskReply Unwind();
    void Run();

    Executor* exec_;
    uint64_t id_;
    std::string name_;
    TaskBody body_;
    std::unique_ptr<Fiber> fiber_;
    TaskReply reply_;    // parked for the next resume (after a budget cut)
    TaskReply incoming_; // what the current resume delivers
    vk::Error err_;
    bool cancelled_ = false;
    bool done_ = false;
};

class Executor {
public:
    // Requests one Pump handles when the caller names no budget.
    static constexpr int64_t kDefaultBudget = 10000;

    Executor() = default;
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Makes a task and queues it; it does nothing before a Pump hands it
    // control. Starting on a closed executor is an internal fatal error.
    TaskRef Start(std::string name, TaskBody body);
    // Advances the clock to `time_ms` (never back) and, with the flag, the
    // frame counter; then runs runnable tasks until none is left or the
    // budget (kDefaultBudget when 0 or less) of requests is used up. Gives
    // the tasks that ended, in the order they ended.
    std::vector<Completion> Pump(bool advance_frame, int64_t budget, double time_ms);
    // Cancels every task and lets each unwind to its end.
    std::vector<Completion> CancelAll();
    void AdvanceClock(double time_ms);
    double Now() const { return now_; }
    uint64_t Frame() const { return frame_; }
    void Close() { closed_ = true; }
    bool Closed() const { return closed_; }
    // The task holding control, or null between hand-overs.
    Task* Current() const { return current_; }
    // Tasks started and not yet ended.
    size_t Live() const { return tasks_.size(); }
    // Unwinds every task still parked, so its clean-up runs, without
    // reporting anything and without raising; for owners going away.
    void Shutdown() noexcept;

private:
    friend class Task;
    struct Request {
        Task* task = nullptr;
        ReadyTest ready;
        TaskEffect effect;
        bool end = false;
        vk::Error err;
    };

    std::vector<Completion> pump(bool advance_frame, int64_t budget, double time_ms);
    [[noreturn]] void Fail(const char* message);
    void CheckUsable() const;
    void ResumeTask(Task* t);
    Request TakeRequest(Task* t);
    void Finish(Task* t, vk::Error err, std::vector<Completion>& out);
    void Wake();

    std::deque<Task*> runnable_;
    std::vector<Request> waiting_;
    std::vector<Request> wake_scratch_;
    std::map<uint64_t, TaskRef> tasks_;
    Task* current_ = nullptr;
    Request pending_;
    bool has_pending_ = false;
    double now_ = 0;
    uint64_t frame_ = 0;
    uint64_t next_id_ = 0;
    bool closed_ = false;
    std::string fatal_; // set once an internal fatal error was raised
};

} // namespace engine
