#pragma once
// Byte views that keep their file's bytes alive.
//
// An asset file is read once into one buffer; everything parsed out of it
// (containers, palettes, sprite pixels, script code) is a view into that
// buffer that shares its ownership, so a view stays valid for as long as it
// is held, and no whole file is ever copied.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The order of the multi-byte numbers of a file. A missing order is
// little-endian everywhere in the game's formats.
enum class ByteOrder { Little, Big };

class Bytes {
public:
    Bytes() = default;

    // Takes ownership of a buffer (moved, never copied).
    static Bytes Own(std::vector<uint8_t> buffer) {
        auto owner = std::make_shared<const std::vector<uint8_t>>(std::move(buffer));
        return Bytes(owner, owner->data(), owner->size());
    }
    // A fresh owned copy of some bytes; for small pieces only.
    static Bytes Copy(std::span<const uint8_t> data) {
        return Own(std::vector<uint8_t>(data.begin(), data.end()));
    }
    static Bytes Copy(std::string_view data) {
        return Copy(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    }
    // A view that owns nothing: the caller keeps `data` alive and unchanged
    // for as long as this view, and anything cut from it, is used.
    static Bytes Borrow(std::span<const uint8_t> data) { return Bytes(nullptr, data.data(), data.size()); }

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t operator[](size_t i) const { return data_[i]; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }

    std::span<const uint8_t> span() const { return {data_, size_}; }
    std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }
    std::string str() const { return std::string(view()); }

    // The bytes [offset, offset + count), clamped to this view; shares the owner.
    Bytes sub(size_t offset, size_t count = SIZE_MAX) const {
        if (offset > size_) offset = size_;
        if (count > size_ - offset) count = size_ - offset;
        return Bytes(owner_, data_ + offset, count);
    }

    // Whether this view keeps its bytes alive by itself.
    bool owned() const { return owner_ != nullptr; }

private:
    Bytes(std::shared_ptr<const void> owner, const uint8_t* data, size_t size)
        : owner_(std::move(owner)), data_(data), size_(size) {}

    std::shared_ptr<const void> owner_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace vk
