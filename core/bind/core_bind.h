#pragma once

// Script-facing wrappers of core services: a recursive mutex and a counting
// semaphore scripts share between their threads, the result record of a
// JSON parse, and the marshalling singleton that turns values, bytes and
// text into Base64 and back. Scripts see the underscored classes without
// the underscore ("Mutex", "Marshalls").

#include "core/bind/core_bind_classdb.h"
#include "core/bind/core_bind_directory.h"
#include "core/bind/core_bind_engine.h"
#include "core/bind/core_bind_file.h"
#include "core/bind/core_bind_geometry.h"
#include "core/bind/core_bind_os.h"
#include "core/bind/core_bind_resource.h"
#include "core/bind/core_bind_thread.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/pool_vector.h"
#include "core/reference.h"

class _Mutex : public Reference {
    ORVCLASS(_Mutex, Reference);

    Mutex mutex;

protected:
    static void _bind_methods();

public:
    // The holding thread may lock again and must unlock as often.
    void lock() { mutex.lock(); }
    // OK when taken (or already held by this thread), ERR_BUSY at once otherwise.
    Error try_lock() { return mutex.try_lock(); }
    void unlock() { mutex.unlock(); }
};

class _Semaphore : public Reference {
    ORVCLASS(_Semaphore, Reference);

    Semaphore semaphore;

protected:
    static void _bind_methods();

public:
    // Blocks while the count is 0, then takes one.
    Error wait();
    Error post();
    // ERR_BUSY at once when the count is 0.
    Error try_wait();
};

class JSONParseResult : public Reference {
    ORVCLASS(JSONParseResult, Reference);

    // A result made by a script starts as a success with nothing parsed.
    Error error = OK;
    String error_string;
    int error_line = -1;
    Variant result;

protected:
    static void _bind_methods();

public:
    // Stored as given, also when it is no Error code.
    void set_error(Error p_error) { error = p_error; }
    Error get_error() const { return error; }
    void set_error_string(const String& p_error_string) { error_string = p_error_string; }
    String get_error_string() const { return error_string; }
    void set_error_line(int p_error_line) { error_line = p_error_line; }
    int get_error_line() const { return error_line; }
    void set_result(const Variant& p_result) { result = p_result; }
    Variant get_result() const { return result; }
};

class _Marshalls : public Object {
    ORVCLASS(_Marshalls, Object);

    inline static _Marshalls* singleton = nullptr;

protected:
    static void _bind_methods();

public:
    // The first one made; start-up makes it and publishes it as "Marshalls".
    static _Marshalls* get_singleton() { return singleton; }

    // Through the binary value encoding; objects by id unless p_full_objects.
    String variant_to_base64(const Variant& p_var, bool p_full_objects = false);
    Variant base64_to_variant(const String& p_str, bool p_allow_objects = false);
    String raw_to_base64(const PoolVector<uint8_t>& p_arr);
    PoolVector<uint8_t> base64_to_raw(const String& p_str);
    String utf8_to_base64(const String& p_str);
    // The text ends at the first zero byte of the decoded bytes.
    String base64_to_utf8(const String& p_str);

    _Marshalls();
    ~_Marshalls() override;
};

// The singleton that makes parse results, after their class.
#include "core/bind/core_bind_json.h"
