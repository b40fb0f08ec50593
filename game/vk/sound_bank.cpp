#include "game/vk/sound_bank.h"

#include <algorithm>

#include "game/vk/reader.h"
#include "game/vk/text.h"

namespace vk {

namespace {

constexpr int64_t kLoopOrderAt = 4;
constexpr int64_t kLoopCountAt = 266;
constexpr int64_t kOneShotCountAt = 4;
constexpr int64_t kOneShotRecordsAt = 8;
constexpr int64_t kBankLoopIndexAt = 28;
constexpr int64_t kBankTrackNameAt = 36;

// The head container's data: empty for a gap or a slot out of range.
Bytes headData(const File& f, int64_t slot) {
    const Container* c = f.slot(slot);
    return c && !c->Gap ? c->Data : Bytes();
}

std::string afterLastSlash(const std::string& s) {
    const size_t at = s.rfind('/');
    return at == std::string::npos ? s : s.substr(at + 1);
}

} // namespace

int64_t BankVersion(const File& file, int64_t slot) {
    const Bytes head = headData(file, slot);
    if (file.Order == ByteOrder::Big) return head.size() < 2 ? 0 : LoadU16(head.data(), ByteOrder::Big);
    if (head.size() < 6) return 0;
    return static_cast<int32_t>(LoadU32(head.data() + 2, ByteOrder::Little));
}

Result<LoopTable> ReadLoopTable(const Bytes& container, ByteOrder order) {
    LoopTable t;
    if (static_cast<int64_t>(container.size()) < kLoopTableMinSize) return {std::move(t), {}};
    Reader r(container, order);
    r.Seek(kLoopOrderAt);
    const int64_t length = std::clamp<int64_t>(r.I16(), 0, kMaxLoopPlayOrder);
    for (int64_t i = 0; i < length; ++i) t.PlayOrder.push_back(r.I16());
    r.Seek(kLoopCountAt);
    const int64_t count = r.table(r.I32(), kLoopTableMinSize, kLoopChunkRecordSize);
    for (int64_t k = 0; k < count; ++k) {
        const int64_t rec = kLoopTableMinSize + kLoopChunkRecordSize * k;
        BankChunk c;
        r.Seek(rec + 4);
        c.ContainerLoc = r.I32();
        r.Seek(rec + 10);
        c.IDOffset = rec + 10;
        c.Identifier = r.PString(kBankNameWidth);
        t.Chunks.push_back(std::move(c));
    }
    return {std::move(t), r.Err};
}

Result<std::vector<BankChunk>> ReadLoopChunks(const Bytes& container, ByteOrder order) {
    auto [t, err] = ReadLoopTable(container, order);
    if (err) return {{}, err};
    std::vector<BankChunk> out;
    const auto count = static_cast<int64_t>(t.Chunks.size());
    for (int64_t c : t.PlayOrder)
        if (c >= 1 && c <= count) out.push_back(t.Chunks[static_cast<size_t>(c - 1)]);
    return {std::move(out), {}};
}

Result<std::vector<BankChunk>> ReadOneShotChunks(const Bytes& container, int64_t nameWidth, int64_t followWidth,
                                                 ByteOrder order) {
    Reader r(container, order);
    r.Seek(kOneShotCountAt);
    const int64_t size = followWidth > 0 ? nameWidth + followWidth + 12 : nameWidth + 11;
    const int64_t count = r.table(r.I32(), kOneShotRecordsAt, size);
    std::vector<BankChunk> out;
    out.reserve(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
        const int64_t rec = kOneShotRecordsAt + size * k;
        BankChunk c;
        r.Seek(rec + 4);
        c.ContainerLoc = r.I32();
        r.Seek(rec + 10);
        c.IDOffset = rec + 10;
        c.Identifier = r.PString(nameWidth);
        if (followWidth > 0) c.Follow = r.PString(followWidth);
        out.push_back(std::move(c));
    }
    return {std::move(out), r.Err};
}

Result<AudioBank> ReadAudioBankFrom(const File& file) {
    if (BankVersion(file) == 1) return {{}, Error::New("unsupported v1 SND bank")};
    AudioBank bank;
    Reader head(headData(file, 0), file.Order);
    head.Seek(kBankTrackNameAt);
    bank.TrackName = head.PString();
    if (ToLower(bank.TrackName).ends_with(".wav")) bank.TrackName.resize(bank.TrackName.size() - 4);
    head.Seek(kBankLoopIndexAt);
    const int64_t loops = head.I32();
    const int64_t singles = head.I32();
    const auto slots = static_cast<int64_t>(file.Containers.size());

    if (loops > 0 && loops < slots) {
        auto [chunks, err] = ReadLoopChunks(file.Containers[loops].Data, file.Order);
        if (err) return {{}, err};
        for (const BankChunk& c : chunks) bank.LoopChunks.push_back(c.ContainerLoc);
    }
    if (singles > 0 && singles < slots) {
        auto [chunks, err] = ReadOneShotChunks(file.Containers[singles].Data, kBankNameWidth, 0, file.Order);
        if (err) return {{}, err};
        for (BankChunk& c : chunks) {
            std::string key = ToLower(afterLastSlash(c.Identifier));
            auto [it, fresh] = bank.Singles.insert_or_assign(key, std::move(c));
            if (fresh) bank.SingleOrder.push_back(std::move(key));
        }
    }
    if (head.Err) return {{}, head.Err};
    return {std::move(bank), {}};
}

} // namespace vk
