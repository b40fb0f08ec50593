#include "game/engine/executor.h"

#include <exception>
#include <stdexcept>

#include "game/engine/fatal.h"

namespace engine {

const vk::Error ErrCancelled = vk::Error::New("game task cancelled");

namespace {

// The unwinding signal of a cancelled task. Private to this file, so only a
// task's outermost frame catches it; a catch-all that swallows it gains
// nothing, because every later wait raises it again.
struct TaskCancelled {};

bool unwinding() {
    return std::uncaught_exceptions() > 0;
}

} // namespace

Task::Task(Executor* exec, uint64_t id, std::string name, TaskBody body)
    : exec_(exec), id_(id), name_(std::move(name)), body_(std::move(body)) {}

void Task::Sleep(double ms) {
    const Executor* e = exec_;
    const double until = e->now_ + ms;
    Exchange([e, until] { return until <= e->now_; }, nullptr);
}

void Task::NextFrame() {
    const Executor* e = exec_;
    const uint64_t f = e->frame_;
    Exchange([e, f] { return e->frame_ > f; }, nullptr);
}

vk::Error Task::Join(const TaskRef& other) {
    if (other.get() == this) return vk::Error::New("task cannot await itself");
    if (!other) return {};
    TaskReply r = Exchange([other] { return other->done_; }, nullptr);
    if (r.err) return r.err;
    return other->err_;
}

TaskRef Task::Fork(std::string name, TaskBody body) {
    Executor* e = exec_;
    TaskReply r = Exchange(nullptr, [e, &name, &body] {
        return TaskReply{e->Start(std::move(name), std::move(body)), {}};
    });
    if (r.err == ErrCancelled) return nullptr;
    if (r.err) throw std::runtime_error(r.err.message());
    return std::any_cast<TaskRef>(r.value);
}

void Task::Wait(ReadyTest ready) {
    Exchange(std::move(ready), nullptr);
}

TaskReply Task::Effect(TaskEffect effect) {
    if (!effect) return {};
    return Exchange(nullptr, std::move(effect));
}

TaskReply Task::Exchange(ReadyTest ready, TaskEffect effect) {
    if (fiber_ == nullptr || Fiber::Current() != fiber_.get()) {
        exec_->Fail("game task operation outside its own task");
    }
    if (cancelled_) return Unwind();
    Executor::Request& r = exec_->pending_;
    r.task = this;
    r.ready = std::move(ready);
    r.effect = std::move(effect);
    r.end = false;
    r.err = {};
    exec_->has_pending_ = true;
    Fiber::Suspend();
    TaskReply reply = std::move(incoming_);
    incoming_ = {};
    if (reply.err == ErrCancelled) return Unwind();
    return reply;
}

TaskReply Task::Unwind() {
    // Clean-up code never waits: during unwinding the wait ends at once.
    if (unwinding()) return TaskReply{{}, ErrCancelled};
    throw TaskCancelled{};
}

// The outermost frame of a task's fiber.
void Task::Run() {
    vk::Error outcome;
    try {
        if (incoming_.err == ErrCancelled) throw TaskCancelled{};
        incoming_ = {};
        outcome = body_(*this);
        if (cancelled_) outcome = ErrCancelled;
    } catch (const TaskCancelled&) {
        outcome = ErrCancelled;
    } catch (const FatalError& f) {
        // Raised anywhere in the task: the pump carries it to the boundary.
        if (exec_->fatal_.empty()) exec_->fatal_ = f.message;
        outcome = vk::Error::New(f.message);
    } catch (const std::exception& ex) {
        outcome = vk::Errorf("task %s panicked: %v", name_, ex.what());
    } catch (...) {
        outcome = vk::Errorf("task %s panicked: %v", name_, "unknown failure");
    }
    body_ = nullptr; // captures die on the task's own stack
    Executor::Request& r = exec_->pending_;
    r.task = this;
    r.ready = nullptr;
    r.effect = nullptr;
    r.end = true;
    r.err = outcome;
    exec_->has_pending_ = true;
}

Executor::~Executor() {
    Shutdown();
}

void Executor::Shutdown() noexcept {
    if (current_ != nullptr) return; // never from inside a task
    for (auto& [id, t] : tasks_) {
        t->cancelled_ = true;
        if (t->fiber_ != nullptr && t->fiber_->Started() && !t->fiber_->Finished()) {
            t->incoming_ = TaskReply{{}, ErrCancelled};
            current_ = t.get();
            t->fiber_->Resume();
            has_pending_ = false;
        }
        t->done_ = true;
        t->err_ = ErrCancelled;
        t->fiber_.reset();
    }
    current_ = nullptr;
    tasks_.clear();
    runnable_.clear();
    waiting_.clear();
}

void Executor::Fail(const char* message) {
    if (fatal_.empty()) fatal_ = message;
    RaiseFatal(fatal_);
}

void Executor::CheckUsable() const {
    if (!fatal_.empty()) RaiseFatal(fatal_);
}

TaskRef Executor::Start(std::string name, TaskBody body) {
    CheckUsable();
    if (closed_) Fail("start on closed executor");
    ++next_id_;
    TaskRef t(new Task(this, next_id_, std::move(name), std::move(body)));
    tasks_.emplace(next_id_, t);
    runnable_.push_back(t.get());
    return t;
}

void Executor::AdvanceClock(double time_ms) {
    if (time_ms > now_) now_ = time_ms;
}

void Executor::ResumeTask(Task* t) {
    if (t->fiber_ == nullptr) t->fiber_ = std::make_unique<Fiber>([t] { t->Run(); });
    t->fiber_->Resume();
}

Executor::Request Executor::TakeRequest(Task* t) {
    if (!fatal_.empty() && !has_pending_) RaiseFatal(fatal_);
    if (!has_pending_ || pending_.task != t) Fail("concurrent game continuation");
    has_pending_ = false;
    return std::move(pending_);
}

void Executor::Finish(Task* t, vk::Error err, std::vector<Completion>& out) {
    t->done_ = true;
    t->err_ = err;
    t->fiber_.reset();
    out.push_back(Completion{t->id_, t->name_, std::move(err)});
    tasks_.erase(t->id_); // may release the task: nothing touches t after this
}

void Executor::Wake() {
    if (waiting_.empty()) return;
    wake_scratch_.swap(waiting_);
    for (Request& r : wake_scratch_) {
        if (!r.ready || r.ready()) {
            runnable_.push_back(r.task);
        } else {
            waiting_.push_back(std::move(r));
        }
    }
    wake_scratch_.clear();
}

std::vector<Completion> Executor::Pump(bool advance_frame, int64_t budget, double time_ms) {
    try {
        return pump(advance_frame, budget, time_ms);
    } catch (const FatalError& f) {
        // Raised by an effect or a readiness test: the executor stays
        // stopped with this message.
        if (fatal_.empty()) fatal_ = f.message;
        throw;
    }
}

std::vector<Completion> Executor::pump(bool advance_frame, int64_t budget, double time_ms) {
    CheckUsable();
    std::vector<Completion> out;
    if (closed_) return out;
    if (current_ != nullptr) Fail("concurrent game continuation");
    AdvanceClock(time_ms);
    if (advance_frame) ++frame_;
    Wake();
    if (budget <= 0) budget = kDefaultBudget;
    while (!runnable_.empty() && budget > 0) {
        Task* t = runnable_.front();
        runnable_.pop_front();
        current_ = t;
        t->incoming_ = std::move(t->reply_);
        t->reply_ = {};
        int64_t remaining = budget;
        for (;;) {
            ResumeTask(t);
            Request r = TakeRequest(t);
            remaining = budget - 1;
            if (r.end) {
                Finish(t, std::move(r.err), out);
                break;
            }
            if (!r.effect) {
                waiting_.push_back(std::move(r));
                break;
            }
            TaskReply reply = r.effect();
            if (budget <= 1) {
                // Out of budget: the task gets the result at its next turn.
                t->reply_ = std::move(reply);
                runnable_.push_back(t);
                break;
            }
            t->incoming_ = std::move(reply);
            budget = remaining;
        }
        current_ = nullptr;
        CheckUsable(); // a fatal error raised inside the task ends the pump
        Wake();
        budget = remaining;
    }
    return out;
}

std::vector<Completion> Executor::CancelAll() {
    CheckUsable();
    if (current_ != nullptr) Fail("cancel while a game task is executing");
    std::vector<Completion> out;
    std::vector<TaskRef> all;
    all.reserve(tasks_.size());
    for (auto& [id, t] : tasks_) all.push_back(t);
    for (const TaskRef& t : all) {
        current_ = t.get();
        t->cancelled_ = true;
        if (t->fiber_ == nullptr) {
            // Never resumed: it ends without running its body.
            Finish(t.get(), ErrCancelled, out);
        } else {
            t->incoming_ = TaskReply{{}, ErrCancelled};
            ResumeTask(t.get());
            if (!has_pending_ || pending_.task != t.get() || !pending_.end) {
                Fail("cancelled game task did not exit");
            }
            has_pending_ = false;
            Request r = std::move(pending_);
            Finish(t.get(), std::move(r.err), out);
        }
        current_ = nullptr;
    }
    runnable_.clear();
    waiting_.clear();
    CheckUsable();
    return out;
}

} // namespace engine
