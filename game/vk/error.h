#pragma once
// The game runtime's error value. An empty Error means success. A failure
// carries its full message and, when it was made with %w, the failure it
// wraps, so callers can ask whether a known failure lies underneath.
// Errors are returned, never thrown across a package boundary.
#include <memory>
#include <string>
#include <string_view>

#include "game/vk/format.h"

namespace vk {

class Error {
public:
    Error() = default;
    // A failure with a fixed message.
    static Error New(std::string message);
    // A failure whose message already contains the cause's text, wrapping it.
    static Error Wrap(std::string message, Error cause);

    bool ok() const { return rep_ == nullptr; }
    explicit operator bool() const { return rep_ != nullptr; }

    // The full message ("" for success).
    const std::string& message() const;
    // The wrapped failure (empty when none).
    Error cause() const;
    // True when this failure, or any failure it wraps, is `target` itself
    // (the same value made once, as package-level sentinels are).
    bool is(const Error& target) const;

    friend bool operator==(const Error& a, const Error& b) { return a.rep_ == b.rep_; }

private:
    struct Rep {
        std::string message;
        std::shared_ptr<const Rep> cause;
    };
    explicit Error(std::shared_ptr<const Rep> rep) : rep_(std::move(rep)) {}
    std::shared_ptr<const Rep> rep_;
};

// Builds an error from a format (see format.h). A %w argument is an Error:
// its message is inserted and it becomes the wrapped cause.
template <class... Args>
Error Errorf(std::string_view fmt, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    Error cause;
    std::string text = format_list(fmt, list, sizeof...(Args), &cause);
    return cause ? Error::Wrap(std::move(text), cause) : Error::New(std::move(text));
}

// The text of an error argument for %v and %s: its message, or "<nil>".
std::string error_text(const Error& e);

} // namespace vk
