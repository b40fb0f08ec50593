#pragma once

// The static pointer behind a class's get_singleton(). The first object
// made takes it and only that object gives it back, so a script that makes
// and frees a second one leaves the first reachable instead of dangling or
// null.

// Takes the slot when it is free; false when another object holds it.
template <class T> bool singleton_claim(T*& r_slot, T* p_self) {
    if (r_slot) return false;
    r_slot = p_self;
    return true;
}

// Frees the slot when p_self holds it.
template <class T> void singleton_release(T*& r_slot, T* p_self) {
    if (r_slot == p_self) r_slot = nullptr;
}
