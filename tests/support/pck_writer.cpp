#include "tests/support/pck_writer.h"

namespace orvik::test {

namespace {

void put_le(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(char((v >> (8 * i)) & 0xFF));
}

} // namespace

std::string make_pck(const std::vector<PckEntry>& entries, const PckOptions& options) {
    std::string out = "OVPC";
    put_le(out, options.version, 4);
    put_le(out, options.major, 4);
    put_le(out, options.minor, 4);
    put_le(out, options.patch, 4);
    out.append(64, '\0');
    put_le(out, entries.size(), 4);

    uint64_t table = 0;
    for (const PckEntry& e : entries) table += 4 + e.path.size() + e.path_padding + 8 + 8 + 16;
    uint64_t data_at = out.size() + table;
    for (const PckEntry& e : entries) {
        put_le(out, e.path.size() + e.path_padding, 4);
        out += e.path;
        out.append(e.path_padding, '\0');
        put_le(out, options.base + data_at, 8);
        put_le(out, e.data.size(), 8);
        out.append(16, '\0');
        data_at += e.data.size();
    }
    for (const PckEntry& e : entries) out += e.data;
    return out;
}

std::string pck_with_trailer(const std::string& pck) {
    std::string out = pck;
    put_le(out, pck.size(), 8);
    out += "OVPC";
    return out;
}

} // namespace orvik::test
