#pragma once

// The JSON singleton scripts see as "JSON": the engine's printer and a
// parse that returns a JSONParseResult, filled on failure as on success.

#include "core/bind/core_bind.h"

class _JSON : public Object {
    ORVCLASS(_JSON, Object);

    inline static _JSON* singleton = nullptr;

protected:
    static void _bind_methods();

public:
    static _JSON* get_singleton() { return singleton; }

    String print(const Variant& p_value, const String& p_indent = "", bool p_sort_keys = false);
    // Never null; a failed parse is also reported.
    Ref<JSONParseResult> parse(const String& p_json);

    _JSON();
    ~_JSON() override;
};
