#pragma once
// The case-insensitive, insertion-ordered table of named values that holds
// global and local variables. Names are lower-cased on every operation and
// kept lower-cased; iteration follows the order in which names were first
// set (a name set again after Delete goes to the end).
//
// Every change of the set of names gives the table a new shape stamp,
// unique across all tables, so a caller may remember where a name was
// (its index) together with the stamp and reuse it while the stamp holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/script/value.h"

namespace script {

class Values {
public:
    struct Entry {
        std::string key; // lower-cased
        Value value;
    };

    Values();
    Values(const Values& other);
    Values& operator=(const Values& other);
    Values(Values&& other) noexcept;
    Values& operator=(Values&& other) noexcept;

    bool Has(std::string_view name) const;
    // The value of the name, or the zero value when absent.
    Value Get(std::string_view name) const;
    void Set(std::string_view name, Value v);
    // Removes the name; the others keep their order. Absent: no change.
    void Delete(std::string_view name);
    int64_t Len() const { return static_cast<int64_t>(entries_.size()); }

    // Names with their values, in key order.
    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<std::string> Keys() const;

    // Operations on names that are already lower-cased (the interpreter
    // lower-cases names once, when a script is parsed).
    int32_t IndexOfLower(std::string_view key) const;
    const Value* FindLower(std::string_view key) const;
    void SetLower(std::string_view key, Value v);
    Value& At(int32_t index) { return entries_[static_cast<size_t>(index)].value; }
    const Value& At(int32_t index) const { return entries_[static_cast<size_t>(index)].value; }
    uint64_t Shape() const { return shape_; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void Reindex();

    std::vector<Entry> entries_;
    std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> index_;
    uint64_t shape_;
};

} // namespace script
