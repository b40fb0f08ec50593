#pragma once
// The format tests double as the generator of the fuzz targets' seed
// corpora: run with ORVIK_WRITE_SEEDS=1 and the fixtures passed here are
// written to fuzz/corpus/<target>/<name>:
//
//     ORVIK_WRITE_SEEDS=1 build/test/game/vk/test_game_vk --gtest_filter='Vk*'
//
// Without the variable nothing is written.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/source_paths.h"

namespace vk::test {

inline void WriteSeed(const std::string& target, const std::string& name, const std::string& bytes) {
    const char* flag = std::getenv("ORVIK_WRITE_SEEDS");
    if (flag == nullptr || std::string(flag) != "1") return;
    const std::filesystem::path dir = std::filesystem::path(orvik::test::source_dir()) / "fuzz" / "corpus" / target;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

} // namespace vk::test
