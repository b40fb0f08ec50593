#include "game/engine/fiber.h"

#include <boost/context/detail/fcontext.hpp>
#include <cxxabi.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORVIK_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVIK_FIBER_ASAN 1
#endif
#endif
#ifdef ORVIK_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace engine {

namespace ctx = boost::context::detail;

namespace {

thread_local Fiber* t_current = nullptr;

// The per-thread exception bookkeeping of the C++ runtime: the stack of
// exceptions being handled and the count of exceptions in flight. Each
// fiber gets its own copy, swapped in and out around every switch.
struct EhGlobals {
    void* caught;
    unsigned int uncaught;
};

EhGlobals* eh_globals() {
    return reinterpret_cast<EhGlobals*>(abi::__cxa_get_globals());
}

size_t page_size() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Mapping a stack costs more than a short task's whole life, so a few
// stacks of the standard size are kept for reuse by the thread that pumps.
class StackCache {
public:
    // Stacks kept at most: more than the tasks a frame usually starts.
    // Under the sanitizer none are kept: clearing a reused stack's poison
    // marks costs more than a fresh mapping.
#ifdef ORVIK_FIBER_ASAN
    static constexpr size_t kKeep = 0;
#else
    static constexpr size_t kKeep = 8;
#endif
    // Bytes at the top of a kept stack left committed; the rest is given
    // back, so a task that once ran deep does not pin its memory.
    static constexpr size_t kWarmTop = size_t{64} << 10;

    ~StackCache() {
        for (char* s : free_) munmap(s, standard());
    }
    char* take(size_t mapped) {
        if (mapped != standard() || free_.empty()) return nullptr;
        char* s = free_.back();
        free_.pop_back();
        return s;
    }
    bool give(char* stack, size_t mapped) {
        if (mapped != standard() || free_.size() >= kKeep) return false;
        const size_t page = page_size();
        madvise(stack + page, mapped - page - kWarmTop, MADV_DONTNEED);
        free_.push_back(stack);
        return true;
    }

private:
    // Guard page plus the standard stack.
    static size_t standard() {
        return Fiber::kStackSize + page_size();
    }

    std::vector<char*> free_;
};

thread_local StackCache t_stacks;

void announce_switch(void** fake_stack, const void* bottom, size_t size) {
#ifdef ORVIK_FIBER_ASAN
    __sanitizer_start_switch_fiber(fake_stack, bottom, size);
#else
    (void)fake_stack, (void)bottom, (void)size;
#endif
}

void finish_switch(void* fake_stack, const void** bottom_old, size_t* size_old) {
#ifdef ORVIK_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fake_stack, bottom_old, size_old);
#else
    (void)fake_stack, (void)bottom_old, (void)size_old;
#endif
}

} // namespace

Fiber::Fiber(std::function<void()> body, size_t stack_size) : body_(std::move(body)) {
    const size_t page = page_size();
    const size_t usable = (stack_size + page - 1) / page * page;
    mapped_ = usable + page;
    stack_ = t_stacks.take(mapped_);
    if (stack_ == nullptr) {
        void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                       -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        stack_ = static_cast<char*>(p);
        // Small pages: a huge page would be zeroed in full on the first
        // touch.
        madvise(stack_, mapped_, MADV_NOHUGEPAGE);
        // The lowest page stays inaccessible: an overflow faults instead of
        // writing over whatever lies below the stack.
        mprotect(stack_, page, PROT_NONE);
    }
    context_ = ctx::make_fcontext(stack_ + mapped_, usable, [](ctx::transfer_t t) { Entry(&t); });
}

Fiber::~Fiber() {
    if (stack_ == nullptr) return;
    // Only a stack left at a clean end is reused; one abandoned mid-way
    // still holds frames that never ran their clean-up.
    if (started_ && !finished_) {
        munmap(stack_, mapped_);
        return;
    }
    if (!t_stacks.give(stack_, mapped_)) munmap(stack_, mapped_);
}

Fiber* Fiber::Current() {
    return t_current;
}

void Fiber::Resume() {
    started_ = true;
    outer_ = t_current;
    t_current = this;
    EhGlobals* g = eh_globals();
    const EhGlobals outside = *g;
    g->caught = eh_.caught;
    g->uncaught = eh_.uncaught;

    void* fake_stack = nullptr;
    announce_switch(&fake_stack, stack_ + page_size(), mapped_ - page_size());
    ctx::transfer_t t = ctx::jump_fcontext(context_, this);
    finish_switch(fake_stack, nullptr, nullptr);

    context_ = t.fctx;
    eh_.caught = g->caught;
    eh_.uncaught = g->uncaught;
    *g = outside;
    t_current = outer_;
    if (finished_ && escaped_) {
        std::exception_ptr e = escaped_;
        escaped_ = nullptr;
        std::rethrow_exception(e);
    }
}

void Fiber::Suspend() {
    Fiber* self = t_current;
    void* fake_stack = nullptr;
    announce_switch(&fake_stack, self->caller_bottom_, self->caller_size_);
    ctx::transfer_t t = ctx::jump_fcontext(self->caller_, nullptr);
    // Resumed: the resumer may be a different stack than last time.
    self->caller_ = t.fctx;
    finish_switch(fake_stack, &self->caller_bottom_, &self->caller_size_);
}

void Fiber::Entry(void* transfer) {
    auto* t = static_cast<ctx::transfer_t*>(transfer);
    Fiber* self = static_cast<Fiber*>(t->data);
    self->caller_ = t->fctx;
    finish_switch(nullptr, &self->caller_bottom_, &self->caller_size_);
    try {
        self->body_();
    } catch (...) {
        self->escaped_ = std::current_exception();
    }
    self->finished_ = true;
    // A null fake stack tells the sanitizer this stack is left for good.
    announce_switch(nullptr, self->caller_bottom_, self->caller_size_);
    ctx::jump_fcontext(self->caller_, nullptr);
    __builtin_unreachable();
}

// Reads the fiber's stack from outside, where the sanitizer may still hold
// poison marks of frames that were left by a switch.
__attribute__((no_sanitize("address"))) size_t Fiber::StackHighWater() const {
    // Fresh anonymous pages read as zero: the deepest written byte marks the
    // deepest the stack has been.
    const size_t page = page_size();
    const char* low = stack_ + page;
    const char* high = stack_ + mapped_;
    for (const char* p = low; p < high; p += page) {
        unsigned char vec = 0;
        if (mincore(const_cast<char*>(p), page, &vec) != 0 || (vec & 1) == 0) continue;
        for (const char* q = p; q < p + page; ++q) {
            if (*q != 0) return static_cast<size_t>(high - q);
        }
    }
    return 0;
}

void RunOnTaskStack(const std::function<void()>& body) {
    if (Fiber::Current() != nullptr) {
        body();
        return;
    }
    // Task stacks come from the thread's cache, so a handler delivered this
    // way maps no memory in the usual case.
    Fiber host(body);
    host.Resume();
}

} // namespace engine
