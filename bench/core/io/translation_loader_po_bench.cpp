// Reading a 10,000-entry gettext catalogue: the PO text beside GNU
// gettext's own reader, and its compiled MO form beside reading the file and
// putting the same strings into a HashMap.

#include <benchmark/benchmark.h>

#include <gettext-po.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/core/io/bench_files.h"
#include "core/hash_map.h"
#include "core/io/translation_loader_po.h"
#include "core/os/file_access.h"
#include "core/pool_vector.h"
#include "core/string_name.h"
#include "core/translation.h"

namespace {

constexpr int CATALOGUE_ENTRIES = 10000;

// The catalogue's PO path; its MO form sits beside it with ".mo".
const std::string& catalogue_path() {
    static const std::string path = [] {
        if (!MemoryPool::allocs) MemoryPool::setup(65536);
        StringName::setup();
        const std::string po = bench_files_dir() + "/catalogue.po";
        std::string text = "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n"
                           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        for (int i = 0; i < CATALOGUE_ENTRIES; i++) {
            const std::string n = std::to_string(i);
            text += "#: src/scene_" + n + ".cpp:" + n + "\n";
            if (i % 10 == 0) text += "msgctxt \"menu\"\n";
            text += "msgid \"Open the door number " + n + "\"\n";
            if (i % 4 == 0) {
                text += "msgstr \"\"\n\"Öffne die Tür \\\"" + n + "\\\" \"\n\"und gehe hinein\"\n\n";
            } else {
                text += "msgstr \"Öffne die Tür Nummer " + n + "\"\n\n";
            }
        }
        FILE* f = fopen(po.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        const std::string cmd = "msgfmt -o '" + po.substr(0, po.size() - 3) + ".mo' '" + po + "'";
        if (std::system(cmd.c_str()) != 0) return std::string();
        return po;
    }();
    return path;
}

std::string mo_path() {
    const std::string& po = catalogue_path();
    return po.substr(0, po.size() - 3) + ".mo";
}

void BM_TranslationLoaderPO_po(benchmark::State& state) {
    const String path = String::utf8(catalogue_path().c_str());
    for (auto _ : state) {
        Ref<Translation> t = TranslationLoaderPO::load_translation(FileAccess::open(path, FileAccess::READ), false);
        benchmark::DoNotOptimize(t.ptr());
    }
}

void ignore_po_error(int, po_message_t, const char*, size_t, size_t, int, const char*) {}
void ignore_po_error2(int, po_message_t, const char*, size_t, size_t, int, const char*, po_message_t, const char*,
                      size_t, size_t, int, const char*) {}

void BM_TranslationLoaderPO_po_libgettextpo(benchmark::State& state) {
    const std::string& path = catalogue_path();
    const po_xerror_handler handler = {ignore_po_error, ignore_po_error2};
    for (auto _ : state) {
        po_file_t file = po_file_read(path.c_str(), &handler);
        po_message_iterator_t it = po_message_iterator(file, nullptr);
        int64_t count = 0;
        while (po_message_t message = po_next_message(it)) {
            benchmark::DoNotOptimize(po_message_msgid(message));
            benchmark::DoNotOptimize(po_message_msgstr(message));
            count++;
        }
        po_message_iterator_free(it);
        po_file_free(file);
        benchmark::DoNotOptimize(count);
    }
}

void BM_TranslationLoaderPO_mo(benchmark::State& state) {
    const String path = String::utf8(mo_path().c_str());
    for (auto _ : state) {
        Ref<Translation> t = TranslationLoaderPO::load_translation(FileAccess::open(path, FileAccess::READ), false);
        benchmark::DoNotOptimize(t.ptr());
    }
}

uint32_t mo_bench_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void BM_TranslationLoaderPO_mo_file_into_hashmap(benchmark::State& state) {
    const String path = String::utf8(mo_path().c_str());
    for (auto _ : state) {
        FileAccess* f = FileAccess::open(path, FileAccess::READ);
        Vector<uint8_t> bytes;
        bytes.resize(int(f->get_len()));
        f->get_buffer(bytes.ptrw(), bytes.size());
        memdelete(f);
        const uint8_t* d = bytes.ptr();
        const uint32_t count = mo_bench_u32(d + 8);
        const uint32_t ids = mo_bench_u32(d + 12);
        const uint32_t strs = mo_bench_u32(d + 16);
        HashMap<String, String> map;
        for (uint32_t i = 0; i < count; i++) {
            String id, str;
            id.parse_utf8(reinterpret_cast<const char*>(d + mo_bench_u32(d + ids + 8 * i + 4)),
                          int(mo_bench_u32(d + ids + 8 * i)));
            str.parse_utf8(reinterpret_cast<const char*>(d + mo_bench_u32(d + strs + 8 * i + 4)),
                           int(mo_bench_u32(d + strs + 8 * i)));
            map.set(id, str);
        }
        benchmark::DoNotOptimize(map.size());
    }
}

} // namespace

BENCHMARK(BM_TranslationLoaderPO_po)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslationLoaderPO_po_libgettextpo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslationLoaderPO_mo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslationLoaderPO_mo_file_into_hashmap)->Unit(benchmark::kMillisecond);
