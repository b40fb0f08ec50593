#pragma once
// The script datum: a 64-bit float or a piece of text. Every variable,
// argument and result of the game's scripts is a Value; booleans are the
// numbers 1 and 0.
#include <string>
#include <string_view>

namespace script {

struct Value {
    double Number = 0;
    std::string Text;
    bool IsString = false;

    // The value read as a number: text gives its leading sign and decimal
    // digits after trimming white space (3.9 is 3, 12abc is 12, abc is 0).
    double Num() const { return IsString ? TextNum() : Number; }
    // The value written as text: numbers in their shortest round-trip form,
    // plain between 1e-6 and 1e21, exponent form outside.
    std::string String() const;
    // Text: not empty. Number: not 0 (NaN counts as true).
    bool Truthy() const { return IsString ? !Text.empty() : Number != 0; }

private:
    double TextNum() const;
};

// The number value x.
inline Value Num(double x) {
    Value v;
    v.Number = x;
    return v;
}

// The text value s.
inline Value Str(std::string s) {
    Value v;
    v.Text = std::move(s);
    v.IsString = true;
    return v;
}

// Equality as the script's `=` sees it: two numbers compare as floats;
// otherwise both are written as text, lower-cased and compared byte for
// byte (so the number 5 equals the text "5" but not "05").
bool Equal(const Value& a, const Value& b);

} // namespace script
