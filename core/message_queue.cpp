#include "core/message_queue.h"

#include <new>

#include "core/local_vector.h"
#include "core/map.h"
#include "core/object.h"
#include "core/print_string.h"
#include "core/project_settings.h"

namespace {

// Calls with up to this many arguments point at them from the stack; longer
// ones (a script may pass thousands) from the heap, so the stack never grows
// with the caller's data.
constexpr int STACK_ARGUMENTS = 16;

constexpr const char* OUT_OF_MEMORY_MESSAGE =
    "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_kb' in project "
    "settings.";

uint32_t size_from_setting(int64_t p_size_kb) {
    if (p_size_kb < 0) {
        WARN_PRINT("The message queue size setting is negative; the queue gets no buffer.");
        return 0;
    }
    if (p_size_kb > MessageQueue::MAX_SIZE_KB) {
        WARN_PRINT("The message queue size setting is too large; lowered to 1 GiB.");
        p_size_kb = MessageQueue::MAX_SIZE_KB;
    }
    return uint32_t(p_size_kb * 1024);
}

} // namespace

// --- Life cycle --------------------------------------------------------------------

// Changing the size takes a restart: the buffer is made once.
MessageQueue::MessageQueue()
    : MessageQueue(
          _GLOBAL_DEF("memory/limits/message_queue/max_size_kb", DEFAULT_SIZE_KB, true).operator int64_t()) {}

MessageQueue::MessageQueue(int64_t p_size_kb) {
    // A second queue is never registered; it keeps no buffer, so it refuses
    // every message should anyone use it.
    ERR_FAIL_COND_MSG(singleton != nullptr, "A MessageQueue singleton already exists.");
    singleton = this;
    uint32_t size = size_from_setting(p_size_kb);
    if (size == 0) return;
    buffer = static_cast<uint8_t*>(memalloc(size));
    if (buffer) buffer_size = size; // the allocator reports its own failure
}

MessageQueue::~MessageQueue() {
    // The messages still queued are dropped without running.
    uint32_t end = buffer_end.load();
    for (uint32_t read_pos = 0; read_pos < end;) {
        Message* message = reinterpret_cast<Message*>(&buffer[read_pos]);
        read_pos += _record_size(message);
        _destroy_record(message);
    }
    if (singleton == this) singleton = nullptr;
    if (buffer) memfree(buffer);
}

// --- Records ---------------------------------------------------------------------

uint32_t MessageQueue::_record_size(const Message* p_message) {
    if ((p_message->type & FLAG_MASK) == TYPE_NOTIFICATION) return sizeof(Message);
    return uint32_t(sizeof(Message) + sizeof(Variant) * uint32_t(p_message->args));
}

MessageQueue::Message* MessageQueue::_append_header(ObjectID p_id, const StringName& p_target,
                                                    uint16_t p_type, int16_t p_args) {
    uint32_t end = buffer_end.load(std::memory_order_relaxed);
    Message* message = new (&buffer[end]) Message{p_id, p_target, p_type, p_args};
    buffer_end.store(end + uint32_t(sizeof(Message)), std::memory_order_relaxed);
    return message;
}

void MessageQueue::_append_argument(const Variant& p_value) {
    uint32_t end = buffer_end.load(std::memory_order_relaxed);
    new (&buffer[end]) Variant(p_value);
    buffer_end.store(end + uint32_t(sizeof(Variant)), std::memory_order_relaxed);
}

void MessageQueue::_destroy_record(Message* p_message) {
    if ((p_message->type & FLAG_MASK) != TYPE_NOTIFICATION) {
        Variant* args = reinterpret_cast<Variant*>(p_message + 1);
        for (int i = 0; i < p_message->args; i++) args[i].~Variant();
    }
    p_message->~Message();
}

String MessageQueue::_class_of(ObjectID p_id) {
    Object* object = ObjectDB::get_instance(p_id);
    return object ? object->get_class() : String();
}

// --- Pushing ---------------------------------------------------------------------

Error MessageQueue::push_call(ObjectID p_id, const StringName& p_method, const Variant** p_args,
                              int p_argcount, bool p_show_error) {
    ERR_FAIL_COND_V_MSG(p_argcount < 0 || p_argcount > MAX_ARGUMENTS, ERR_INVALID_PARAMETER,
                        "A deferred call carries at most 32767 arguments.");
    ERR_FAIL_COND_V(p_argcount > 0 && !p_args, ERR_INVALID_PARAMETER);
    MutexGuard guard(mutex);
    if (!_fits(sizeof(Message) + sizeof(Variant) * uint64_t(p_argcount))) {
        print_line("Failed method: " + _class_of(p_id) + ":" + String(p_method) +
                   " target ID: " + uitos(p_id));
        statistics();
        ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, OUT_OF_MEMORY_MESSAGE);
    }
    _append_header(p_id, p_method, p_show_error ? uint16_t(TYPE_CALL | FLAG_SHOW_ERROR) : uint16_t(TYPE_CALL),
                   int16_t(p_argcount));
    for (int i = 0; i < p_argcount; i++) _append_argument(*p_args[i]);
    return OK;
}

Error MessageQueue::push_call(ObjectID p_id, const StringName& p_method, const Variant& p_arg1,
                              const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4,
                              const Variant& p_arg5, const Variant& p_arg6, const Variant& p_arg7,
                              const Variant& p_arg8) {
    const Variant* args[] = {&p_arg1, &p_arg2, &p_arg3, &p_arg4, &p_arg5, &p_arg6, &p_arg7, &p_arg8};
    int argc = 0;
    while (argc < 8 && args[argc]->get_type() != Variant::NIL) argc++;
    return push_call(p_id, p_method, args, argc);
}

Error MessageQueue::push_call(Object* p_object, const StringName& p_method, const Variant& p_arg1,
                              const Variant& p_arg2, const Variant& p_arg3, const Variant& p_arg4,
                              const Variant& p_arg5, const Variant& p_arg6, const Variant& p_arg7,
                              const Variant& p_arg8) {
    ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
    return push_call(p_object->get_instance_id(), p_method, p_arg1, p_arg2, p_arg3, p_arg4, p_arg5, p_arg6,
                     p_arg7, p_arg8);
}

Error MessageQueue::push_set(ObjectID p_id, const StringName& p_prop, const Variant& p_value) {
    MutexGuard guard(mutex);
    if (!_fits(sizeof(Message) + sizeof(Variant))) {
        print_line("Failed set: " + _class_of(p_id) + ":" + String(p_prop) + " target ID: " + uitos(p_id));
        statistics();
        ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, OUT_OF_MEMORY_MESSAGE);
    }
    _append_header(p_id, p_prop, TYPE_SET, 1);
    _append_argument(p_value);
    return OK;
}

Error MessageQueue::push_set(Object* p_object, const StringName& p_prop, const Variant& p_value) {
    ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
    return push_set(p_object->get_instance_id(), p_prop, p_value);
}

Error MessageQueue::push_notification(ObjectID p_id, int p_notification) {
    ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V_MSG(p_notification > MAX_NOTIFICATION, ERR_INVALID_PARAMETER,
                        "A deferred notification code must not exceed 32767.");
    MutexGuard guard(mutex);
    if (!_fits(sizeof(Message))) {
        print_line("Failed notification: " + itos(p_notification) + " target ID: " + uitos(p_id));
        statistics();
        ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, OUT_OF_MEMORY_MESSAGE);
    }
    _append_header(p_id, StringName(), TYPE_NOTIFICATION, int16_t(p_notification));
    return OK;
}

Error MessageQueue::push_notification(Object* p_object, int p_notification) {
    ERR_FAIL_NULL_V(p_object, ERR_INVALID_PARAMETER);
    return push_notification(p_object->get_instance_id(), p_notification);
}

// --- Running ---------------------------------------------------------------------

void MessageQueue::_call_function(Object* p_target, const StringName& p_func, const Variant* p_args,
                                  int p_argcount, bool p_show_error) {
    const Variant* stack_args[STACK_ARGUMENTS];
    LocalVector<const Variant*> heap_args;
    const Variant** argptrs = stack_args;
    if (p_argcount > STACK_ARGUMENTS) {
        heap_args.resize(uint32_t(p_argcount));
        argptrs = heap_args.ptr();
    }
    for (int i = 0; i < p_argcount; i++) argptrs[i] = &p_args[i];

    Variant::CallError ce;
    p_target->call(p_func, p_argcount ? argptrs : nullptr, p_argcount, ce);
    if (p_show_error && ce.error != Variant::CallError::CALL_OK) {
        ERR_PRINT("Error calling deferred method: " +
                  Variant::get_call_error_text(p_target, p_func, argptrs, p_argcount, ce) + ".");
    }
}

void MessageQueue::flush() {
    // A statistic only: read without the lock.
    uint32_t end = buffer_end.load(std::memory_order_relaxed);
    if (end > buffer_max_used.load(std::memory_order_relaxed))
        buffer_max_used.store(end, std::memory_order_relaxed);

    mutex.lock();
    if (flushing.load()) {
        mutex.unlock();
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"flushing\" is true.");
        return;
    }
    flushing.store(true);

    // The end is read again on every pass, so messages queued meanwhile (by
    // the messages themselves or by other threads) run in this same flush.
    // Their space comes back only at the end: records never move, so one
    // being run stays valid while others are appended behind it.
    uint32_t read_pos = 0;
    while (read_pos < buffer_end.load(std::memory_order_relaxed)) {
        Message* message = reinterpret_cast<Message*>(&buffer[read_pos]);
        read_pos += _record_size(message);
        mutex.unlock();

        Object* target = ObjectDB::get_instance(message->instance_id);
        if (target) {
            Variant* args = reinterpret_cast<Variant*>(message + 1);
            switch (message->type & FLAG_MASK) {
            case TYPE_CALL:
                _call_function(target, message->target, args, message->args,
                               (message->type & FLAG_SHOW_ERROR) != 0);
                break;
            case TYPE_NOTIFICATION:
                target->notification(message->args);
                break;
            case TYPE_SET:
                target->set(message->target, args[0]);
                break;
            default:
                break;
            }
        }
        _destroy_record(message);
        mutex.lock();
    }

    buffer_end.store(0, std::memory_order_relaxed);
    flushing.store(false);
    mutex.unlock();
}

// --- Census ----------------------------------------------------------------------

void MessageQueue::statistics() {
    Map<StringName, int> set_count;
    Map<StringName, int> call_count;
    Map<int, int> notify_count;
    int null_count = 0;

    uint32_t end = buffer_end.load(std::memory_order_relaxed);
    for (uint32_t read_pos = 0; read_pos < end;) {
        const Message* message = reinterpret_cast<const Message*>(&buffer[read_pos]);
        read_pos += _record_size(message);
        if (!ObjectDB::get_instance(message->instance_id)) {
            null_count++;
            print_line("Object was deleted while awaiting a callback");
            continue;
        }
        switch (message->type & FLAG_MASK) {
        case TYPE_CALL:
            call_count[message->target]++;
            break;
        case TYPE_NOTIFICATION:
            notify_count[message->args]++;
            break;
        case TYPE_SET:
            set_count[message->target]++;
            break;
        default:
            break;
        }
    }

    print_line("TOTAL BYTES: " + itos(end));
    print_line("NULL count: " + itos(null_count));
    for (Map<StringName, int>::Element* e = set_count.front(); e; e = e->next()) {
        print_line("SET " + String(e->key()) + ": " + itos(e->value()));
    }
    for (Map<StringName, int>::Element* e = call_count.front(); e; e = e->next()) {
        print_line("CALL " + String(e->key()) + ": " + itos(e->value()));
    }
    for (Map<int, int>::Element* e = notify_count.front(); e; e = e->next()) {
        print_line("NOTIFY " + itos(e->key()) + ": " + itos(e->value()));
    }
}
