// The sample programs under tests/data/ovscript/programs: each NAME.ov with
// a NAME.out is loaded from its file, made into an object and its main()
// run; what it prints must be NAME.out exactly.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/io/resource_loader.h"
#include "core/print_string.h"
#include "modules/ovscript/ovscript_builtin_call.h"
#include "tests/modules/ovscript/ovscript_run_support.h"
#include "tests/support/source_paths.h"

namespace {

using namespace orvik::test::ovscript;

struct PrintCapture {
    std::string text;
    PrintHandlerList handler;
    static void on_print(void* p_self, const String& p_string, bool p_error) {
        if (!p_error) static_cast<PrintCapture*>(p_self)->text += to_std(p_string) + "\n";
    }
    PrintCapture() {
        handler.callback = &PrintCapture::on_print;
        handler.user_data = this;
        add_print_handler(&handler);
    }
    ~PrintCapture() { remove_print_handler(&handler); }
};

std::string read_file(const std::filesystem::path& p_path) {
    std::ifstream in(p_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ProgramsTest : public OVScriptRunTest {};

TEST_F(ProgramsTest, EveryProgramPrintsItsExpectedOutput) {
    if (!ovscript_get_builtin_call()) GTEST_SKIP() << "the built-in functions are not installed in this build";
    const std::filesystem::path dir = std::filesystem::path(orvik::test::test_data_dir()) / "ovscript" / "programs";
    int ran = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (f.path().extension() != ".ov") continue;
        std::filesystem::path expected_path = f.path();
        expected_path.replace_extension(".out");
        if (!std::filesystem::exists(expected_path)) continue;
        const std::string name = f.path().filename().string();

        Ref<OVScript> script = ResourceLoader::load(from_std(f.path().string()), "", true);
        ASSERT_TRUE(script.is_valid()) << name;
        ASSERT_TRUE(script->is_valid()) << name;
        PrintCapture capture;
        {
            orvik::test::ReportCatcher quiet; // run-time errors are part of some programs
            const Variant obj = new_instance(script);
            ASSERT_EQ(obj.get_type(), Variant::OBJECT) << name;
            call_ok(obj, "main");
        }
        EXPECT_EQ(capture.text, read_file(expected_path)) << name;
        ran++;
    }
    EXPECT_GT(ran, 0);
}

// Twins in Python and Lua of some programs print the same, so the values our
// interpreter prints are checked against two independent implementations.
TEST(ProgramTwinsTest, PythonAndLuaTwinsPrintTheExpectedOutput) {
    const std::filesystem::path dir = std::filesystem::path(orvik::test::test_data_dir()) / "ovscript" / "programs";
    int ran = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        const std::string ext = f.path().extension().string();
        if (ext != ".py" && ext != ".lua") continue;
        std::filesystem::path expected_path = f.path();
        expected_path.replace_extension(".out");
        const std::string cmd = (ext == ".py" ? "python3 '" : "lua5.4 '") + f.path().string() + "'";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << cmd;
        EXPECT_EQ(out, read_file(expected_path)) << cmd;
        ran++;
    }
    EXPECT_GE(ran, 2);
}

} // namespace
