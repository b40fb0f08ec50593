// Writes the sample game's files into a folder, from which the build makes
// the sample disc image: make_sample_disc <folder>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "project/sample_disc/sample_game.h"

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
    for (const auto& [name, bytes] : sample_disc::SampleGameFiles()) {
        const std::filesystem::path path = folder / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
