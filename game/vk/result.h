#pragma once
// How the game runtime's readers return: the decoded value together with
// the first error met. Most readers leave `value` empty on failure; the
// asset readers give the object even when an error comes with it, so
// callers decide whether a partly read object is of use.
//
//     auto [file, err] = vk::ReadFile(bytes);
//     if (err) return err;
#include "game/vk/error.h"

namespace vk {

template <class T>
struct Result {
    T value{};
    Error err;
};

} // namespace vk
