#pragma once
// An execution context with a stack of its own, run on the thread that
// resumes it. Script tasks live on these: a task's code runs until it asks
// the pump for something, then hands control back; exactly one context runs
// at a time, so nothing here is shared between threads.
//
// Each fiber keeps its own C++ exception state (what std::uncaught_exceptions
// and a rethrow see), so a task parked inside a catch block or a clean-up
// does not disturb the pump or another task. Under AddressSanitizer every
// switch is announced to the sanitizer, so it follows the stack in use.
#include <cstddef>
#include <exception>
#include <functional>

namespace engine {

class Fiber {
public:
    // Stack reserved for each fiber. Script handlers nest up to 64 deep and
    // each level walks an expression tree nested as deep as the parser
    // allows; that worst case (measured by the test suite: about 13 MiB
    // optimised, 40 MiB with the sanitizers) stays under half of this.
    // Pages are committed only when touched, so the reserve costs address
    // space, not memory.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t kStackSize = size_t{128} << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr size_t kStackSize = size_t{128} << 20;
#else
    static constexpr size_t kStackSize = size_t{32} << 20;
#endif
#else
    static constexpr size_t kStackSize = size_t{32} << 20;
#endif

    // The body runs on the fiber's stack at the first Resume. An exception
    // that escapes it is carried back and rethrown by that Resume.
    explicit Fiber(std::function<void()> body, size_t stack_size = kStackSize);
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Runs the fiber until it suspends or its body returns. Must not be
    // called on a finished fiber or from inside this fiber.
    void Resume();
    // Called from inside a running fiber: hands control back to the code
    // that resumed it; returns at the next Resume.
    static void Suspend();
    // The fiber running on this thread, or null on the thread's own stack.
    static Fiber* Current();

    bool Started() const {
        return started_;
    }
    bool Finished() const {
        return finished_;
    }
    // Bytes of stack the fiber has touched so far (its deepest point), for
    // sizing the reserve; meaningful for a fiber of a size other than
    // kStackSize, whose stack is always fresh.
    size_t StackHighWater() const;

private:
    static void Entry(void* transfer);

    std::function<void()> body_;
    std::exception_ptr escaped_;
    char* stack_ = nullptr;               // lowest mapped address (guard page first)
    size_t mapped_ = 0;                   // guard page plus usable stack
    void* context_ = nullptr;             // where the fiber continues
    void* caller_ = nullptr;              // where Suspend returns to
    Fiber* outer_ = nullptr;              // the fiber (or null) that resumed this one
    const void* caller_bottom_ = nullptr; // the resumer's stack, for the sanitizer
    size_t caller_size_ = 0;
    struct EhState {
        void* caught = nullptr;
        unsigned int uncaught = 0;
    } eh_;
    bool started_ = false;
    bool finished_ = false;
};

// Runs `body` on a stack of a script task's size: at once when the caller
// already runs on a fiber, else on a fiber of its own resumed here until
// the body returns. An exception that escapes the body is rethrown. The
// body must not suspend: only a task's own fiber may, and this is none.
void RunOnTaskStack(const std::function<void()>& body);

} // namespace engine
