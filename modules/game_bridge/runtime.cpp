#include "modules/game_bridge/runtime.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/class_db.h"

namespace {

// The engine's texts and byte arrays count in 32-bit signed lengths: a
// payload at 2^31 bytes or more cannot be carried and is never cut short.
constexpr int64_t kLargestCarried = INT_MAX;

// Frees a player result's data on every way out.
struct runtimeResult {
    VemraResult r;
    ~runtimeResult() { free(r.data); }
};

bool runtime_fits(int64_t p_size, const char* p_what) {
    ERR_FAIL_COND_V_MSG(p_size < 0 || p_size > kLargestCarried, false,
                        String("Game runtime ") + p_what + " of " + itos(p_size) + " bytes is too large to carry.");
    return true;
}

String runtime_text(const VemraResult& p_r) {
    if (p_r.size <= 0 || !p_r.data) return String();
    if (!runtime_fits(p_r.size, "text")) return String();
    return String::utf8(reinterpret_cast<const char*>(p_r.data), int(p_r.size));
}

// Gives the answer a malloc copy; an exhausted C heap leaves it unanswered.
void runtime_answer(VemraResult* r_out, int32_t p_kind, const void* p_bytes, int64_t p_size) {
    if (p_size > 0) {
        void* copy = malloc(size_t(p_size));
        ERR_FAIL_COND_MSG(!copy, "Out of memory for the game runtime's answer of " + itos(p_size) + " bytes.");
        memcpy(copy, p_bytes, size_t(p_size));
        r_out->data = static_cast<uint8_t*>(copy);
        r_out->size = p_size;
    }
    r_out->kind = p_kind;
}

void runtime_answer_text(VemraResult* r_out, const char* p_text) {
    runtime_answer(r_out, VEMRA_KIND_ERROR, p_text, int64_t(strlen(p_text)));
}

} // namespace

VelkoRuntime::~VelkoRuntime() {
    close_player();
}

void VelkoRuntime::close_player() {
    if (handle == 0) return;
    vemra_player_close(handle);
    handle = 0;
}

String VelkoRuntime::initialize(Object* p_owner) {
    close_player();
    owner = p_owner ? p_owner->get_instance_id() : ObjectID(0);
    VemraBridgeFn callback = &VelkoRuntime::platform_call;
    handle = vemra_player_new(reinterpret_cast<uintptr_t>(this), reinterpret_cast<void*>(callback));
    if (handle == 0) return "The game runtime failed to initialize.";
    return String();
}

VemraResult VelkoRuntime::call(const String& p_method, const String& p_args) {
    VemraResult r{};
    const CharString method = p_method.utf8();
    const CharString args = p_args.utf8();
    vemra_player_call(handle, method.get_data(), args.get_data(), &r);
    return r;
}

String VelkoRuntime::execute(const String& p_method, const String& p_args) {
    runtimeResult res{call(p_method, p_args)};
    return res.r.kind < 0 ? runtime_text(res.r) : String();
}

String VelkoRuntime::query(const String& p_method, const String& p_args) {
    runtimeResult res{call(p_method, p_args)};
    if (res.r.kind != VEMRA_KIND_JSON) return "null";
    return runtime_text(res.r);
}

PoolByteArray VelkoRuntime::buffer(const String& p_method, const String& p_args) {
    runtimeResult res{call(p_method, p_args)};
    PoolByteArray bytes;
    if (res.r.kind != VEMRA_KIND_BYTES || res.r.size <= 0 || !res.r.data) return bytes;
    if (!runtime_fits(res.r.size, "buffer")) return bytes;
    if (bytes.resize(int(res.r.size)) != OK) return PoolByteArray();
    {
        PoolByteArray::Write w = bytes.write();
        memcpy(w.ptr(), res.r.data, size_t(res.r.size));
    }
    return bytes;
}

void VelkoRuntime::platform_call(uintptr_t p_host, const char* p_method, const char* p_args, const uint8_t* p_data,
                                 int64_t p_size, VemraResult* r_out) {
    if (!r_out) return;
    VelkoRuntime* self = reinterpret_cast<VelkoRuntime*>(p_host);
    Object* owner = self && self->owner ? ObjectDB::get_instance(self->owner) : nullptr;
    if (!owner) {
        runtime_answer_text(r_out, "Missing platform owner");
        return;
    }
    const int64_t method_len = p_method ? int64_t(strlen(p_method)) : 0;
    const int64_t args_len = p_args ? int64_t(strlen(p_args)) : 0;
    if (!runtime_fits(method_len, "request") || !runtime_fits(args_len, "request")) return;
    if (p_data && !runtime_fits(p_size, "request")) return;

    Array call_args;
    call_args.push_back(String::utf8(p_method, int(method_len)));
    call_args.push_back(String::utf8(p_args, int(args_len)));
    if (p_data) {
        PoolByteArray bytes;
        if (p_size > 0) {
            ERR_FAIL_COND(bytes.resize(int(p_size)) != OK);
            PoolByteArray::Write w = bytes.write();
            memcpy(w.ptr(), p_data, size_t(p_size));
        }
        call_args.push_back(bytes);
    } else {
        call_args.push_back(Variant());
    }

    const Variant answer = owner->callv("bridge_call", call_args);
    if (answer.get_type() == Variant::POOL_BYTE_ARRAY) {
        const PoolByteArray bytes = answer;
        PoolByteArray::Read rd = bytes.read();
        runtime_answer(r_out, VEMRA_KIND_BYTES, rd.ptr(), bytes.size());
    } else if (answer.get_type() == Variant::STRING) {
        const CharString text = String(answer).utf8();
        runtime_answer(r_out, VEMRA_KIND_JSON, text.get_data(), text.length());
    }
}

void VelkoRuntime::_bind_methods() {
    ClassDB::bind_method("initialize", &VelkoRuntime::initialize);
    ClassDB::bind_method("execute", &VelkoRuntime::execute, String("{}"));
    ClassDB::bind_method("query", &VelkoRuntime::query, String("{}"));
    ClassDB::bind_method("buffer", &VelkoRuntime::buffer, String("{}"));
}
