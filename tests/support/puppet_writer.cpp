#include "tests/support/puppet_writer.h"

namespace orvik::test {

Blob PuppetHead(ByteOrder order, const std::vector<PuppetLinePlan>& lines, std::string_view palette,
                const std::array<std::pair<int64_t, int64_t>, 4>& idle, int64_t band, std::string_view name) {
    Blob h(0, order);
    h.version(4).bytes(58, palette);
    for (size_t t = 0; t < 4; ++t) h.i32(2106 + 4 * t, idle[t].first).i32(2122 + 4 * t, idle[t].second);
    h.i32(2138, band).pstr(2142, name).i16(2158, static_cast<int64_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t rec = 2160 + 312 * i;
        h.i16(rec, lines[i].stance).i32(rec + 8, lines[i].audio).i32(rec + 12, lines[i].anim);
        h.pstr(rec + 24, lines[i].raw).pstr(rec + 280, lines[i].ident);
    }
    h.resize(2160 + 312 * lines.size());
    return h;
}

Blob PuppetScripts(ByteOrder order, int64_t count, const std::vector<std::pair<std::string, int64_t>>& refs) {
    Blob s(0, order);
    s.i16(22, count);
    for (size_t i = 0; i < refs.size(); ++i) s.i32(24 + 40 * i, refs[i].second).pstr(32 + 40 * i, refs[i].first);
    s.resize(24 + 40 * refs.size());
    return s;
}

Blob PuppetStance(ByteOrder order, std::vector<std::vector<int64_t>> layers, std::vector<int> counts,
                  size_t size) {
    Blob s(0, order);
    layers.resize(11);
    counts.resize(11, -2);
    for (size_t l = 0; l < 11; ++l) {
        if (layers[l].empty()) layers[l] = {200};
        const size_t at = 22 + 262 * l;
        const int64_t count = counts[l] != -2 ? counts[l] : static_cast<int64_t>(layers[l].size());
        s.i16(at, count).i16(at + 2, static_cast<int64_t>(l)).i16(at + 4, -static_cast<int64_t>(l));
        for (size_t f = 0; f < 32; ++f) {
            const int64_t slot = f < layers[l].size() ? layers[l][f] : 200 + static_cast<int64_t>(f);
            s.i32(at + 6 + 4 * f, slot);
        }
    }
    s.resize(size);
    return s;
}

Blob PuppetStanceList(ByteOrder order, const std::vector<int64_t>& slots) {
    Blob s(0, order);
    for (size_t e = 0; e < slots.size(); ++e) s.i32(22 + 4 * e, slots[e]);
    s.resize(22 + 4 * 64);
    return s;
}

std::string PuppetAnimation(ByteOrder order, const std::vector<std::vector<PuppetLayerPose>>& frames) {
    Blob a(0, order);
    for (size_t i = 0; i < frames.size(); ++i) {
        for (size_t l = 0; l < 11; ++l) {
            const PuppetLayerPose p = l < frames[i].size() ? frames[i][l] : PuppetLayerPose{};
            const size_t at = 82 * i + 16 + 6 * l;
            a.i16(at, p.frame).i16(at + 2, p.y).i16(at + 4, p.x);
        }
    }
    a.resize(82 * frames.size());
    return a.str();
}

PuppetWriter::PuppetWriter(ByteOrder order) : w_(order) {
    for (int s = 0; s < 4; ++s) w_.add(""); // head, band, scripts and stance list, filled by build()
}

std::string PuppetWriter::build() {
    const ByteOrder o = w_.order();
    w_.set(0, PuppetHead(o, lines_, palette_, idle_, band_, name_).str());
    w_.set(2, PuppetScripts(o, static_cast<int64_t>(scripts_.size()), scripts_).str());
    w_.set(3, PuppetStanceList(o, stances_).str());
    return w_.build();
}

} // namespace orvik::test
