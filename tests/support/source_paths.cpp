#include "tests/support/source_paths.h"

namespace orvik::test {

const std::string& source_dir() {
    static const std::string dir = ORVIK_SOURCE_DIR;
    return dir;
}

const std::string& test_data_dir() {
    static const std::string dir = source_dir() + "/tests/data";
    return dir;
}

} // namespace orvik::test
