// Reading one setting by its interned key beside a std::unordered_map
// lookup of the same text key, and loading 10,000 settings from the text and
// binary files beside parsing (VariantParser) or decoding (decode_variant)
// the same values alone.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "core/core_string_names.h"
#include "core/io/marshalls.h"
#include "core/os/file_access.h"
#include "core/pool_vector.h"
#include "core/project_settings.h"
#include "core/variant_parser.h"
#include "drivers/unix/file_access_unix.h"

namespace {

constexpr int SETTINGS_COUNT = 10000;

void ensure_settings_bench_setup() {
    static bool done = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup(); // reports, harmlessly, when another benchmark of this program did it
        // As in the engine, where reads compare reserved names by identity.
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
        return true;
    }();
    (void)done;
}

// A mix of the value kinds projects hold: numbers, flags, texts, vectors and lists.
Variant settings_bench_value(int p_index) {
    switch (p_index % 5) {
    case 0:
        return p_index * 7;
    case 1:
        return p_index * 0.25;
    case 2:
        return String("res://assets/item_") + itos(p_index) + ".png";
    case 3:
        return Vector2(float(p_index), 2.5f);
    default: {
        Array a;
        a.push_back(p_index);
        a.push_back(true);
        a.push_back("tag");
        return a;
    }
    }
}

String settings_bench_key(int p_index) {
    return "section_" + itos(p_index % 40) + "/group/setting_" + itos(p_index);
}

// The store's own files, written once per program by the store itself.
struct SettingsBenchFiles {
    String text_path;
    String binary_path;
};

const SettingsBenchFiles& settings_bench_files() {
    static SettingsBenchFiles files = [] {
        ensure_settings_bench_setup();
        char tmpl[] = "/tmp/orvik-settings-bench-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        SettingsBenchFiles made;
        made.text_path = String::utf8((dir + "/project.orvik").c_str());
        made.binary_path = String::utf8((dir + "/project.binary").c_str());
        ProjectSettings* ps = memnew(ProjectSettings);
        for (int i = 0; i < SETTINGS_COUNT; i++) ps->set(StringName(settings_bench_key(i)), settings_bench_value(i));
        ps->save_custom(made.text_path);
        ps->save_custom(made.binary_path);
        memdelete(ps);
        static std::string cleanup_dir = dir;
        atexit([] {
            unlink((cleanup_dir + "/project.orvik").c_str());
            unlink((cleanup_dir + "/project.binary").c_str());
            rmdir(cleanup_dir.c_str());
        });
        return made;
    }();
    return files;
}

// The engine's defaults and 1,000 settings more; freed by the caller, since
// only one store may exist at a time.
ProjectSettings* settings_bench_store() {
    ensure_settings_bench_setup();
    ProjectSettings* ps = memnew(ProjectSettings);
    for (int i = 0; i < 1000; i++) ps->set(StringName(settings_bench_key(i)), settings_bench_value(i));
    return ps;
}

void BM_ProjectSettings_get_interned(benchmark::State& state) {
    ProjectSettings* ps = settings_bench_store();
    const StringName key("display/window/size/width");
    for (auto _ : state) {
        Variant v = ps->get(key);
        benchmark::DoNotOptimize(v);
    }
    memdelete(ps);
}

void BM_UnorderedMap_find_string(benchmark::State& state) {
    ensure_settings_bench_setup();
    std::unordered_map<std::string, Variant> map;
    for (int i = 0; i < 1000; i++) {
        map[settings_bench_key(i).utf8().get_data()] = settings_bench_value(i);
    }
    map["display/window/size/width"] = 1024;
    const std::string key = "display/window/size/width";
    for (auto _ : state) {
        Variant v = map.find(key)->second;
        benchmark::DoNotOptimize(v);
    }
}

void BM_ProjectSettings_load_text_10k(benchmark::State& state) {
    const SettingsBenchFiles& files = settings_bench_files();
    for (auto _ : state) {
        state.PauseTiming();
        ProjectSettings* ps = memnew(ProjectSettings);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ps->_load_settings_text(files.text_path));
        state.PauseTiming();
        memdelete(ps);
        state.ResumeTiming();
    }
}

// The peer: the same file through the same reader, values parsed and dropped.
void BM_VariantParser_parse_text_10k(benchmark::State& state) {
    const SettingsBenchFiles& files = settings_bench_files();
    for (auto _ : state) {
        FileAccess* f = FileAccess::open(files.text_path, FileAccess::READ);
        VariantParser::StreamFile stream(f);
        int lines = 0;
        while (true) {
            String assign;
            Variant value;
            VariantParser::Tag tag;
            String error;
            if (VariantParser::parse_tag_assign_eof(&stream, lines, error, tag, assign, value, nullptr, true) != OK) {
                break;
            }
            benchmark::DoNotOptimize(value);
        }
        memdelete(f);
    }
}

void BM_ProjectSettings_load_binary_10k(benchmark::State& state) {
    const SettingsBenchFiles& files = settings_bench_files();
    for (auto _ : state) {
        state.PauseTiming();
        ProjectSettings* ps = memnew(ProjectSettings);
        state.ResumeTiming();
        benchmark::DoNotOptimize(ps->_load_settings_binary(files.binary_path));
        state.PauseTiming();
        memdelete(ps);
        state.ResumeTiming();
    }
}

// The peer: the same file read and its values decoded, nothing stored.
void BM_DecodeVariant_values_10k(benchmark::State& state) {
    const SettingsBenchFiles& files = settings_bench_files();
    for (auto _ : state) {
        FileAccess* f = FileAccess::open(files.binary_path, FileAccess::READ);
        std::vector<uint8_t> bytes(size_t(f->get_len()));
        f->get_buffer(bytes.data(), bytes.size());
        memdelete(f);
        size_t pos = 8;
        while (pos + 8 <= bytes.size()) {
            pos += 4 + decode_uint32(bytes.data() + pos); // the key, skipped
            const uint32_t len = decode_uint32(bytes.data() + pos);
            pos += 4;
            Variant value;
            decode_variant(value, bytes.data() + pos, int(len), nullptr, true);
            benchmark::DoNotOptimize(value);
            pos += len;
        }
    }
}

} // namespace

BENCHMARK(BM_ProjectSettings_get_interned);
BENCHMARK(BM_UnorderedMap_find_string);
BENCHMARK(BM_ProjectSettings_load_text_10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariantParser_parse_text_10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSettings_load_binary_10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeVariant_values_10k)->Unit(benchmark::kMillisecond);
