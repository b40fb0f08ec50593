#pragma once

#include "core/error_macros.h"
#include "core/math/math_defs.h"
#include "core/math/basis.h"
#include "core/math/quat.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace math_test {

inline constexpr float PI = float(Math_PI);

inline Basis diagonal(float x, float y, float z) {
    return Basis(x, 0, 0, 0, y, 0, 0, 0, z);
}

// Records every engine report made while it lives.
class ReportCapture {
public:
    struct Report {
        std::string function, error, message;
        ErrorHandlerType type;
    };

    ReportCapture() {
        handler.callback = &ReportCapture::on_report;
        handler.user_data = this;
        add_error_handler(&handler);
    }
    ~ReportCapture() { remove_error_handler(&handler); }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    std::vector<Report> reports;

private:
    ErrorHandlerList handler;

    static void on_report(void* p_self, const char* p_function, const char*, int, const char* p_error,
                          const char* p_message, ErrorHandlerType p_type) {
        static_cast<ReportCapture*>(p_self)->reports.push_back({p_function, p_error, p_message, p_type});
    }
};

inline void expect_near(const Vector2& a, const Vector2& b, float tol = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

inline void expect_near(const Vector3& a, const Vector3& b, float tol = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline void expect_near(const Quat& a, const Quat& b, float tol = 1e-6f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

inline void expect_near(const Basis& a, const Basis& b, float tol = 1e-6f) {
    for (int i = 0; i < 3; i++) expect_near(a[i], b[i], tol);
}

} // namespace math_test
