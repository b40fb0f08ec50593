#pragma once

// Scalar conventions shared by every math value type: geometry is stored in
// 32-bit floats, and the two tolerances below decide approximate equality.

using real_t = float;

// Floor and relative factor of approximate equality, near-zero tests,
// move_toward arrival and the plane intersection tests.
inline constexpr real_t APPROX_TOLERANCE = 0.00001f;
// Unit-length test of vectors and quaternions, applied to the squared length.
inline constexpr real_t UNIT_TOLERANCE = 0.001f;

inline constexpr double Math_PI = 3.1415926535897932384626433833;
inline constexpr double Math_TAU = 6.2831853071795864769252867666;
inline constexpr double Math_SQRT12 = 0.7071067811865475244008443621048490;

// Field-of-view conversions of the projection matrices use these float
// factors, not the double constants above.
inline constexpr real_t RAD_TO_DEG_F = 57.29578f;
inline constexpr real_t DEG_TO_RAD_F = 0.017453292f;

// Layout enumerations shared by the GUI and the values that carry them;
// scripts see the numbers as global constants. Both are read as 32-bit
// integers, so any such number is a value of the type.
enum Margin : int {
    MARGIN_LEFT,
    MARGIN_TOP,
    MARGIN_RIGHT,
    MARGIN_BOTTOM
};

enum Orientation : int {
    HORIZONTAL,
    VERTICAL
};
