#pragma once

// StringName: the engine's interned name. Every distinct interned text has
// one shared entry in a global table of 4096 buckets; a StringName is a
// pointer to that entry, so equality, ordering and hashing cost one pointer
// or one stored word. Entries are counted; the last release unlinks one.

#include "core/os/mutex.h"
#include "core/ustring.h"

#include <atomic>
#include <cstdint>

// The address of a static zero-terminated text that a name may keep instead
// of copying it; the text must outlive every use of the name.
struct StaticCString {
    const char* ptr;
    static StaticCString create(const char* p_ptr) {
        StaticCString scs;
        scs.ptr = p_ptr;
        return scs;
    }
};

class StringName {
    static constexpr int STRING_TABLE_BITS = 12;
    static constexpr int STRING_TABLE_LEN = 1 << STRING_TABLE_BITS;
    static constexpr uint32_t STRING_TABLE_MASK = STRING_TABLE_LEN - 1;

    struct Entry {
        std::atomic<uint32_t> refcount{1};
        const char* static_text = nullptr;
        String text;
        int bucket = 0;
        uint32_t hash = 0;
        Entry* prev = nullptr;
        Entry* next = nullptr;

        String get_text() const { return static_text ? String(static_text) : text; }
    };

    static Entry* _table[STRING_TABLE_LEN];
    static Mutex lock; // recursive; guards the buckets and every prev/next link
    static bool configured;
    static bool cleaned_up; // set by cleanup(): every entry is gone

    Entry* _data = nullptr;

    // Takes a reference unless the count already reached zero (its last
    // holder is releasing it) or would wrap.
    static bool try_ref(Entry* p_entry);
    void _release();


public:
    // Strict alphabetical order by text, for sorting lists of names; the
    // empty name comes first.
    struct AlphCompare {
        bool operator()(const StringName& l, const StringName& r) const;
    };

    bool operator==(const String& p_name) const;
    bool operator==(const char* p_name) const;
    bool operator!=(const String& p_name) const;
    bool operator!=(const char* p_name) const { return !(*this == p_name); }

    // Entry identity: arbitrary but stable while the entries live.
    bool operator<(const StringName& p_name) const { return _data < p_name._data; }
    bool operator==(const StringName& p_name) const { return _data == p_name._data; }
    bool operator!=(const StringName& p_name) const { return _data != p_name._data; }

    uint32_t hash() const { return _data ? _data->hash : 0; }
    const void* data_unique_pointer() const { return static_cast<const void*>(_data); }
    bool empty() const { return _data == nullptr; }

    operator String() const;

    // The existing name with one more reference, or the empty name; never
    // creates an entry.
    static StringName search(const char* p_name);
    static StringName search(const CharType* p_name);
    static StringName search(const String& p_name);

    void operator=(const StringName& p_name);
    void unref();

    StringName() = default;
    StringName(const StringName& p_name);
    StringName(const String& p_name);
    StringName(const char* p_name);
    StringName(const StaticCString& p_static_string);
    ~StringName() { _release(); }

    static void setup();
    static void cleanup();

    struct Hasher {
        static uint32_t hash(const StringName& p_name) { return p_name.hash(); }
    };
};

bool operator==(const String& p_name, const StringName& p_string_name);
bool operator!=(const String& p_name, const StringName& p_string_name);

// A name made from a static text without copying it (for registration code);
// the empty text gives the empty name.
StringName _scs_create(const char* p_chr);
