#pragma once
// A fresh folder under the system's temporary directory, removed with all
// its contents when the object goes out of scope.
#include <filesystem>
#include <string>
#include <string_view>

namespace orvik::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes `bytes` to `name` (folders created as needed) and returns its path.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Runs a shell command and returns its exit status (for tools such as
// xorriso or python3 that make real fixtures at test time).
int run_command(const std::string& command);

} // namespace orvik::test
