#include "core/string_name.h"

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/print_output.h"
#include "core/print_string.h"

StringName::Entry* StringName::_table[StringName::STRING_TABLE_LEN];
Mutex StringName::lock;
bool StringName::configured = false;
bool StringName::cleaned_up = false;

namespace {

bool stdout_verbose() {
    const PrintOutput* out = _get_print_output();
    return out && out->is_stdout_verbose && out->is_stdout_verbose();
}

// djb2 over the text, bytes sign-extended as String's conversion widens
// them, so every form of the same text hashes alike.
uint32_t hash_c_text(const char* p_text) {
    uint32_t hashv = 5381;
    for (const char* c = p_text; *c; c++) hashv = ((hashv << 5) + hashv) + uint32_t(CharType(*c));
    return hashv;
}

bool entry_text_equals(const String& p_entry_text, const char* p_static, const char* p_c_text) {
    if (p_static) {
        // Compare byte by byte; both sides widen the same way.
        const char* a = p_static;
        const char* b = p_c_text;
        while (*a && *a == *b) {
            a++;
            b++;
        }
        return *a == *b;
    }
    return p_entry_text == p_c_text;
}

} // namespace

bool StringName::try_ref(Entry* p_entry) {
    uint32_t count = p_entry->refcount.load();
    while (count != 0) {
        if (count + 1 == 0) return false;
        if (p_entry->refcount.compare_exchange_weak(count, count + 1)) return true;
    }
    return false;
}

void StringName::setup() {
    ERR_FAIL_COND(configured);
    for (int i = 0; i < STRING_TABLE_LEN; i++) _table[i] = nullptr;
    configured = true;
}

void StringName::cleanup() {
    MutexGuard guard(lock);
    int lost_strings = 0;
    const bool verbose = stdout_verbose();
    for (int i = 0; i < STRING_TABLE_LEN; i++) {
        while (_table[i]) {
            Entry* d = _table[i];
            lost_strings++;
            if (verbose) print_line("Orphan StringName: " + d->get_text());
            _table[i] = _table[i]->next;
            memdelete(d);
        }
    }
    cleaned_up = true;
    if (lost_strings) print_verbose("StringName: " + itos(lost_strings) + " unclaimed string names at exit.");
}

void StringName::_release() {
    if (!_data) return;
    ERR_FAIL_COND(!configured);
    // A name that outlived cleanup() points at a freed entry: drop the
    // pointer without touching it.
    if (cleaned_up) {
        _data = nullptr;
        return;
    }

    if (_data->refcount.fetch_sub(1) == 1) {
        MutexGuard guard(lock);
        if (_data->prev) {
            _data->prev->next = _data->next;
        } else {
            if (_table[_data->bucket] != _data) ERR_PRINT("BUG!");
            _table[_data->bucket] = _data->next;
        }
        if (_data->next) _data->next->prev = _data->prev;
        memdelete(_data);
    }
    _data = nullptr;
}

void StringName::unref() {
    _release();
}

bool StringName::operator==(const String& p_name) const {
    if (!_data) return p_name.empty();
    if (_data->static_text) return p_name == _data->static_text;
    return _data->text == p_name;
}

bool StringName::operator==(const char* p_name) const {
    if (!_data) return !p_name[0];
    return entry_text_equals(_data->text, _data->static_text, p_name);
}

bool StringName::operator!=(const String& p_name) const {
    return !(operator==(p_name));
}

bool operator==(const String& p_name, const StringName& p_string_name) {
    return p_string_name == p_name;
}

bool operator!=(const String& p_name, const StringName& p_string_name) {
    return !(p_string_name == p_name);
}

StringName::operator String() const {
    if (!_data) return String();
    return _data->get_text();
}

void StringName::operator=(const StringName& p_name) {
    if (this == &p_name) return;
    _release();
    if (p_name._data && try_ref(p_name._data)) _data = p_name._data;
}

StringName::StringName(const StringName& p_name) {
    ERR_FAIL_COND(!configured);
    if (p_name._data && try_ref(p_name._data)) _data = p_name._data;
}

StringName::StringName(const char* p_name) {
    ERR_FAIL_COND(!configured);
    if (!p_name || p_name[0] == 0) return;

    MutexGuard guard(lock);
    const uint32_t hash = hash_c_text(p_name);
    const uint32_t idx = hash & STRING_TABLE_MASK;

    for (Entry* e = _table[idx]; e; e = e->next) {
        // The stored hash settles most mismatches without a text comparison.
        if (e->hash == hash && entry_text_equals(e->text, e->static_text, p_name)) {
            if (try_ref(e)) {
                _data = e;
                return;
            }
            break; // dying entry: insert a fresh one in front of it
        }
    }

    Entry* e = memnew(Entry);
    e->text = String(p_name);
    e->hash = hash;
    e->bucket = int(idx);
    e->next = _table[idx];
    if (_table[idx]) _table[idx]->prev = e;
    _table[idx] = e;
    _data = e;
}

StringName::StringName(const StaticCString& p_static_string) {
    ERR_FAIL_COND(!configured);
    ERR_FAIL_COND(!p_static_string.ptr || !p_static_string.ptr[0]);

    MutexGuard guard(lock);
    const uint32_t hash = hash_c_text(p_static_string.ptr);
    const uint32_t idx = hash & STRING_TABLE_MASK;

    for (Entry* e = _table[idx]; e; e = e->next) {
        if (e->hash == hash && entry_text_equals(e->text, e->static_text, p_static_string.ptr)) {
            if (try_ref(e)) {
                _data = e;
                return;
            }
            break;
        }
    }

    Entry* e = memnew(Entry);
    e->static_text = p_static_string.ptr;
    e->hash = hash;
    e->bucket = int(idx);
    e->next = _table[idx];
    if (_table[idx]) _table[idx]->prev = e;
    _table[idx] = e;
    _data = e;
}

StringName::StringName(const String& p_name) {
    ERR_FAIL_COND(!configured);
    if (p_name.empty()) return;

    MutexGuard guard(lock);
    const uint32_t hash = p_name.hash();
    const uint32_t idx = hash & STRING_TABLE_MASK;

    for (Entry* e = _table[idx]; e; e = e->next) {
        if (e->hash == hash && (e->static_text ? p_name == e->static_text : e->text == p_name)) {
            if (try_ref(e)) {
                _data = e;
                return;
            }
            break;
        }
    }

    Entry* e = memnew(Entry);
    e->text = p_name; // shares the String's buffer
    e->hash = hash;
    e->bucket = int(idx);
    e->next = _table[idx];
    if (_table[idx]) _table[idx]->prev = e;
    _table[idx] = e;
    _data = e;
}

StringName StringName::search(const char* p_name) {
    ERR_FAIL_COND_V(!configured, StringName());
    ERR_FAIL_COND_V(!p_name, StringName());
    if (!p_name[0]) return StringName();

    MutexGuard guard(lock);
    const uint32_t hash = hash_c_text(p_name);
    for (Entry* e = _table[hash & STRING_TABLE_MASK]; e; e = e->next) {
        if (e->hash == hash && entry_text_equals(e->text, e->static_text, p_name)) {
            StringName found;
            if (try_ref(e)) found._data = e;
            return found;
        }
    }
    return StringName();
}

StringName StringName::search(const CharType* p_name) {
    ERR_FAIL_COND_V(!configured, StringName());
    ERR_FAIL_COND_V(!p_name, StringName());
    if (!p_name[0]) return StringName();
    return search(String(p_name));
}

StringName StringName::search(const String& p_name) {
    ERR_FAIL_COND_V(p_name == "", StringName());

    MutexGuard guard(lock);
    const uint32_t hash = p_name.hash();
    for (Entry* e = _table[hash & STRING_TABLE_MASK]; e; e = e->next) {
        if (e->hash == hash && (e->static_text ? p_name == e->static_text : e->text == p_name)) {
            StringName found;
            if (try_ref(e)) found._data = e;
            return found;
        }
    }
    return StringName();
}

bool StringName::AlphCompare::operator()(const StringName& l, const StringName& r) const {
    const char* l_static = l._data ? l._data->static_text : "";
    const char* r_static = r._data ? r._data->static_text : "";
    const CharType* l_text = (l._data && !l_static) ? l._data->text.c_str() : nullptr;
    const CharType* r_text = (r._data && !r_static) ? r._data->text.c_str() : nullptr;

    // Characters compare as signed values; static bytes widen with sign.
    int i = 0;
    while (true) {
        CharType lc = l_text ? l_text[i] : CharType(l_static[i]);
        CharType rc = r_text ? r_text[i] : CharType(r_static[i]);
        if (lc == 0 && rc == 0) return false;
        if (lc == 0) return true;
        if (rc == 0) return false;
        if (lc < rc) return true;
        if (lc > rc) return false;
        i++;
    }
}

StringName _scs_create(const char* p_chr) {
    return p_chr[0] ? StringName(StaticCString::create(p_chr)) : StringName();
}
