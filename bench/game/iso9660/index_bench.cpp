// Indexing an image of 3,000 files in 10 directories (made by xorriso),
// beside the floor it cannot beat: the same positioned reads of the
// descriptor sectors and directory extents with no parsing at all.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

#include "game/iso9660/index.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kDirectories = 10;
constexpr int kFilesPerDirectory = 300;

struct Fixture {
    orvik::test::TempDir tmp;
    std::string iso;
    std::string bytes;
    bool ok = false;
};

const Fixture& fixture() {
    static const std::unique_ptr<Fixture> f = [] {
        auto fx = std::make_unique<Fixture>();
        for (int d = 0; d < kDirectories; ++d)
            for (int i = 0; i < kFilesPerDirectory; ++i)
                fx->tmp.write("src/DIR" + std::to_string(d) + "/F" + std::to_string(i) + ".DAT", "x");
        fx->iso = (fx->tmp / "disc.iso").string();
        fx->ok = orvik::test::run_command("xorriso -as mkisofs -quiet -iso-level 2 -o '" + fx->iso + "' '" +
                                          (fx->tmp / "src").string() + "' >/dev/null 2>&1") == 0;
        if (fx->ok) fx->bytes = orvik::test::read_file(fx->iso);
        return fx;
    }();
    return *f;
}

// Records every read the index makes, so the peer can repeat exactly those.
class RecordingReader final : public iso9660::ReaderAt {
public:
    explicit RecordingReader(const iso9660::ReaderAt& inner) : inner_(inner) {}
    vk::Error ReadAt(int64_t offset, std::span<uint8_t> dst) const override {
        reads.emplace_back(offset, dst.size());
        return inner_.ReadAt(offset, dst);
    }
    mutable std::vector<std::pair<int64_t, size_t>> reads;

private:
    const iso9660::ReaderAt& inner_;
};

void BM_OpenImageFile(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ok) return state.SkipWithError("xorriso could not make the image");
    for (auto _ : state) {
        auto result = iso9660::Open(f.iso);
        if (result.err) return state.SkipWithError("index failed");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * kDirectories * kFilesPerDirectory);
}
BENCHMARK(BM_OpenImageFile);

void BM_IndexInMemory(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ok) return state.SkipWithError("xorriso could not make the image");
    const iso9660::BytesReaderAt image({reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size()});
    RecordingReader counted(image);
    auto [idx, err] = iso9660::Index(counted, int64_t(f.bytes.size()));
    if (err) return state.SkipWithError("index failed");
    for (auto _ : state) benchmark::DoNotOptimize(iso9660::Index(image, int64_t(f.bytes.size())));
    // Descriptor sectors plus directories: one read each.
    state.counters["reads"] = double(counted.reads.size());
    state.counters["files"] = double(idx.size());
    state.SetItemsProcessed(state.iterations() * int64_t(idx.size()));
}
BENCHMARK(BM_IndexInMemory);

void BM_PeerPreadSameSectors(benchmark::State& state) {
    const Fixture& f = fixture();
    if (!f.ok) return state.SkipWithError("xorriso could not make the image");
    const iso9660::BytesReaderAt image({reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size()});
    RecordingReader recorder(image);
    auto [idx, err] = iso9660::Index(recorder, int64_t(f.bytes.size()));
    if (err) return state.SkipWithError("index failed");
    const int fd = open(f.iso.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<uint8_t> buf(1 << 20);
    for (auto _ : state)
        for (const auto& [offset, size] : recorder.reads)
            benchmark::DoNotOptimize(pread(fd, buf.data(), std::min(size, buf.size()), offset));
    close(fd);
    state.SetItemsProcessed(state.iterations() * int64_t(idx.size()));
}
BENCHMARK(BM_PeerPreadSameSectors);

} // namespace
