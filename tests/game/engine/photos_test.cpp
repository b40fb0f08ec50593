#include "game/engine/photos.h"

#include <gtest/gtest.h>

#include "game/engine/executor.h"
#include "tests/game/engine/scripts.h"

namespace engine {
namespace {

std::shared_ptr<RGBAFrame> photo(int64_t width) {
    auto f = std::make_shared<RGBAFrame>();
    f->Width = width;
    f->Height = 1;
    f->RGBA.assign(static_cast<size_t>(width) * 4, 0);
    return f;
}

struct FakeStore : PhotoStore {
    std::vector<PhotoEntry> stored;
    vk::Error read_err, put_err;
    int reads = 0, puts = 0;
    std::function<void()> while_reading;
    vk::Error All(std::vector<PhotoEntry>& out) override {
        ++reads;
        if (while_reading) while_reading();
        out = stored;
        return read_err;
    }
    vk::Error Put(double, const std::shared_ptr<RGBAFrame>&) override {
        ++puts;
        return put_err;
    }
};

TEST(PhotoAlbum, KeepsTheFirstPhotoOfANumber) {
    PhotoAlbum album;
    album.Open(nullptr);
    auto first = photo(1);
    EXPECT_FALSE(album.Save(first, 2));
    EXPECT_TRUE(album.Save(photo(9), 2.0)); // 2 and 2.0 are one photo
    EXPECT_EQ(album.Get(2), first);
    EXPECT_EQ(album.Get(3), nullptr);
    EXPECT_EQ(album.Count(), 1u);
    album.Reset();
    EXPECT_EQ(album.Count(), 0u);
}

TEST(PhotoAlbum, StoreIsReadOnceAndWrittenOnEveryNewPhoto) {
    auto store = std::make_shared<FakeStore>();
    auto a = photo(1), b = photo(2);
    store->stored = {{5, a}, {5, b}, {1e21, b}};
    store->put_err = vk::Error::New("disk full");
    test::LogLines log;
    PhotoAlbum album;
    album.Store = store;
    album.Log = log.sink();
    album.Open(nullptr);
    album.Open(nullptr);
    EXPECT_EQ(store->reads, 1);
    EXPECT_EQ(album.Get(5), a); // the first of two entries with one number
    EXPECT_EQ(album.Get(1e21), b);
    EXPECT_FALSE(album.Save(photo(3), 0.5));
    EXPECT_EQ(store->puts, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"photo album: 2 photo(s) in the store",
                                                   "photo album: 0.5 could not be stored (disk full)"}));
}

TEST(PhotoAlbum, UnreadableStoreIsDropped) {
    auto store = std::make_shared<FakeStore>();
    store->read_err = vk::Error::New("corrupt");
    test::LogLines log;
    PhotoAlbum album;
    album.Store = store;
    album.Log = log.sink();
    album.Open(nullptr);
    album.Reset();
    album.Open(nullptr);
    EXPECT_FALSE(album.Save(photo(1), 1));
    EXPECT_EQ(store->reads, 1);
    EXPECT_EQ(store->puts, 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "photo album: the store could not be read (corrupt); this session only"}));
}

TEST(PhotoAlbum, SecondTaskWaitsForTheRead) {
    Executor ex;
    auto store = std::make_shared<FakeStore>();
    store->stored = {{7, photo(7)}};
    // The store's read hands control back to the pump part-way through.
    store->while_reading = [&] { ex.Current()->Sleep(10); };
    PhotoAlbum album;
    album.Store = store;
    std::vector<std::string> seen;
    for (const char* name : {"first", "second"}) {
        ex.Start(name, [&, name](Task& t) {
            album.Open(&t);
            seen.push_back(std::string(name) + (album.Get(7) ? " sees photo" : " sees nothing"));
            return vk::Error();
        });
    }
    ex.Pump(false, 0, 0);
    EXPECT_TRUE(seen.empty());
    ex.Pump(false, 0, 10);
    EXPECT_EQ(seen, (std::vector<std::string>{"first sees photo", "second sees photo"}));
    EXPECT_EQ(store->reads, 1);
}

} // namespace
} // namespace engine
