#pragma once
// Copies into C memory for everything that crosses the C interface. The
// runtime's side has no way back from an exhausted C heap: a copy that
// cannot be made ends the process with a message.
#include <cstdint>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/capi/player_api.h"

namespace capi {

// A malloc copy of the bytes; null for none.
uint8_t* CopyToC(std::span<const uint8_t> bytes);
// A malloc copy of the text with a NUL after it.
char* TextToC(std::string_view text);

// Fills `out` (which the caller has cleared) with a copy of the payload.
void SetResult(VemraResult* out, int32_t kind, std::span<const uint8_t> payload);
void SetText(VemraResult* out, int32_t kind, std::string_view text);
inline void SetError(VemraResult* out, std::string_view text) { SetText(out, VEMRA_KIND_ERROR, text); }
// A value as compact JSON text; text that is not valid UTF-8 is replaced.
void SetJSON(VemraResult* out, const nlohmann::json& value);
// Releases a record's payload and clears it.
void ClearResult(VemraResult* out);

} // namespace capi
