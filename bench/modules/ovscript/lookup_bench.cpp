// Name lookups of the type checks: a script whose 1,000 expressions name
// engine classes, a global script class and an autoload, checked whole; the
// figure is the time per lookup. The scripts those names lead to are loaded
// once (the resource cache keeps them), not once per use.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/modules/modules_bench_setup.h"
#include "core/io/resource_loader.h"
#include "core/project_settings.h"
#include "core/script_language.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/ovscript_parser.h"
#include "modules/ovscript/register_types.h"

namespace {

constexpr int LOOKUP_BENCH_NAMES = 1000;

// The temporary project: its folder goes when the program ends.
struct LookupBenchProject {
    std::string dir;
    ProjectSettings* settings = nullptr;
    LookupBenchProject() {
        for (FileAccess::AccessType t :
             {FileAccess::ACCESS_RESOURCES, FileAccess::ACCESS_USERDATA, FileAccess::ACCESS_FILESYSTEM})
            FileAccess::make_default<FileAccessUnix>(t);
        for (DirAccess::AccessType t :
             {DirAccess::ACCESS_RESOURCES, DirAccess::ACCESS_USERDATA, DirAccess::ACCESS_FILESYSTEM})
            DirAccess::make_default<DirAccessUnix>(t);
        modules_bench_ovscript_language();
        char tmpl[] = "/tmp/ovscript_lookupXXXXXX";
        dir = mkdtemp(tmpl);
        std::ofstream(dir + "/global.ov") << "var x: int = 1\nconst K = 2\n";
        std::ofstream(dir + "/auto.ov") << "var score: int = 0\n";
        if (!ProjectSettings::get_singleton()) settings = memnew(ProjectSettings);
        ProjectSettings::get_singleton()->set_resource_path(String::utf8(dir.c_str()));
        ProjectSettings::get_singleton()->set_setting("autoload/BenchAuto", "*auto.ov");
        ScriptServer::add_global_class("BenchGlobal", "Reference", "OVScript", String::utf8((dir + "/global.ov").c_str()));
    }
    ~LookupBenchProject() {
        ScriptServer::remove_global_class("BenchGlobal");
        if (settings) memdelete(settings);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
};

LookupBenchProject& lookup_bench_project() {
    static LookupBenchProject project;
    return project;
}

String lookup_bench_source() {
    static const char* const names[] = {"Reference", "Resource", "BenchGlobal", "BenchAuto", "Script"};
    std::string out = "func f():\n";
    for (int i = 0; i < LOOKUP_BENCH_NAMES; i++) out += "\tvar v" + std::to_string(i) + " = " + names[i % 5] + "\n";
    return String::utf8(out.c_str());
}

void BM_OVScriptIdentifierLookup(benchmark::State& state) {
    lookup_bench_project();
    const String source = lookup_bench_source();
    for (auto _ : state) {
        OVScriptParser parser;
        if (parser.parse(source, String::utf8(lookup_bench_project().dir.c_str())) != OK) {
            state.SkipWithError(parser.get_error().utf8().get_data());
            break;
        }
    }
    state.counters["per_lookup"] = benchmark::Counter(double(LOOKUP_BENCH_NAMES) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OVScriptIdentifierLookup)->Unit(benchmark::kMicrosecond);

} // namespace
