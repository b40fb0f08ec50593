#include "game/patches/context.h"

namespace patches {

const vk::Error& Canceled() {
    static const vk::Error err = vk::Error::New("context canceled");
    return err;
}

vk::Error Context::Err() const {
    return Cancelled() ? Canceled() : vk::Error();
}

} // namespace patches
