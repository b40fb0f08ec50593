#include "tests/game/iso9660/iso_fixture.h"

namespace isotest {

namespace {

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = char(v >> (8 * i));
    return s;
}

std::string be32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[3 - i] = char(v >> (8 * i));
    return s;
}

std::string both32(uint32_t v) {
    return le32(v) + be32(v);
}

} // namespace

std::string record(const Rec& r) {
    std::string b(33, '\0');
    b[1] = char(r.ear);
    b.replace(2, 8, both32(r.extent));
    b.replace(10, 8, r.mixed_orders ? le32(r.size) + be32(r.size + 1) : both32(r.size));
    b[25] = char(r.flags);
    b[26] = char(r.unit);
    b[27] = char(r.gap);
    b[32] = char(r.id.size());
    b += r.id;
    if (b.size() % 2) b += '\0';
    // A longer length leaves room for system-use bytes after the identifier.
    if (r.length > int(b.size())) b.resize(size_t(r.length), '\0');
    b[0] = char(r.length >= 0 ? r.length : int(b.size()));
    return b;
}

Image::Image(uint32_t blocks) : bytes(size_t(blocks) * 2048, '\0') {}

void Image::put(int64_t at, const std::string& b) {
    if (bytes.size() < size_t(at) + b.size()) bytes.resize(size_t(at) + b.size(), '\0');
    bytes.replace(size_t(at), b.size(), b);
}

void Image::descriptor(int sector, uint8_t type) {
    put(int64_t(sector) * 2048, std::string(1, char(type)) + "CD001\1");
}

void Image::primary(int sector, uint32_t blocks, const Rec& root) {
    descriptor(sector, 1);
    const int64_t base = int64_t(sector) * 2048;
    put(base + 80, both32(blocks));
    put(base + 128, std::string("\x00\x08\x08\x00", 4));
    put(base + 156, record(root));
}

void Image::directory(uint32_t sector, const std::vector<Rec>& recs) {
    std::string packed;
    for (const Rec& r : recs) {
        const std::string b = record(r);
        if (packed.size() % 2048 + b.size() > 2048) packed.resize((packed.size() / 2048 + 1) * 2048, '\0');
        packed += b;
    }
    // Whole sectors, so no record of an earlier layout is left behind.
    packed.resize((packed.size() + 2047) / 2048 * 2048, '\0');
    put(int64_t(sector) * 2048, packed);
}

vk::Error Image::index(iso9660::FileIndex& out) const {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    auto [idx, err] = iso9660::Index(iso9660::BytesReaderAt({p, bytes.size()}), int64_t(bytes.size()));
    if (!err) out = std::move(idx);
    return err;
}

Image standard_image() {
    Image img(24);
    img.primary(16, 24, dir(std::string(1, '\0'), 18));
    img.descriptor(17, 255);
    img.directory(18, {dir(std::string(1, '\0'), 18), dir(std::string(1, '\1'), 18),
                       file("README.TXT;1", 20, 5), file("DATA.;1", 21, 3), dir("DISC1", 19)});
    img.directory(19,
                  {dir(std::string(1, '\0'), 19), dir(std::string(1, '\1'), 18), file("FILE.BIN;1", 22, 7)});
    return img;
}

} // namespace isotest
