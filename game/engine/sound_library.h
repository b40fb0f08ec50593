#pragma once
// The game's open sound banks, and the decoded sounds and themes they give.
// Decoded sounds stay cached until their bank closes.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/vk/audio.h"
#include "game/vk/container.h"
#include "game/vk/sound_bank.h"

namespace engine {

struct audioBankEntry {
    vk::File file;
    vk::AudioBank bank;
};

class AudioLibrary {
public:
    // Opens a bank under its lower-cased name; a name already open keeps its
    // first file and the bytes are ignored.
    vk::Error OpenBank(std::string_view name, vk::Bytes bytes);
    // The bank of that name, or else the first bank (in opening order) whose
    // track has that name; the bank's lower-cased name is stored in *found.
    const audioBankEntry* find(std::string_view name, std::string* found = nullptr) const;
    std::optional<std::string> TrackNameOf(std::string_view name) const;
    // Closes one bank by name, or every bank of a track; gives the names
    // closed, in opening order.
    std::vector<std::string> CloseBank(std::string_view name);
    std::vector<std::string> SoundNames(std::string_view name) const;
    // A one-shot sound from the first bank that holds it; none when no bank does.
    vk::Result<std::shared_ptr<const vk::Audio>> Sound(std::string_view name);
    // The looping theme of a bank (or, for "", of the first bank with one).
    vk::Result<std::shared_ptr<const vk::Audio>> Theme(std::string_view name);

    const std::vector<std::string>& Order() const { return order; }

private:
    std::unordered_map<std::string, audioBankEntry> banks;
    std::vector<std::string> order;
    std::unordered_map<std::string, std::shared_ptr<const vk::Audio>> cache;
};

} // namespace engine
