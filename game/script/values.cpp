#include "game/script/values.h"

#include <atomic>

#include "game/script/text.h"
#include "game/vk/text.h"

namespace script {
namespace {

// Shape stamps are unique across every table of the process, so a stamp
// remembered from one table never matches another (0 is never handed out).
std::atomic<uint64_t> next_shape{1};

uint64_t NewShape() {
    return next_shape.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

Values::Values() : shape_(NewShape()) {}

Values::Values(const Values& other) : entries_(other.entries_), index_(other.index_), shape_(NewShape()) {}

Values& Values::operator=(const Values& other) {
    if (this != &other) {
        entries_ = other.entries_;
        index_ = other.index_;
        shape_ = NewShape();
    }
    return *this;
}

Values::Values(Values&& other) noexcept
    : entries_(std::move(other.entries_)), index_(std::move(other.index_)), shape_(NewShape()) {
    other.entries_.clear();
    other.index_.clear();
    other.shape_ = NewShape();
}

Values& Values::operator=(Values&& other) noexcept {
    if (this != &other) {
        entries_ = std::move(other.entries_);
        index_ = std::move(other.index_);
        shape_ = NewShape();
        other.entries_.clear();
        other.index_.clear();
        other.shape_ = NewShape();
    }
    return *this;
}

bool Values::Has(std::string_view name) const {
    return IndexOfLower(vk::ToLower(name)) >= 0;
}

Value Values::Get(std::string_view name) const {
    const Value* v = FindLower(vk::ToLower(name));
    return v ? *v : Value{};
}

void Values::Set(std::string_view name, Value v) {
    SetLower(vk::ToLower(name), std::move(v));
}

void Values::Delete(std::string_view name) {
    int32_t at = IndexOfLower(vk::ToLower(name));
    if (at < 0) return;
    entries_.erase(entries_.begin() + at);
    Reindex();
    shape_ = NewShape();
}

std::vector<std::string> Values::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.key);
    return keys;
}

int32_t Values::IndexOfLower(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? -1 : it->second;
}

const Value* Values::FindLower(std::string_view key) const {
    int32_t at = IndexOfLower(key);
    return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].value;
}

void Values::SetLower(std::string_view key, Value v) {
    int32_t at = IndexOfLower(key);
    if (at >= 0) {
        entries_[static_cast<size_t>(at)].value = std::move(v);
        return;
    }
    entries_.push_back(Entry{std::string(key), std::move(v)});
    index_.emplace(std::string(key), static_cast<int32_t>(entries_.size() - 1));
    shape_ = NewShape();
}

void Values::Reindex() {
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, static_cast<int32_t>(i));
}

} // namespace script
