#include "game/vk/movie.h"

#include <algorithm>
#include <unordered_set>

#include "game/vk/asset_decoder.h"
#include "game/vk/sound_bank.h"
#include "game/vk/text.h"

namespace vk {

namespace {

// Segment container layout.
constexpr int64_t kFlagsAt = 24;
constexpr int64_t kMinHoldAt = 28;
constexpr int64_t kOriginAt = 36;
constexpr int64_t kNextAt = 44;
constexpr int64_t kAction1At = 64;
constexpr int64_t kAction2At = 80;
constexpr int64_t kTablesAt = 96; // sound, loop and cue tables, relative slots
constexpr int64_t kPaletteAt = 108;
constexpr int64_t kPaletteSize = 2048;
constexpr int64_t kSizeAt = 2160;
constexpr int64_t kFrameCountAt = 2168;
constexpr int64_t kFramesAt = 2172;
constexpr int64_t kFrameRecordSize = 42;
constexpr int64_t kMovieNameField = 15;

// Click-region container layout.
constexpr int64_t kClickMinSize = 66;
constexpr int64_t kRegionCountAt = 1090;
constexpr int64_t kRegionsAt = 1094;
constexpr int64_t kRegionRecordSize = 64;

// Cue table layout.
constexpr int64_t kCuesAt = 4;
constexpr int64_t kCueRecordSize = 28;

// A name stored as a length byte and characters, taken only when the
// length is 1..15, every character is printable ASCII and it lies within
// the data; otherwise empty. Read straight from the bytes: a bad name is no
// failure of the segment.
std::string readName(const Bytes& data, int64_t at) {
    const auto size = static_cast<int64_t>(data.size());
    if (at < 0 || at >= size) return {};
    const int64_t length = data[at];
    if (length < 1 || length > kMovieNameField || length > size - at - 1) return {};
    std::string out;
    for (int64_t i = 1; i <= length; ++i) {
        const uint8_t c = data[at + i];
        if (c < 0x20 || c > 0x7E) return {};
        out.push_back(static_cast<char>(c));
    }
    return out;
}

struct SegmentReader {
    assetDecoder dec;
    const File& file;
    int64_t bias;
    MovieSegment seg;

    int64_t slots() const { return static_cast<int64_t>(file.Containers.size()); }
    // The absolute slot of a relative table index, or -1 for none.
    int64_t table(int64_t rel) const { return rel > 0 && bias + rel < slots() ? bias + rel : -1; }

    void readRegions(MovieFrame& f, Reader& r) {
        const int64_t length = r.size();
        if (length < kRegionsAt) return;
        r.Seek(kRegionCountAt);
        const int64_t count = std::clamp<int64_t>(r.I32(), 0, (length - kRegionsAt) / kRegionRecordSize);
        for (int64_t k = 0; k < count; ++k) {
            MovieRegion g;
            g.Record = kRegionsAt + kRegionRecordSize * k;
            r.Seek(g.Record);
            g.Type = r.I16();
            r.Seek(g.Record + 8);
            g.Y0 = r.I16();
            g.X0 = r.I16();
            g.Y1 = r.I16();
            g.X1 = r.I16();
            g.Sound = readName(r.Data, g.Record + 16);
            g.Event = readName(r.Data, g.Record + 32);
            g.Target = readName(r.Data, g.Record + 48);
            f.Regions.push_back(std::move(g));
        }
    }

    void readClickRegion(MovieFrame& f) {
        Reader& r = dec.containerReader(f.LocationClickRegion, file.Order);
        if (r.size() < kClickMinSize) return;
        f.Type = r.I16();
        f.HoldTicks = r.I32();
        const uint8_t flags = r.U8();
        f.WaitsForVoice = flags & 1;
        f.PlaysThroughRegions = flags & 4;
        f.HoldsDeadline = flags & 8;
        f.Sound = readName(r.Data, 18);
        f.Event = readName(r.Data, 34);
        f.Target = readName(r.Data, 50);
        readRegions(f, r);
    }

    void readFrames(Reader& r) {
        r.Seek(kFrameCountAt);
        const int64_t count = r.table(r.I32(), kFramesAt, kFrameRecordSize);
        seg.Frames.reserve(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            MovieFrame f;
            f.Record = kFramesAt + kFrameRecordSize * i;
            r.Seek(f.Record + 8);
            f.Height = r.I16();
            f.Width = r.I16();
            f.LocationFrame = bias + r.I32();
            const int64_t click = r.I32();
            if (click != 0) f.LocationClickRegion = bias + click;
            r.Seek(f.Record + 26);
            f.Name = r.PString(kMovieNameField);
            if (f.LocationClickRegion != 0) readClickRegion(f);
            seg.Frames.push_back(std::move(f));
        }
    }

    Error readBed(int64_t rel) {
        const int64_t slot = table(rel);
        if (slot < 0) return {};
        auto [chunks, err] = ReadLoopChunks(file.Containers[slot].Data, file.Order);
        if (err) return err;
        for (const BankChunk& c : chunks) seg.AudioChunks.push_back(bias + c.ContainerLoc);
        seg.AudioLoops = !seg.AudioChunks.empty();
        return {};
    }

    Error readSounds(int64_t rel) {
        const int64_t slot = table(rel);
        if (slot < 0) return {};
        auto [chunks, err] = ReadOneShotChunks(file.Containers[slot].Data, kMovieNameField, kMovieNameField, file.Order);
        if (err) return err;
        for (BankChunk& c : chunks) {
            if (c.Identifier.empty()) continue;
            std::string key = ToLower(c.Identifier);
            if (seg.Sounds.insert_or_assign(key, bias + c.ContainerLoc).second) seg.SoundOrder.push_back(key);
            if (!c.Follow.empty()) seg.SoundFollows[key] = std::move(c.Follow);
        }
        return {};
    }

    void readCues(int64_t rel) {
        const int64_t slot = table(rel);
        if (slot < 0) return;
        Reader& r = dec.containerReader(slot, file.Order);
        const int64_t length = r.size();
        if (length < kCuesAt) return;
        const int64_t count = std::clamp<int64_t>(r.I32(), 0, (length - kCuesAt) / kCueRecordSize);
        for (int64_t k = 0; k < count; ++k) {
            const int64_t rec = kCuesAt + kCueRecordSize * k;
            r.Seek(rec);
            MovieCue c;
            c.Tick = r.I32();
            c.Target = readName(r.Data, rec + 12);
            seg.Cues.push_back(std::move(c));
        }
    }

    // Reads the segment; gives the slot of the next one (0 ends the chain).
    Result<int64_t> read() {
        const int64_t version = BankVersion(file, bias);
        if (version != kMovieVersion) return {0, Errorf("unsupported MOV version %d", version)};
        Reader& r = dec.containerReader(bias, file.Order);
        r.Seek(kFlagsAt);
        seg.Flags = r.I32();
        seg.KeySkips = seg.Flags & 1;
        seg.MinHoldTicks = r.I32();
        r.Seek(kOriginAt);
        seg.OriginX = r.I16();
        seg.OriginY = r.I16();
        r.Seek(kNextAt);
        const int64_t next = r.I32();
        r.Seek(kAction1At);
        seg.ActionFrame1 = r.PString(kMovieNameField);
        r.Seek(kAction2At);
        seg.ActionFrame2 = r.PString(kMovieNameField);
        r.Seek(kTablesAt);
        const int64_t sounds = r.I32();
        const int64_t bed = r.I32();
        const int64_t cues = r.I32();
        seg.PaletteRaw = r.Take(kPaletteSize);
        r.Seek(kSizeAt);
        seg.Height = r.I16();
        seg.Width = r.I16();
        readFrames(r);
        if (Error err = readBed(bed)) return {0, err};
        if (Error err = readSounds(sounds)) return {0, err};
        readCues(cues);
        if (Error err = dec.err()) return {0, err};
        return {next, {}};
    }
};

} // namespace

bool MovieSegment::Interactive() const {
    return std::any_of(Frames.begin(), Frames.end(), [](const MovieFrame& f) { return !f.Regions.empty(); });
}

Result<Movie> ReadMovie(Bytes bytes) {
    auto [dec, err] = openAsset(std::move(bytes));
    if (err) return {{}, err};
    const std::shared_ptr<const File> file = dec.file;
    const auto slots = static_cast<int64_t>(file->Containers.size());
    Movie movie;
    std::unordered_set<int64_t> seen;
    // Every slot is read at most once, so the chain is bounded by the slot count.
    for (int64_t at = 0;;) {
        seen.insert(at);
        SegmentReader sr{assetDecoder(file), *file, at, {}};
        sr.seg.File = file;
        sr.seg.Bias = at;
        auto [next, serr] = sr.read();
        if (serr) return {{}, serr};
        movie.Segments.push_back(std::move(sr.seg));
        if (next == 0 || next < 0 || next >= slots || seen.count(next)) break;
        at = next;
    }
    return {std::move(movie), {}};
}

} // namespace vk
