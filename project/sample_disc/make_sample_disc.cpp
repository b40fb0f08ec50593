// Writes the sample game's files into a folder, from which the build makes
// the sample disc image: make_sample_disc <folder>.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "project/sample_disc/sample_game.h"

namespace {

bool Stamp(const std::filesystem::path& path, std::filesystem::file_time_type time) {
    std::error_code ec;
    std::filesystem::last_write_time(path, time, ec);
    if (ec) std::fprintf(stderr, "cannot set the time of %s: %s\n", path.c_str(), ec.message().c_str());
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "cannot make the folder %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    // Every file and the folder carry one fixed time, which the image records,
    // so the disc comes out the same byte for byte on every build.
    using namespace std::chrono;
    const std::filesystem::file_time_type fixed = file_clock::from_sys(sys_seconds{sys_days{year{2000} / January / 1}});
    for (const auto& [name, bytes] : sample_disc::SampleGameFiles()) {
        const std::filesystem::path path = folder / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        if (!Stamp(path, fixed)) return 1;
    }
    return Stamp(folder, fixed) ? 0 : 1;
}
