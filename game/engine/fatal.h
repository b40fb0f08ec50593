#pragma once
// Internal fatal errors: a broken invariant of the runtime's own code (never
// a condition that game data can cause). Raising one unwinds to the
// runtime's boundary, where CatchFatal turns it into an error value; the
// object that raised it stays unusable and answers every later call with the
// same failure, so the player is left stopped with the message instead of
// taking the whole program down.
#include <functional>
#include <string>

#include "game/vk/error.h"

namespace engine {

// Deliberately not a std::exception: handlers for ordinary failures do not
// catch it on its way to the boundary.
struct FatalError {
    std::string message;
};

[[noreturn]] void RaiseFatal(std::string message);

// Runs fn; an internal fatal error raised inside becomes an error value with
// the text "internal error: " and its message. For the runtime's entry
// points.
vk::Error CatchFatal(const std::function<void()>& fn);

} // namespace engine
