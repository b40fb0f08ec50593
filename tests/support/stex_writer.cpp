#include "tests/support/stex_writer.h"

#include <fstream>

#include "tests/support/source_paths.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

bool write_stex_files(const std::vector<std::pair<std::filesystem::path, std::string>>& p_files) {
    if (p_files.empty()) return true;
    const std::filesystem::path list = p_files.front().first.string() + ".jobs";
    {
        std::ofstream out(list);
        for (const auto& [path, args] : p_files) out << "'" << path.string() << "' " << args << "\n";
    }
    const std::string script = source_dir() + "/tests/support/stex_writer.py";
    const bool ok = run_command("/usr/bin/python3 '" + script + "' --batch '" + list.string() + "'") == 0;
    std::filesystem::remove(list);
    return ok;
}

} // namespace orvik::test
