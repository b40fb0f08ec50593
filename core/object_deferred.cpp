// Calls and sets that wait for the next flush of the message queue. They
// name the object by instance id, so they may be queued from any thread and
// are dropped if the object is gone by the time they would run.

#include "core/message_queue.h"
#include "core/object.h"

namespace {

// Null before the engine made the queue and after it destroyed it.
MessageQueue* queue_or_report(const StringName& p_name) {
    MessageQueue* queue = MessageQueue::get_singleton();
    if (!queue) ERR_PRINT("Deferred work on '" + String(p_name) + "' dropped: there is no message queue.");
    return queue;
}

} // namespace

void Object::_push_deferred_call(ObjectID p_id, const StringName& p_method, const Variant** p_args, int p_argcount,
                                 bool p_show_error) {
    MessageQueue* queue = queue_or_report(p_method);
    if (queue) queue->push_call(p_id, p_method, p_args, p_argcount, p_show_error);
}

void Object::call_deferred(const StringName& p_method, const Variant& p_arg1, const Variant& p_arg2,
                           const Variant& p_arg3, const Variant& p_arg4, const Variant& p_arg5,
                           const Variant& p_arg6, const Variant& p_arg7, const Variant& p_arg8) {
    MessageQueue* queue = queue_or_report(p_method);
    if (queue) queue->push_call(this, p_method, p_arg1, p_arg2, p_arg3, p_arg4, p_arg5, p_arg6, p_arg7, p_arg8);
}

void Object::set_deferred(const StringName& p_property, const Variant& p_value) {
    MessageQueue* queue = queue_or_report(p_property);
    if (queue) queue->push_set(this, p_property, p_value);
}
