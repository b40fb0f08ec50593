#pragma once

// PHashTranslation: a read-only translation whose messages live in three
// flat tables made outside the engine: a hash table of bucket positions, the
// buckets themselves, and the translated texts (plain UTF-8 or smaz). A
// message is found by two hashes of its source text's UTF-8 bytes; no source
// text is stored, so a text that is not in the table but hashes like one
// that is receives that one's translation.
//
// The tables come from resources and are not trusted: every position, count,
// offset and size a lookup reads is checked against its table first, and
// anything out of bounds reads as "no translation".

#include "core/pool_vector.h"
#include "core/translation.h"

class PHashTranslation : public Translation {
    ORVCLASS(PHashTranslation, Translation);

    PoolVector<int> hash_table;
    PoolVector<int> bucket_table;
    PoolVector<uint8_t> strings;

protected:
    bool _set(const StringName& p_name, const Variant& p_value);
    bool _get(const StringName& p_name, Variant& r_ret) const;
    void _get_property_list(List<PropertyInfo>* p_list) const;
    static void _bind_methods();

public:
    // The hash of a text's bytes up to its first zero byte, each byte taken
    // as a signed 8-bit number; a start value of 0 means the default one.
    static uint32_t text_hash(uint32_t p_start, const char* p_bytes, int p_length);

    StringName get_message(const StringName& p_src_text) const override;

    // Made tables cannot be rebuilt here: this does nothing.
    void generate(const Ref<Translation>& p_from);

    PHashTranslation() = default;
};
