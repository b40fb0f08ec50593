#include "game/engine/sound_library.h"

#include <algorithm>

#include "game/vk/text.h"

namespace engine {

namespace {

// The bytes of a container slot: empty for a gap or a slot outside the file.
vk::Bytes slotBytes(const vk::File& file, int64_t loc) {
    const vk::Container* c = file.slot(loc);
    if (!c || c->Gap) return {};
    return c->Data;
}

} // namespace

vk::Error AudioLibrary::OpenBank(std::string_view name, vk::Bytes bytes) {
    std::string key = vk::ToLower(name);
    if (banks.count(key)) return {};
    auto [file, err] = vk::ReadFile(std::move(bytes));
    if (err) return err;
    auto [bank, bankErr] = vk::ReadAudioBankFrom(file);
    if (bankErr) return bankErr;
    banks.emplace(key, audioBankEntry{std::move(file), std::move(bank)});
    order.push_back(std::move(key));
    return {};
}

const audioBankEntry* AudioLibrary::find(std::string_view name, std::string* found) const {
    std::string key = vk::ToLower(name);
    if (auto it = banks.find(key); it != banks.end()) {
        if (found) *found = key;
        return &it->second;
    }
    for (const std::string& bankName : order) {
        const audioBankEntry& e = banks.at(bankName);
        if (vk::ToLower(e.bank.TrackName) == key) {
            if (found) *found = bankName;
            return &e;
        }
    }
    return nullptr;
}

std::optional<std::string> AudioLibrary::TrackNameOf(std::string_view name) const {
    const audioBankEntry* e = find(name);
    if (!e) return std::nullopt;
    return vk::ToLower(e->bank.TrackName);
}

std::vector<std::string> AudioLibrary::CloseBank(std::string_view name) {
    std::string key = vk::ToLower(name);
    std::vector<std::string> closing;
    if (banks.count(key)) {
        closing.push_back(key);
    } else {
        for (const std::string& bankName : order)
            if (vk::ToLower(banks.at(bankName).bank.TrackName) == key) closing.push_back(bankName);
    }
    for (const std::string& bankName : closing) {
        std::string prefix = bankName + "|";
        std::erase_if(cache, [&](const auto& kv) { return kv.first.starts_with(prefix); });
        cache.erase("theme:" + banks.at(bankName).bank.TrackName);
        banks.erase(bankName);
        std::erase(order, bankName);
    }
    return closing;
}

std::vector<std::string> AudioLibrary::SoundNames(std::string_view name) const {
    const audioBankEntry* e = find(name);
    return e ? e->bank.SingleOrder : std::vector<std::string>{};
}

vk::Result<std::shared_ptr<const vk::Audio>> AudioLibrary::Sound(std::string_view name) {
    std::string key = vk::ToLower(name);
    if (key.size() >= 4 && key.ends_with(".wav")) key.resize(key.size() - 4);
    for (const std::string& bankName : order) {
        const audioBankEntry& e = banks.at(bankName);
        auto chunk = e.bank.Singles.find(key);
        if (chunk == e.bank.Singles.end()) continue;
        std::string cacheKey = bankName + "|" + key;
        if (auto hit = cache.find(cacheKey); hit != cache.end()) return {hit->second, {}};
        auto [audio, err] = vk::DecodeAudio(slotBytes(e.file, chunk->second.ContainerLoc).span(), e.file.Order);
        if (err) return {nullptr, err};
        auto decoded = std::make_shared<const vk::Audio>(std::move(audio));
        cache[cacheKey] = decoded;
        return {decoded, {}};
    }
    return {nullptr, {}};
}

vk::Result<std::shared_ptr<const vk::Audio>> AudioLibrary::Theme(std::string_view name) {
    const audioBankEntry* chosen = nullptr;
    if (!name.empty()) {
        const audioBankEntry* e = find(name);
        if (e && !e->bank.LoopChunks.empty()) chosen = e;
    } else {
        for (const std::string& bankName : order) {
            const audioBankEntry& e = banks.at(bankName);
            if (!e.bank.LoopChunks.empty()) {
                chosen = &e;
                break;
            }
        }
    }
    if (!chosen) return {nullptr, {}};
    std::string cacheKey = "theme:" + chosen->bank.TrackName;
    if (auto hit = cache.find(cacheKey); hit != cache.end()) return {hit->second, {}};

    std::vector<vk::Audio> chunks;
    int64_t rate = 0;
    for (int64_t loc : chosen->bank.LoopChunks) {
        auto [audio, err] = vk::DecodeAudio(slotBytes(chosen->file, loc).span(), chosen->file.Order);
        if (err) return {nullptr, err};
        rate = std::max(rate, audio.SampleRate);
        chunks.push_back(std::move(audio));
    }
    auto theme = std::make_shared<vk::Audio>();
    theme->SampleRate = rate;
    for (vk::Audio& chunk : chunks) {
        auto [samples, err] = vk::Resample(std::move(chunk.Samples), chunk.SampleRate, rate);
        if (err) return {nullptr, err};
        theme->Samples.insert(theme->Samples.end(), samples.begin(), samples.end());
    }
    cache[cacheKey] = theme;
    return {theme, {}};
}

} // namespace engine
