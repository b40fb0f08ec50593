#include "game/patches/catalogue.h"

namespace patches {

// The release's address, digests and sizes are data of the published patch
// and arrive with it; until then no file is listed, so an installation stops
// at once as an invalid catalogue instead of trusting anything.
std::string_view PinnedText() {
    static constexpr std::string_view text = R"({
  "version": "1.0.3",
  "author": "Tamsor",
  "url": "",
  "sha256": "",
  "readme": "",
  "groups": [],
  "files": {}
})";
    return text;
}

} // namespace patches
