#pragma once
// The runtime's name-keyed table that remembers the order in which names were
// first stored. Every walk over actors, props, scripts, tasks, walks and
// sounds goes through one of these, so that draw order, save order and which
// of two matching scripts is found first are the same from run to run.
//
// Keys are exact byte strings; callers lower-case game names themselves. A
// default-made table is empty and needs no further construction.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

template <class V> class orderedMap {
public:
    // Stores `value` under `key`. A new key goes to the end of the order; an
    // existing key keeps its place and gets the new value.
    void Set(const std::string& key, V value) {
        auto [it, inserted] = data_.try_emplace(key, std::move(value));
        if (inserted) {
            keys_.push_back(key);
        } else {
            it->second = std::move(value);
        }
    }

    // The value under `key`, or the value type's zero value.
    V Get(const std::string& key) const {
        auto it = data_.find(key);
        return it == data_.end() ? V{} : it->second;
    }

    // A pointer to the stored value, or null; for callers that change an
    // entry in place.
    V* Find(const std::string& key) {
        auto it = data_.find(key);
        return it == data_.end() ? nullptr : &it->second;
    }
    const V* Find(const std::string& key) const {
        auto it = data_.find(key);
        return it == data_.end() ? nullptr : &it->second;
    }

    bool Has(const std::string& key) const { return data_.count(key) != 0; }

    // Removes `key`; the keys behind it move one place forward, so the rest
    // keep their relative order. An absent key changes nothing.
    void Delete(const std::string& key) {
        if (data_.erase(key) == 0) return;
        for (size_t i = 0; i < keys_.size(); ++i) {
            if (keys_[i] == key) {
                keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    size_t Len() const { return keys_.size(); }

    // The keys in insertion order; read by position where a built-in asks
    // for the n-th entry.
    const std::vector<std::string>& Keys() const { return keys_; }

    // Walks the entries in insertion order, calling fn(key, value). The walk
    // covers the keys present when it begins and looks each value up when its
    // key is reached; an fn that returns bool stops the walk with false.
    // Callers never change the table during a walk: they collect what to
    // delete and delete after.
    template <class Fn> void All(Fn&& fn) const {
        const size_t n = keys_.size();
        for (size_t i = 0; i < n && i < keys_.size(); ++i) {
            const std::string& key = keys_[i];
            auto it = data_.find(key);
            if (it == data_.end()) continue;
            if constexpr (std::is_void_v<std::invoke_result_t<Fn&, std::string_view, const V&>>) {
                fn(std::string_view(key), it->second);
            } else if (!fn(std::string_view(key), it->second)) {
                return;
            }
        }
    }

    // Checks the table's invariant: every key listed once and present, and
    // nothing stored that is not listed. For tests.
    bool Valid() const {
        if (keys_.size() != data_.size()) return false;
        for (const auto& k : keys_) {
            if (data_.count(k) == 0) return false;
        }
        std::unordered_map<std::string_view, int> seen;
        for (const auto& k : keys_) {
            if (++seen[k] > 1) return false;
        }
        return true;
    }

private:
    std::unordered_map<std::string, V> data_;
    std::vector<std::string> keys_;
};

} // namespace engine
