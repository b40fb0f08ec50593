#include "core/error_macros.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/print_string.h"
#include "tests/core/report_catcher.h"

using orvik::test::ReportCatcher;

namespace {

TEST(ErrorReport, WithoutOsGoesToStandardErrorInTwoLines) {
    testing::internal::CaptureStderr();
    _err_print_error("f", "a/b", 12, "Condition \"x\" is true.");
    _err_print_error("g", "c/d", 3, "Condition \"y\" is true.", "Out of memory");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Condition \"x\" is true.\n   at: f (a/b:12)\n"
              "ERROR: Out of memory\n   at: g (c/d:3)\n");
}

struct HandlerLog {
    std::vector<std::string> calls;
};

void log_handler(void* p_user, const char* p_function, const char*, int, const char*, const char*,
                 ErrorHandlerType) {
    auto* pair = static_cast<std::pair<HandlerLog*, std::string>*>(p_user);
    pair->first->calls.push_back(pair->second + ":" + p_function);
}

TEST(ErrorReport, HandlersHearReportsNewestFirst) {
    HandlerLog log;
    std::pair<HandlerLog*, std::string> ua{&log, "A"}, ub{&log, "B"};
    ErrorHandlerList a, b, never;
    a.callback = b.callback = never.callback = log_handler;
    a.user_data = &ua;
    b.user_data = &ub;
    add_error_handler(&a);
    add_error_handler(&b);
    testing::internal::CaptureStderr();
    _err_print_error("fn", "file", 1, "text");
    remove_error_handler(&never); // unregistered: nothing happens, nothing printed
    remove_error_handler(&b);
    _err_print_error("fn2", "file", 1, "text");
    remove_error_handler(&a);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"B:fn", "A:fn", "A:fn2"}));
    EXPECT_EQ(err.find("remove"), std::string::npos);
}

TEST(ErrorReport, RemovingAnUnregisteredPrintHandlerReports) {
    ReportCatcher catcher;
    PrintHandlerList stranger;
    remove_print_handler(&stranger);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last().error, "Condition \"l == nullptr\" is true.");
    EXPECT_EQ(catcher.last().function, "remove_print_handler");
}

TEST(ErrorReport, IndexReportText) {
    ReportCatcher catcher;
    _err_print_index_error("f", "x.cpp", 1, -1, 0, "p_index", "size()");
    _err_print_index_error("f", "x.cpp", 1, 5, 3, "p_index", "size()", "why", true);
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.reports()[0].error, "Index p_index = -1 is out of bounds (size() = 0).");
    EXPECT_EQ(catcher.reports()[1].error, "FATAL: Index p_index = 5 is out of bounds (size() = 3).");
    EXPECT_EQ(catcher.reports()[1].message, "why");
    EXPECT_EQ(catcher.reports()[1].type, ERR_HANDLER_ERROR);
}

// Check sites whose source text becomes the report.
Error check_size(int p_size) {
    ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
    return OK;
}
int check_param(const int* p_obj) {
    ERR_FAIL_NULL_V_MSG(p_obj, -1, "no object");
    return *p_obj;
}
Error always_fails() { ERR_FAIL_V(ERR_OUT_OF_MEMORY); }
int check_index(int p_index) {
    ERR_FAIL_INDEX_V(p_index, 3, -1);
    return p_index;
}
void plain_fail() { ERR_FAIL_MSG("gave up"); }

TEST(ErrorMacros, ReportTextsAndResults) {
    ReportCatcher catcher;
    EXPECT_EQ(check_size(-1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(catcher.last().error, "Condition \"p_size < 0\" is true. Returned: ERR_INVALID_PARAMETER");
    EXPECT_EQ(catcher.last().function, "check_size");
    EXPECT_EQ(catcher.last().file, "tests/core/error_macros_test.cpp");
    EXPECT_EQ(catcher.last().message, "");
    EXPECT_EQ(check_size(1), OK);

    EXPECT_EQ(check_param(nullptr), -1);
    EXPECT_EQ(catcher.last().error, "Parameter \"p_obj\" is null.");
    EXPECT_EQ(catcher.last().message, "no object");

    EXPECT_EQ(always_fails(), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(catcher.last().error, "Method failed. Returning: ERR_OUT_OF_MEMORY");

    EXPECT_EQ(check_index(3), -1);
    EXPECT_EQ(catcher.last().error, "Index p_index = 3 is out of bounds (3 = 3).");
    EXPECT_EQ(check_index(2), 2);

    plain_fail();
    EXPECT_EQ(catcher.last().error, "Method failed.");
    EXPECT_EQ(catcher.last().message, "gave up");
    EXPECT_EQ(catcher.count(), 5u);
}

TEST(ErrorMacros, LoopFormsContinueAndBreak) {
    ReportCatcher catcher;
    std::vector<int> seen;
    for (int i = 0; i < 5; i++) {
        ERR_CONTINUE(i == 1);
        ERR_BREAK(i == 3);
        seen.push_back(i);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.reports()[0].error, "Condition \"i == 1\" is true. Continuing.");
    EXPECT_EQ(catcher.reports()[1].error, "Condition \"i == 3\" is true. Breaking.");
}

void warn_once_site() { WARN_PRINT_ONCE("careful"); }
void deprecated_site() { WARN_DEPRECATED_MSG("use the other one"); }

TEST(ErrorMacros, WarningsAndOnceOnlyReports) {
    ReportCatcher catcher;
    WARN_PRINT("heads up");
    EXPECT_EQ(catcher.last().error, "heads up");
    EXPECT_EQ(catcher.last().type, ERR_HANDLER_WARNING);
    ERR_PRINT("plain");
    EXPECT_EQ(catcher.last().type, ERR_HANDLER_ERROR);

    catcher.clear();
    for (int i = 0; i < 3; i++) {
        warn_once_site();
        deprecated_site();
    }
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.reports()[0].error, "careful");
    EXPECT_EQ(catcher.reports()[1].error, "This method has been deprecated and will be removed in the future.");
    EXPECT_EQ(catcher.reports()[1].message, "use the other one");
    EXPECT_EQ(catcher.reports()[1].type, ERR_HANDLER_WARNING);
}

void crash_site(int p_ptr) { CRASH_COND_MSG(p_ptr == 0, "Out of memory"); }

TEST(ErrorMacrosDeathTest, FatalConditionStopsTheProcess) {
    EXPECT_DEATH(crash_site(0), "Out of memory");
    EXPECT_DEATH(CRASH_BAD_INDEX(4, 2), "FATAL: Index 4 = 4 is out of bounds");
}

} // namespace
