#pragma once
// Where the source tree lies, for tests that read golden files or run the
// repository's fixture scripts. Only tests/support/source_paths.cpp knows the
// folder, so a clone elsewhere recompiles that one file and reuses the
// compiler cache for every other test object.
#include <string>

namespace orvik::test {

const std::string& source_dir();    // the repository's root
const std::string& test_data_dir(); // source_dir() + "/tests/data"

} // namespace orvik::test
