#pragma once
// Patch archives for the installer's tests: set files with known bytes,
// archives made by Info-ZIP `zip` or Python's zipfile, and the catalogue of
// their sizes and digests taken with `sha256sum`.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/patches/catalogue.h"
#include "tests/support/temp_dir.h"

namespace patches_test {

inline std::string sha256_of(const std::filesystem::path& file) {
    std::string out;
    FILE* p = ::popen(("sha256sum '" + file.string() + "'").c_str(), "r");
    if (p == nullptr) return out;
    char buf[128] = {};
    if (std::fgets(buf, sizeof buf, p) != nullptr) out.assign(buf, 64);
    ::pclose(p);
    return out;
}

inline std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Set files with distinct contents and the archive the tests install.
struct PatchSource {
    orvik::test::TempDir dir;
    std::map<std::string, std::string> files = {
        {"A14.SET", std::string(70000, 'a') + "A14"},
        {"BIND.SET", "bind set bytes"},
        {"CAFE.SET", std::string(3000, '\x7f') + "cafe"},
    };

    PatchSource() {
        for (const auto& [name, bytes] : files) dir.write("src/" + name, bytes);
    }

    // The catalogue of `files` with the digest of `archive`.
    patches::Manifest catalogue(const std::filesystem::path& archive) const {
        patches::Manifest m;
        m.Version = "1.0.3";
        m.URL = "https://127.0.0.1/none";
        m.SHA256 = sha256_of(archive);
        for (const auto& [name, bytes] : files)
            m.Files[name] = {static_cast<int64_t>(bytes.size()), sha256_of(dir / ("src/" + name))};
        return m;
    }

    // An archive of every file made by Info-ZIP; `extra` adds `zip` options.
    std::filesystem::path info_zip(const std::string& name, const std::string& extra = "") const {
        const auto out = dir / name;
        orvik::test::run_command("cd " + shell_quote((dir / "src").string()) + " && zip -q -X " + extra + " " +
                                 shell_quote(out.string()) + " *.SET >/dev/null");
        return out;
    }

    // An archive of (entry name, bytes) pairs in order, made by Python's zipfile.
    std::filesystem::path python_zip(const std::string& name,
                                     const std::vector<std::pair<std::string, std::string>>& entries) const {
        const auto out = dir / name;
        std::string script = "import sys, zipfile, warnings\nwarnings.simplefilter('ignore')\n"
                             "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                             "args = sys.argv[2:]\n"
                             "for i in range(0, len(args), 2):\n"
                             "    z.writestr(zipfile.ZipInfo(args[i]), open(args[i + 1], 'rb').read())\n"
                             "z.close()\n";
        dir.write("zip.py", script);
        std::string cmd = "python3 " + shell_quote((dir / "zip.py").string()) + " " + shell_quote(out.string());
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto data = dir.write("entries/" + std::to_string(i), entries[i].second);
            cmd += " " + shell_quote(entries[i].first) + " " + shell_quote(data.string());
        }
        orvik::test::run_command(cmd);
        return out;
    }
};

// The entries of a folder, names only, sorted.
inline std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// True when a ".patch-install-" work folder is left in `parent`.
inline bool work_folder_left(const std::filesystem::path& parent) {
    for (const std::string& name : folder_names(parent))
        if (name.rfind(".patch-install-", 0) == 0) return true;
    return false;
}

} // namespace patches_test
