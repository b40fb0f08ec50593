#include "tests/support/movie_writer.h"

#include <algorithm>

namespace orvik::test {

namespace {

ByteWriter& movieName16(ByteWriter& w, std::string_view s) {
    return w.u8(static_cast<uint8_t>(s.size())).bytes(s).zeros(15 - std::min<size_t>(s.size(), 15));
}

} // namespace

std::string MovieField(uint8_t length, std::string_view chars) {
    std::string f(1, static_cast<char>(length));
    f += chars;
    f.resize(16, '\0');
    return f;
}

std::string MovieField(std::string_view s) {
    return MovieField(static_cast<uint8_t>(s.size()), s);
}

std::string MovieSegment(ByteOrder order, const MovieSegmentPlan& s) {
    ByteWriter w(order);
    if (order == ByteOrder::Big) {
        w.u16(static_cast<uint16_t>(s.version)).zeros(22);
    } else {
        w.u16(0).bytes(ByteWriter(ByteOrder::Little).i32(s.version).str()).zeros(18);
    }
    w.i32(s.flags).i32(s.minHold).zeros(4).i16(s.originX).i16(s.originY).zeros(4).i32(s.next).zeros(16);
    movieName16(w, s.action1);
    movieName16(w, s.action2);
    w.i32(s.sounds).i32(s.bed).i32(s.cues);
    for (int i = 0; i < 2048; ++i) w.u8(static_cast<uint8_t>(i));
    w.zeros(4).i16(s.height).i16(s.width).zeros(4).i32(static_cast<int32_t>(s.frames.size()));
    for (const MovieFramePlan& f : s.frames) {
        w.zeros(8).i16(f.height).i16(f.width).i32(f.image).i32(f.click).zeros(6);
        movieName16(w, f.name);
    }
    return w.str();
}

std::string MovieClickRegion(ByteOrder order, int16_t type, int32_t hold, uint8_t flags,
                             const std::vector<MovieRegionPlan>& regions, int32_t claimed, size_t length,
                             const std::string& sound, const std::string& event, const std::string& target) {
    ByteWriter w(order);
    w.i16(type).i32(hold).u8(flags).zeros(11);
    w.bytes(sound).bytes(event).bytes(target);
    w.zeros(1090 - w.size()).i32(claimed >= 0 ? claimed : static_cast<int32_t>(regions.size()));
    for (const MovieRegionPlan& r : regions) {
        w.i16(r.type).zeros(6).i16(r.y0).i16(r.x0).i16(r.y1).i16(r.x1);
        w.bytes(r.sound).bytes(r.event).bytes(r.target);
    }
    std::string out = w.str();
    if (length) out.resize(length, '\0');
    return out;
}

std::string MovieOneShots(ByteOrder order, const std::vector<std::pair<int32_t, std::string>>& sounds,
                          const std::vector<std::string>& follows) {
    ByteWriter w(order);
    w.zeros(4).i32(static_cast<int32_t>(sounds.size()));
    for (size_t i = 0; i < sounds.size(); ++i) {
        movieName16(w.zeros(4).i32(sounds[i].first).zeros(2), sounds[i].second);
        movieName16(w, i < follows.size() ? follows[i] : "");
    }
    return w.str();
}

std::string MovieLoopTable(ByteOrder order, const std::vector<int16_t>& play, const std::vector<int32_t>& locs) {
    ByteWriter w(order);
    w.zeros(4).i16(static_cast<int16_t>(play.size()));
    for (size_t i = 0; i < 130; ++i) w.i16(i < play.size() ? play[i] : 0);
    w.i32(static_cast<int32_t>(locs.size()));
    for (int32_t loc : locs) movieName16(w.zeros(4).i32(loc).zeros(2), "chunk");
    return w.str();
}

std::string MovieCueTable(ByteOrder order, int32_t claimed, const std::vector<std::pair<int32_t, std::string>>& cues) {
    ByteWriter w(order);
    w.i32(claimed);
    for (const auto& [tick, target] : cues) w.i32(tick).zeros(8).bytes(MovieField(target));
    return w.str();
}

std::string LiteralFrame(int width, int height, uint8_t value, ByteOrder order) {
    ByteWriter f(order);
    f.i16(static_cast<int16_t>(height)).i16(static_cast<int16_t>(width));
    for (int r = 0; r < height; ++r) {
        f.u8(1 << 2); // a literal row
        for (int c = 0; c < width; ++c) f.u8(value);
    }
    return f.str();
}

} // namespace orvik::test
