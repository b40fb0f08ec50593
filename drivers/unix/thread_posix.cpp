#include "drivers/unix/thread_posix.h"

#include <pthread.h>

#include "core/os/thread.h"
#include "core/ustring.h"

// Names the calling thread; Linux refuses names longer than 15 bytes.
static Error set_name(const String& p_name) {
    int err = pthread_setname_np(pthread_self(), p_name.utf8().get_data());
    return err == 0 ? OK : ERR_INVALID_PARAMETER;
}

void init_thread_posix() {
    Thread::_set_platform_funcs(&set_name, nullptr, nullptr, nullptr);
}
