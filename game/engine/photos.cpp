#include "game/engine/photos.h"

#include "game/engine/executor.h"
#include "game/script/value.h"
#include "game/vk/format.h"

namespace engine {

namespace {

// A photo's key is its number as the scripts write it, so 3 and 3.0 are one
// photo.
std::string photo_key(double number) {
    return script::Num(number).String();
}

} // namespace

void PhotoAlbum::log(const std::string& text) const {
    if (Log) Log(text);
}

void PhotoAlbum::Open(Task* task) {
    if (hydrated_) return;
    if (!Store) {
        hydrated_ = true;
        return;
    }
    if (hydrating_) {
        if (task != nullptr) task->Wait([this] { return !hydrating_; });
        return;
    }
    hydrating_ = true;
    // Cleared on every way out, a cancelled task's unwinding included.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{hydrating_};
    hydrate();
    hydrated_ = true;
}

void PhotoAlbum::hydrate() {
    std::vector<PhotoEntry> entries;
    vk::Error err = Store->All(entries);
    if (err) {
        log("photo album: the store could not be read (" + err.message() + "); this session only");
        Store = nullptr;
        return;
    }
    for (const PhotoEntry& e : entries) {
        const std::string key = photo_key(e.ID);
        // A photo already in the album is never replaced.
        if (!photos_.Has(key)) photos_.Set(key, e.Photo);
    }
    log(vk::format("photo album: %d photo(s) in the store", photos_.Len()));
}

bool PhotoAlbum::Save(const std::shared_ptr<RGBAFrame>& photo, double number) {
    const std::string key = photo_key(number);
    if (photos_.Has(key)) return true;
    photos_.Set(key, photo);
    if (Store) {
        vk::Error err = Store->Put(number, photo);
        if (err) log(vk::format("photo album: %g could not be stored (%v)", number, err));
    }
    return false;
}

std::shared_ptr<RGBAFrame> PhotoAlbum::Get(double number) const {
    return photos_.Get(photo_key(number));
}

void PhotoAlbum::Reset() {
    photos_ = {};
    hydrated_ = false;
    hydrating_ = false;
}

} // namespace engine
