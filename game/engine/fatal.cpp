#include "game/engine/fatal.h"

namespace engine {

void RaiseFatal(std::string message) {
    throw FatalError{std::move(message)};
}

vk::Error CatchFatal(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const FatalError& f) {
        return vk::Errorf("internal error: %s", f.message);
    }
    return {};
}

} // namespace engine
