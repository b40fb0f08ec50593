#pragma once
// Message formatting for the game runtime, with the verbs its messages use:
//   %d  whole number          %s  text             %g  number, shortest form
//   %v  default form          %q  quoted text      %w  wrapped error's text
//   %x  hex (numbers, bytes)  %c  character        %%  a percent sign
// Flags '-' and '0', a width and a precision (".N" for %g/%f/%s) are honoured.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace vk {

class Error;

class FormatArg {
public:
    enum class Kind { None, Int, Uint, Float, Text, Bool, Err };

    FormatArg() = default;
    template <class T>
        requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, bool> &&
                 !std::is_same_v<T, char>)
    FormatArg(T v) : kind_(Kind::Int), i_(v) {}
    template <class T>
        requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
    FormatArg(T v) : kind_(Kind::Uint), u_(v) {}
    FormatArg(char c) : kind_(Kind::Int), i_(static_cast<unsigned char>(c)) {}
    FormatArg(bool b) : kind_(Kind::Bool), i_(b) {}
    FormatArg(double v) : kind_(Kind::Float), f_(v) {}
    FormatArg(float v) : kind_(Kind::Float), f_(v) {}
    FormatArg(std::string_view s) : kind_(Kind::Text), s_(s) {}
    FormatArg(const std::string& s) : kind_(Kind::Text), s_(s) {}
    FormatArg(const char* s) : kind_(Kind::Text), s_(s ? s : "") {}
    FormatArg(const Error& e) : kind_(Kind::Err), e_(&e) {}

    Kind kind() const { return kind_; }
    int64_t int_value() const { return i_; }
    uint64_t uint_value() const { return u_; }
    double float_value() const { return f_; }
    std::string_view text() const { return s_; }
    const Error* error() const { return e_; }

private:
    Kind kind_ = Kind::None;
    int64_t i_ = 0;
    uint64_t u_ = 0;
    double f_ = 0;
    std::string_view s_;
    const Error* e_ = nullptr;
};

// Formats `args[0..count)` by `fmt`. The first %w argument is stored in
// *wrapped when `wrapped` is given.
std::string format_list(std::string_view fmt, const FormatArg* args, size_t count, Error* wrapped);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg()};
    return format_list(fmt, list, sizeof...(Args), nullptr);
}

// A number in its shortest form: the fewest digits that read back to the
// same double; exponent form ("1e+06", "1.5e-05") when the decimal
// exponent is below -4 or at least 6, otherwise plain ("123456", "0.001").
// Infinities are "+Inf" and "-Inf", not-a-number "NaN".
std::string format_number(double v);

// Text in double quotes with Go-style escapes: \" \\ \a \b \f \n \r \t \v,
// \xNN for bytes that are not valid UTF-8 and for control characters below
// 0x80, \uNNNN or \UNNNNNNNN for other characters that are not printable.
std::string quote(std::string_view text);

} // namespace vk
