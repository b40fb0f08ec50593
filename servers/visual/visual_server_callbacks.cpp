#include "servers/visual/visual_server_callbacks.h"

#include "core/object.h"

void VisualServerCallbacks::push_message(const Message& p_message) {
    MutexGuard guard(mutex);
    queue.push_back(p_message);
    queued.store(int32_t(queue.size()));
}

void VisualServerCallbacks::flush() {
    // Tested without the lock; the count is atomic so this read is no race.
    if (queued.load() == 0) return;
    MutexGuard guard(mutex);
    for (int32_t i = 0; i < int32_t(queue.size()); i++) {
        Message message = queue[i];
        Object* object = ObjectDB::get_instance(message.object_id);
        if (object) object->notification_callback(message.type);
    }
    queue.clear();
    queued.store(0);
}
