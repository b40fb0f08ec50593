// Replays a fuzz target over every file of its seed corpus, so each parser's
// corpus keeps running in the ordinary test build (with the sanitizers).
#include "replay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

static int replay_file(const FuzzTarget& target, const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy on the heap of exactly the file's size, so reads past the end are caught.
    uint8_t* data = new uint8_t[bytes.size() ? bytes.size() : 1];
    std::copy(bytes.begin(), bytes.end(), data);
    int rc = target.run(bytes.empty() ? nullptr : data, bytes.size());
    delete[] data;
    return rc;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay TARGET [FILE|DIR]...\n");
        return 2;
    }
    const FuzzTarget* target = nullptr;
    for (const FuzzTarget* t = kFuzzTargets; t->name; ++t)
        if (std::strcmp(t->name, argv[1]) == 0) target = t;
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no target named %s\n", argv[1]);
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) files.push_back(e.path());
        } else if (fs::exists(p)) {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    // The empty input always runs: every target must accept it.
    target->run(nullptr, 0);
    for (const auto& f : files) replay_file(*target, f);
    std::printf("%s: replayed %zu inputs\n", target->name, files.size() + 1);
    return 0;
}
