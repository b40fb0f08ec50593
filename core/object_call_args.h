#pragma once

// A buffer of argument pointers for a call by name. Scripts decide how many
// arguments a call carries (an Array, bound values of a connection), so the
// size never picks a stack frame: short lists live in the buffer itself,
// longer ones on the heap.

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/variant.h"

class CallArgPointers {
public:
    // Covers every fixed-form call (eight arguments) with room for a few binds.
    static constexpr int INLINE_COUNT = 16;

private:
    const Variant* _inline[INLINE_COUNT];
    const Variant** _ptr = _inline;
    int _capacity = INLINE_COUNT;

public:
    CallArgPointers() = default;
    explicit CallArgPointers(int p_count) { reserve(p_count); }
    ~CallArgPointers() {
        if (_ptr != _inline) Memory::free_static(_ptr, false);
    }
    CallArgPointers(const CallArgPointers&) = delete;
    CallArgPointers& operator=(const CallArgPointers&) = delete;

    // Makes room for p_count pointers; the earlier contents are not kept.
    // False (with a report) when the memory cannot be had.
    bool reserve(int p_count) {
        if (p_count <= _capacity) return true;
        void* mem = Memory::alloc_static(size_t(p_count) * sizeof(const Variant*), false);
        ERR_FAIL_NULL_V_MSG(mem, false, "Out of memory for call arguments.");
        if (_ptr != _inline) Memory::free_static(_ptr, false);
        _ptr = static_cast<const Variant**>(mem);
        _capacity = p_count;
        return true;
    }

    const Variant** ptr() { return _ptr; }
    const Variant*& operator[](int p_index) { return _ptr[p_index]; }
};
