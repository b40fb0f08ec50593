#include "game/engine/files.h"

#include "game/vk/format.h"
#include "game/vk/text.h"

namespace engine {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

} // namespace

std::string_view FileBaseName(std::string_view name) {
    size_t at = name.size();
    while (at > 0 && !IsSeparator(name[at - 1])) --at;
    return name.substr(at);
}

bool NamesAFile(std::string_view name) {
    const std::string_view base = FileBaseName(name);
    return !base.empty() && base != "." && base != "..";
}

std::string FileKey(int disc, std::string_view name) {
    return (disc == 2 ? "2/" : "1/") + vk::ToLower(FileBaseName(name));
}

void Files::SetDisc(int n) {
    if (n == 1 || n == 2) disc = n;
}

bool Files::Has(std::string_view name) const {
    return NamesAFile(name) && cache.count(FileKey(disc, name)) != 0;
}

size_t Files::Evict(std::string_view name) {
    if (!NamesAFile(name)) return 0;
    auto it = cache.find(FileKey(disc, name));
    if (it == cache.end()) return 0;
    const size_t n = it->second.size();
    cache.erase(it);
    return n;
}

vk::Result<vk::Bytes> Files::Provide(std::string_view name) {
    // Only the base name is looked up in the disc index, never joined into
    // a path, so a directory part ("\\MOVIES\\INTRO.MOV") is simply ignored.
    if (!NamesAFile(name)) return {};
    const std::string key = FileKey(disc, name);
    if (auto hit = cache.find(key); hit != cache.end()) return {hit->second, {}};

    auto path = Index.find(key);
    if (path == Index.end()) path = Index.find(FileKey(disc == 2 ? 1 : 2, name));
    // A file neither disc lists is for the caller to judge, not an error.
    if (path == Index.end() || !Read) return {};

    vk::Result<vk::Bytes> got = Read(path->second);
    if (!got.err && got.value.size() > 0) cache[key] = got.value;
    return got;
}

} // namespace engine
