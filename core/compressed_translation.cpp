#include "core/compressed_translation.h"

#include <cstring>

#include "core/class_db.h"
#include "core/smaz.h"

namespace {

// The FNV prime: both the multiplier and the default start value.
constexpr uint32_t PHASH_PRIME = 16777619u;
constexpr uint32_t PHASH_EMPTY_SLOT = 0xFFFFFFFFu;
// No translated text is anywhere near this long; a larger size comes from a
// damaged table and would only make a lookup allocate without bound.
constexpr uint32_t PHASH_MAX_TEXT_SIZE = 16u << 20;
constexpr uint64_t PHASH_BUCKET_HEADER_WORDS = 2;
constexpr uint64_t PHASH_ELEMENT_WORDS = 4;

// Source texts are mostly short and ASCII: those are narrowed into a buffer
// on the stack, and only other texts pay for the general UTF-8 conversion.
constexpr int PHASH_STACK_SOURCE = 256;

bool phash_narrow_ascii(const String& p_text, char* r_buffer, int& r_length) {
    const int length = p_text.length();
    if (length > PHASH_STACK_SOURCE) return false;
    const CharType* chars = p_text.ptr();
    for (int i = 0; i < length; i++) {
        if (uint32_t(chars[i]) > 0x7F) return false;
        r_buffer[i] = char(chars[i]);
    }
    r_length = length;
    return true;
}

struct PHashElement {
    uint32_t offset;
    uint32_t stored_size;
    uint32_t text_size;
};

StringName phash_text(const char* p_bytes, uint32_t p_length) {
    // The text may end early at a zero byte.
    const void* zero = memchr(p_bytes, 0, p_length);
    if (zero) p_length = uint32_t(static_cast<const char*>(zero) - p_bytes);
    return StringName(String::utf8(p_bytes, int(p_length)));
}

// Finds the element whose key matches, with every word it reads and the text
// it points at inside the tables; false for no translation.
bool phash_find(const uint32_t* p_buckets, uint64_t p_bucket_words, uint32_t p_bucket, const char* p_src,
                int p_src_length, uint64_t p_strings_size, PHashElement& r_element) {
    if (uint64_t(p_bucket) + PHASH_BUCKET_HEADER_WORDS > p_bucket_words) return false;
    const int32_t count = int32_t(p_buckets[p_bucket]);
    if (count <= 0) return false;
    if (uint64_t(p_bucket) + PHASH_BUCKET_HEADER_WORDS + PHASH_ELEMENT_WORDS * uint64_t(count) > p_bucket_words) {
        return false;
    }
    const uint32_t key = PHashTranslation::text_hash(p_buckets[p_bucket + 1], p_src, p_src_length);
    const uint32_t* element = p_buckets + p_bucket + PHASH_BUCKET_HEADER_WORDS;
    for (int32_t i = 0; i < count; i++, element += PHASH_ELEMENT_WORDS) {
        if (element[0] != key) continue;
        r_element = {element[1], element[2], element[3]};
        if (uint64_t(r_element.offset) + r_element.stored_size > p_strings_size) return false;
        return r_element.text_size <= PHASH_MAX_TEXT_SIZE;
    }
    return false;
}

} // namespace

uint32_t PHashTranslation::text_hash(uint32_t p_start, const char* p_bytes, int p_length) {
    if (p_length <= 0) return p_start ? p_start : PHASH_PRIME;
    const void* zero = memchr(p_bytes, 0, size_t(p_length));
    if (zero) p_length = int(static_cast<const char*>(zero) - p_bytes);
    uint32_t h = p_start ? p_start : PHASH_PRIME;
    for (int i = 0; i < p_length; i++) {
        // Bytes above 0x7F count as negative: sign-extended, not zero-extended.
        h = (h * PHASH_PRIME) ^ uint32_t(int32_t(int8_t(p_bytes[i])));
    }
    return h;
}

StringName PHashTranslation::get_message(const StringName& p_src_text) const {
    // The guards keep each buffer alive even if a setter replaces it meanwhile.
    PoolVector<int>::Read table = hash_table.read();
    const int table_size = hash_table.size();
    if (table_size == 0) return StringName();

    const String src_text = p_src_text;
    char narrow[PHASH_STACK_SOURCE];
    CharString wide;
    const char* src = narrow;
    int src_length = 0;
    if (!phash_narrow_ascii(src_text, narrow, src_length)) {
        wide = src_text.utf8();
        src = wide.ptr();
        src_length = wide.length();
    }
    const uint32_t h1 = text_hash(0, src, src_length);
    const uint32_t bucket = uint32_t(table.ptr()[h1 % uint32_t(table_size)]);
    if (bucket == PHASH_EMPTY_SLOT) return StringName();

    PoolVector<int>::Read buckets = bucket_table.read();
    PoolVector<uint8_t>::Read text = strings.read();
    PHashElement element;
    if (!phash_find(reinterpret_cast<const uint32_t*>(buckets.ptr()), uint64_t(bucket_table.size()), bucket, src, src_length,
                    uint64_t(strings.size()), element)) {
        return StringName();
    }
    const char* stored = reinterpret_cast<const char*>(text.ptr()) + element.offset;
    if (element.stored_size == element.text_size) return phash_text(stored, element.text_size);

    // One spare zero byte, so the text always ends within the buffer.
    Vector<char> decoded;
    decoded.resize(int(element.text_size) + 1);
    char* out = decoded.ptrw();
    memset(out, 0, decoded.size());
    const int written = smaz_decompress(reinterpret_cast<const uint8_t*>(stored), int(element.stored_size),
                                        reinterpret_cast<uint8_t*>(out), int(element.text_size));
    // A text that does not fit is kept as far as it went; a cut record is damage.
    if (written == SMAZ_TRUNCATED) return StringName();
    return phash_text(out, element.text_size);
}

void PHashTranslation::generate(const Ref<Translation>&) {}

bool PHashTranslation::_set(const StringName& p_name, const Variant& p_value) {
    const String name = p_name;
    if (name == "hash_table") {
        hash_table = p_value;
    } else if (name == "bucket_table") {
        bucket_table = p_value;
    } else if (name == "strings") {
        strings = p_value;
    } else if (name == "load_from") {
        generate(Ref<Translation>(p_value));
    } else {
        return false;
    }
    return true;
}

bool PHashTranslation::_get(const StringName& p_name, Variant& r_ret) const {
    const String name = p_name;
    if (name == "hash_table") {
        r_ret = hash_table;
    } else if (name == "bucket_table") {
        r_ret = bucket_table;
    } else if (name == "strings") {
        r_ret = strings;
    } else {
        return false;
    }
    return true;
}

void PHashTranslation::_get_property_list(List<PropertyInfo>* p_list) const {
    p_list->push_back(PropertyInfo(Variant::POOL_INT_ARRAY, "hash_table"));
    p_list->push_back(PropertyInfo(Variant::POOL_INT_ARRAY, "bucket_table"));
    p_list->push_back(PropertyInfo(Variant::POOL_BYTE_ARRAY, "strings"));
    p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation",
                                   PROPERTY_USAGE_EDITOR));
}

void PHashTranslation::_bind_methods() {
    ClassDB::bind_method("generate", &PHashTranslation::generate);
}
