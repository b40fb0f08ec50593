#pragma once
// The pinned patch: the release's version, where its archive is published,
// the archive's SHA-256 and the exact files it must hold.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "game/vk/result.h"

namespace patches {

struct File {
    int64_t Size = 0;
    std::string SHA256;
};

struct Manifest {
    std::string Version;
    std::string URL;
    std::string SHA256;
    std::map<std::string, File> Files;
};

// Reads a catalogue text. Keys match the fields ignoring letter case; keys
// the installer does not read are skipped.
vk::Result<Manifest> ParseManifest(std::string_view text);

// The catalogue built into the program, parsed at each call. It always
// parses: a catalogue that does not is a build defect and stops the program.
Manifest Pinned();

// The embedded catalogue text.
std::string_view PinnedText();

} // namespace patches
