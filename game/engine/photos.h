#pragma once
// The photos the game's camera takes, kept under their numbers in the order
// they were taken, optionally backed by a persistent store that is read
// once, on first use, and written on every new photo. Nothing attaches a
// store by default, so photos then last as long as their session.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/engine/ordered.h"
#include "game/engine/rgba_frame.h"
#include "game/vk/error.h"

namespace engine {

class Task;

struct PhotoEntry {
    double ID = 0;
    std::shared_ptr<RGBAFrame> Photo;
};

// Persistent storage of photos.
class PhotoStore {
public:
    virtual ~PhotoStore() = default;
    // Every stored photo.
    virtual vk::Error All(std::vector<PhotoEntry>& out) = 0;
    virtual vk::Error Put(double id, const std::shared_ptr<RGBAFrame>& photo) = 0;
};

class PhotoAlbum {
public:
    std::shared_ptr<PhotoStore> Store; // none: this session only
    std::function<void(const std::string&)> Log;

    // Makes sure the store has been read; called at the start of every use
    // of the camera. A task that comes while another task is reading the
    // store waits for that read (a cancelled task unwinds from the wait).
    void Open(Task* task);
    // True when a photo with that number is present already (nothing
    // changes); otherwise adds the photo, hands it to the store and gives
    // false. A store failure is only logged.
    bool Save(const std::shared_ptr<RGBAFrame>& photo, double number);
    std::shared_ptr<RGBAFrame> Get(double number) const;
    size_t Count() const { return photos_.Len(); }
    // Forgets every photo and that the store was read; the store stays.
    void Reset();

private:
    void log(const std::string& text) const;
    void hydrate();

    orderedMap<std::shared_ptr<RGBAFrame>> photos_;
    bool hydrated_ = false;
    bool hydrating_ = false;
};

} // namespace engine
