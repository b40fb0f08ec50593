#pragma once
// The smallest game a player boots: a boot file whose boot script sets a
// global, and a day that opens the set "harbour" (one scene of two views).
#include <map>
#include <string>

#include "tests/support/container_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/set_file.h"

namespace capi_test {

// The cold boot runs boot() and then advanceday(), which opens the set.
inline std::string SmallGameScripts(const std::string& boot = " global score\n score = 1\n") {
    return "code boot()\n" + boot + "endcode\ncode advanceday()\n opensetfile(\"Harbour.set\")\nendcode\n";
}

inline std::map<std::string, std::string> SmallGameFiles() {
    orvik::test::ContainerWriter boot;
    boot.add("head");
    boot.add(orvik::test::AssembleScript(SmallGameScripts()));
    return {
        {"/cd1/bootfile", boot.build()},
        {"/cd1/harbour.set",
         orvik::test::SetFile({"Harbour", {{"Dock", {{"North", 0, 5}, {"South", 3.14159, 6}}, ""}}})},
    };
}

// The boot arguments that index the small game's files.
inline const char* SmallGameBoot() {
    return R"({"testing":true,"index":{"1/bootfile":"/cd1/bootfile","1/harbour.set":"/cd1/harbour.set"}})";
}

} // namespace capi_test
