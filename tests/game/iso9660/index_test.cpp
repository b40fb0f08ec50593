// The index over images built field by field: every failure text, the
// limits, and the walk's handling of unused sector tails.
#include <functional>
#include <gtest/gtest.h>

#include "tests/game/iso9660/iso_fixture.h"

namespace {

using iso9660::Entry;
using iso9660::FileIndex;
using isotest::dir;
using isotest::file;
using isotest::Image;
using isotest::Rec;

const std::string kSelf(1, '\0');
const std::string kParent(1, '\1');

constexpr int64_t S = 2048;

// Serves the fixture's bytes and zeros after them up to a claimed size, so
// limit tests need not hold tens of MiB. Counts the reads.
class SparseReader final : public iso9660::ReaderAt {
public:
    explicit SparseReader(const std::string& bytes) : bytes_(bytes) {}
    vk::Error ReadAt(int64_t offset, std::span<uint8_t> dst) const override {
        ++reads;
        for (size_t i = 0; i < dst.size(); ++i) {
            const size_t at = size_t(offset) + i;
            dst[i] = at < bytes_.size() ? uint8_t(bytes_[at]) : 0;
        }
        return {};
    }
    mutable int reads = 0;

private:
    const std::string& bytes_;
};

std::string index_error(const Image& img) {
    FileIndex out;
    return vk::error_text(img.index(out));
}

TEST(IsoIndex, StandardImage) {
    FileIndex idx;
    ASSERT_FALSE(isotest::standard_image().index(idx));
    const FileIndex want = {
        {"readme.txt", Entry{20 * S, 5}},
        {"data", Entry{21 * S, 3}},
        {"disc1/file.bin", Entry{22 * S, 7}},
    };
    EXPECT_EQ(idx, want);
}

TEST(IsoIndex, ReadsEachDescriptorAndDirectoryOnce) {
    const Image img = isotest::standard_image();
    SparseReader reader(img.bytes);
    ASSERT_FALSE(iso9660::Index(reader, int64_t(img.bytes.size())).err);
    EXPECT_EQ(reader.reads, 2 + 2); // sectors 16 and 17, the root and DISC1
}

TEST(IsoIndex, SupplementaryVolumeIsIgnored) {
    Image img(26);
    img.primary(16, 26, dir(kSelf, 20));
    img.primary(17, 26, dir(kSelf, 23)); // a Joliet-like root with other names
    img.descriptor(17, 2);
    img.descriptor(18, 255);
    img.directory(20, {dir(kSelf, 20), dir(kParent, 20), file("ONLY.TXT;1", 22, 4)});
    img.directory(23, {dir(kSelf, 23), dir(kParent, 23), file("OTHER.TXT;1", 22, 4)});
    FileIndex idx;
    ASSERT_FALSE(img.index(idx));
    EXPECT_EQ(idx, (FileIndex{{"only.txt", Entry{22 * S, 4}}}));
}

TEST(IsoIndex, RecordKinds) {
    Image img = isotest::standard_image();
    Rec with_ear = file("EAR.BIN", 20, 9);
    with_ear.ear = 2; // data start after two blocks of extended attributes
    Rec associated = file("ASSOC.DAT;1", 21, 3);
    associated.flags = 0x04;
    Rec padded = file("PADDED.X;7", 21, 1);
    padded.length = 120; // system-use bytes after the identifier are skipped
    img.directory(19, {dir(kSelf, 19), dir(kParent, 18), with_ear, associated, padded});
    FileIndex idx;
    ASSERT_FALSE(img.index(idx));
    EXPECT_EQ(idx.at("disc1/ear.bin"), (Entry{22 * S, 9}));
    EXPECT_EQ(idx.at("disc1/padded.x"), (Entry{21 * S, 1}));
    EXPECT_FALSE(idx.count("disc1/assoc.dat"));
}

TEST(IsoIndex, UnusedSectorTailsAreSkipped) {
    // DISC1 spans three sectors: the first is entirely unused (a zero at the
    // very start of the extent), the second holds the records, the third is
    // unused again.
    Image img = isotest::standard_image();
    img.directory(18, {dir(kSelf, 18), dir(kParent, 18), dir("DISC1", 21, 3 * 2048)});
    img.bytes.replace(21 * S, 3 * S, std::string(3 * S, '\0'));
    img.directory(22, {dir(kSelf, 21), dir(kParent, 18), file("LATE.BIN;1", 20, 2)});
    FileIndex idx;
    ASSERT_FALSE(img.index(idx));
    EXPECT_EQ(idx, (FileIndex{{"disc1/late.bin", Entry{20 * S, 2}}}));
}

TEST(IsoIndex, MalformedImages) {
    using Mutate = std::function<void(Image&)>;
    struct Case {
        const char* name;
        Mutate mutate;
        const char* want;
    };
    auto set_root = [](Rec root) {
        return [root](Image& img) { img.put(16 * S + 156, isotest::record(root)); };
    };
    auto in_disc1 = [](std::vector<Rec> recs) {
        return [recs](Image& img) {
            std::vector<Rec> all = {dir(kSelf, 19), dir(kParent, 18)};
            all.insert(all.end(), recs.begin(), recs.end());
            img.bytes.replace(19 * S, S, std::string(S, '\0'));
            img.directory(19, all);
        };
    };
    Rec root_len36 = dir(kSelf, 18);
    root_len36.length = 36;
    Rec root_idlen2 = dir(kSelf, 18);
    root_idlen2.id = "\0\0";
    root_idlen2.id.resize(2);
    root_idlen2.length = 34;
    Rec unit = file("U.BIN;1", 20, 1);
    unit.unit = 1;
    Rec gap = file("G.BIN;1", 20, 1);
    gap.gap = 1;
    Rec multi = file("M.BIN;1", 20, 1);
    multi.flags = 0x80;
    Rec mixed = file("X.BIN;1", 20, 1);
    mixed.mixed_orders = true;

    const Case cases[] = {
        {"no standard identifier", [](Image& img) { img.put(16 * S + 1, "CD002"); },
         "not a supported ISO9660 image"},
        {"descriptor version 2", [](Image& img) { img.put(17 * S + 6, "\2"); },
         "not a supported ISO9660 image"},
        {"ends inside descriptors", [](Image& img) { img.bytes.resize(17 * S - 1); },
         "truncated ISO volume descriptors"},
        {"no primary", [](Image& img) { img.descriptor(16, 2); }, "missing ISO primary volume or terminator"},
        {"no terminator before sector 80",
         [](Image& img) {
             img.bytes.resize(90 * S);
             for (int n = 17; n < 80; ++n) img.descriptor(n, 2);
             img.descriptor(80, 255);
         },
         "missing ISO primary volume or terminator"},
        {"two primaries", [](Image& img) { img.descriptor(17, 1); }, "multiple primary ISO volumes"},
        {"512-byte blocks", [](Image& img) { img.put(16 * S + 128, std::string("\x00\x02\x02\x00", 4)); },
         "ISO requires 2048-byte logical blocks"},
        {"block size halves differ",
         [](Image& img) { img.put(16 * S + 128, std::string("\x00\x08\x02\x00", 4)); },
         "ISO requires 2048-byte logical blocks"},
        {"volume size halves differ", [](Image& img) { img.put(16 * S + 87, "\x19"); },
         "inconsistent ISO byte orders"},
        {"volume of 17 blocks", [](Image& img) { img.primary(16, 17, dir(kSelf, 18)); },
         "truncated ISO volume"},
        {"image shorter than volume", [](Image& img) { img.bytes.resize(23 * S); }, "truncated ISO volume"},
        {"root length byte 36", set_root(root_len36), "invalid ISO directory record"},
        {"root identifier overruns", set_root(root_idlen2), "invalid ISO directory record"},
        {"root is a file", set_root(file(kSelf, 18, 2048)), "ISO root is not a directory"},
        {"root beyond volume", set_root(dir(kSelf, 24)), "ISO file extends beyond image"},
        {"file beyond volume", in_disc1({file("BIG.BIN;1", 20, 4 * 2048 + 1)}),
         "ISO file extends beyond image"},
        {"file unit size", in_disc1({unit}), "interleaved or multi-extent ISO files are unsupported"},
        {"interleave gap", in_disc1({gap}), "interleaved or multi-extent ISO files are unsupported"},
        {"multi-extent", in_disc1({multi}), "interleaved or multi-extent ISO files are unsupported"},
        {"data length halves differ", in_disc1({mixed}), "inconsistent ISO byte orders"},
        {"two versions", in_disc1({file("FILE.DAT;1", 20, 1), file("FILE.DAT;2", 20, 1)}),
         "ambiguous or excessive ISO entries: disc1/file.dat"},
        {"names differing in case", in_disc1({file("a.txt", 20, 1), file("A.TXT;1", 20, 1)}),
         "ambiguous or excessive ISO entries: disc1/a.txt"},
        {"file and directory", in_disc1({dir("SUB", 21), file("SUB.;1", 20, 1)}),
         "ambiguous or excessive ISO entries: disc1/sub"},
        {"empty name", in_disc1({file(";1", 20, 1)}), "invalid ISO filename"},
        {"dot name", in_disc1({file("..;1", 20, 1)}), "invalid ISO filename"},
        {"dot-dot name", in_disc1({file("...", 20, 1)}), "invalid ISO filename"},
        {"slash", in_disc1({file("A/B;1", 20, 1)}), "invalid ISO filename"},
        {"backslash", in_disc1({file("A\\B;1", 20, 1)}), "invalid ISO filename"},
        {"colon", in_disc1({file("C:X;1", 20, 1)}), "invalid ISO filename"},
        {"zero byte", in_disc1({file(std::string("A\0B", 3), 20, 1)}), "invalid ISO filename"},
        {"directory points at its parent", in_disc1({dir("LOOP", 18)}),
         "cyclic or excessively large ISO directory tree"},
        {"directory points at itself", in_disc1({dir("SELF", 19)}),
         "cyclic or excessively large ISO directory tree"},
        {"record past the extent",
         [](Image& img) { img.put(16 * S + 156, isotest::record(dir(kSelf, 18, 100))); },
         "truncated ISO directory record"},
    };
    for (const Case& c : cases) {
        Image img = isotest::standard_image();
        c.mutate(img);
        EXPECT_EQ(index_error(img), c.want) << c.name;
    }
}

TEST(IsoIndex, RecordAcrossSectorBoundary) {
    // Records fill the root up to 20 bytes before the sector's end; the next
    // one, 40 bytes long, would cross into the next sector.
    Image img = isotest::standard_image();
    std::vector<Rec> recs;
    for (int i = 0; i < 7; ++i) {
        Rec r = file("F" + std::to_string(i) + ";1", 20, 1);
        r.length = 254;
        recs.push_back(r);
    }
    Rec last = file("G;1", 20, 1);
    last.length = 250; // 7 * 254 + 250 = 2028
    recs.push_back(last);
    img.directory(18, recs);
    img.put(18 * S + 2028, isotest::record(file("CROSSING.DAT;1", 20, 1)).substr(0, 40));
    img.put(18 * S + 2028, "\x28");
    EXPECT_EQ(index_error(img), "truncated ISO directory record");
}

// Limits on the tree, each just within and just beyond.
struct TreeLimit {
    const char* name;
    std::function<void(Image&, bool beyond)> build;
    int64_t claimed_size;
    const char* want;
};

TEST(IsoIndex, TreeLimits) {
    constexpr int64_t MiB = 1 << 20;
    const TreeLimit limits[] = {
        {"directory count",
         [](Image& img, bool beyond) {
             // The root and 4095 (or 4096) empty subdirectories.
             std::vector<Rec> recs = {dir(kSelf, 18), dir(kParent, 18)};
             const int n = beyond ? 4096 : 4095;
             for (int i = 0; i < n; ++i) recs.push_back(dir("D" + std::to_string(i), uint32_t(1000 + i)));
             img.directory(30, recs);
             img.put(16 * S + 156, isotest::record(dir(kSelf, 30, uint32_t(200 * S))));
         },
         8200 * S, "cyclic or excessively large ISO directory tree"},
        {"path count",
         [](Image& img, bool beyond) {
             std::vector<Rec> recs = {dir(kSelf, 30), dir(kParent, 30)};
             const int n = beyond ? 20001 : 20000;
             for (int i = 0; i < n; ++i) recs.push_back(file("F" + std::to_string(i), 20, 1));
             img.directory(30, recs);
             img.put(16 * S + 156, isotest::record(dir(kSelf, 30, uint32_t(600 * S))));
         },
         700 * S, "ambiguous or excessive ISO entries: f20000"},
        {"one directory's size",
         [](Image& img, bool beyond) {
             img.put(16 * S + 156, isotest::record(dir(kSelf, 30, uint32_t(16 * MiB + beyond))));
         },
         40 * MiB, "cyclic or excessively large ISO directory tree"},
        {"all directories' size",
         [](Image& img, bool beyond) {
             // Root (one sector) + A (16 MiB) + B (16 MiB - 2048, or one byte more).
             img.directory(18, {dir(kSelf, 18), dir(kParent, 18), dir("A", 100, uint32_t(16 * MiB)),
                                dir("B", 9000, uint32_t(16 * MiB - 2048 + beyond))});
         },
         40 * MiB, "cyclic or excessively large ISO directory tree"},
    };
    for (const TreeLimit& l : limits) {
        for (bool beyond : {false, true}) {
            Image img = isotest::standard_image();
            const uint32_t blocks = uint32_t(l.claimed_size / S);
            img.primary(16, blocks, dir(kSelf, 18));
            l.build(img, beyond);
            SparseReader reader(img.bytes);
            const vk::Error err = iso9660::Index(reader, l.claimed_size).err;
            if (beyond)
                EXPECT_EQ(vk::error_text(err), l.want) << l.name;
            else
                EXPECT_FALSE(err) << l.name << ": " << err.message();
        }
    }
}

} // namespace
