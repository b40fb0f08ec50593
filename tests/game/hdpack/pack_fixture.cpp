#include "tests/game/hdpack/pack_fixture.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "game/hdpack/key.h"
#include "tests/support/temp_dir.h"
#include "tests/support/source_paths.h"

namespace hdtest {

bool have_pillow() {
    static const bool ok = orvik::test::run_command("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0;
    return ok;
}

bool make_pack(const std::filesystem::path& root, const PackPlan& pack_layout) {
    nlohmann::json images = nlohmann::json::array();
    for (const ImagePlan& s : pack_layout.images) {
        images.push_back({{"key", s.key},
                          {"width", s.width},
                          {"height", s.height},
                          {"format", s.format},
                          {"mode", s.mode},
                          {"lossless", s.lossless},
                          {"bad_sha", s.bad_sha},
                          {"truncate", s.truncate},
                          {"sprite_alpha", s.sprite_alpha},
                          {"no_file", s.no_file},
                          {"svg", s.svg},
                          {"solid", s.solid},
                          {"interlaced", s.interlaced}});
        if (s.manifest_width) images.back()["manifest_width"] = s.manifest_width;
        if (s.manifest_height) images.back()["manifest_height"] = s.manifest_height;
    }
    const nlohmann::json doc = {{"root", root.string()},
                                {"version", pack_layout.version},
                                {"upper_keys", pack_layout.upper_keys},
                                {"images", images}};
    std::filesystem::create_directories(root);
    const auto layout_path = root.parent_path() / (root.filename().string() + ".pack_layout.json");
    std::ofstream(layout_path) << doc.dump();
    const std::string script = orvik::test::source_dir() + "/tests/game/hdpack/make_pack.py";
    return orvik::test::run_command("/usr/bin/python3 '" + script + "' '" + layout_path.string() + "'") == 0;
}

std::string key_of(int n) {
    return hdpack::Key(n, n, {});
}

std::vector<uint8_t> expected_rgba(const std::filesystem::path& root, const std::string& key) {
    const std::string bytes = orvik::test::read_file(root / "expected" / (key + ".rgba"));
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

hdpack::ReadFunc FileReader::func() {
    return [this](const std::string& path) -> vk::Result<std::vector<uint8_t>> {
        ++calls;
        std::ifstream in(path, std::ios::binary);
        if (!in) return {{}, vk::Errorf("open %s: no such file or directory", path)};
        return {std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                {}};
    };
}

} // namespace hdtest
