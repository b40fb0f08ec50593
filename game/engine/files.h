#pragma once
// The game's files on its two discs. The host lists, once at boot, where
// each file of each disc can be read; Files turns a name as the game's
// scripts and data spell it into one of those host paths (the active disc
// first, then the other), reads it through the host and keeps the bytes
// until the game host evicts them.
//
// A name only ever selects an entry of the host's index: its directory part
// is dropped and nothing of it is joined into a path. Names that try to
// climb out of the game's files ("..", an absolute path) or carry a NUL are
// refused outright.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "game/vk/bytes.h"
#include "game/vk/result.h"

namespace engine {

// What the game host uses of the game's files.
class HostFiles {
public:
    virtual ~HostFiles() = default;
    virtual int ActiveDisc() const = 0;
    virtual void SetDisc(int n) = 0;
    virtual bool Has(std::string_view name) const = 0;
    virtual size_t Evict(std::string_view name) = 0;
    // The file's bytes; no bytes and no error when neither disc lists it.
    virtual vk::Result<vk::Bytes> Provide(std::string_view name) = 0;
};

class Files final : public HostFiles {
public:
    using ReadHook = std::function<vk::Result<vk::Bytes>(const std::string& host_path)>;

    // File key ("1/x.set", "2/x.set") to host path.
    std::map<std::string, std::string> Index;
    ReadHook Read;

    Files() = default;
    Files(std::map<std::string, std::string> index, ReadHook read)
        : Index(std::move(index)), Read(std::move(read)) {}

    int ActiveDisc() const override { return disc; }
    // Discs other than 1 and 2 are ignored.
    void SetDisc(int n) override;
    bool Has(std::string_view name) const override;
    size_t Evict(std::string_view name) override;
    vk::Result<vk::Bytes> Provide(std::string_view name) override;

private:
    int disc = 1;
    std::map<std::string, vk::Bytes> cache;
};

// The file's base name: what follows its last '\\', '/' or ':'.
std::string_view FileBaseName(std::string_view name);

// Whether the name's base name can name a file: not empty, "." or "..".
bool NamesAFile(std::string_view name);

// The key of a name for a disc: "2/" for disc 2, "1/" otherwise, then the
// lower-cased base name.
std::string FileKey(int disc, std::string_view name);

} // namespace engine
