#pragma once
// Script instances for the engine's tests, written as readable source.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "game/script/interpreter.h"
#include "game/script/parser.h"
#include "tests/support/script_assembler.h"

namespace engine::test {

inline script::InstanceRef Inst(const std::string& name, std::string_view source,
                                script::InstanceRef parent = nullptr) {
    script::ParseResult parsed = script::Parse(orvik::test::ScriptTokens(source));
    EXPECT_FALSE(parsed.err) << name << ": " << parsed.err.message();
    return script::NewInstance(name, parsed.script, std::move(parent));
}

// Collects log lines.
struct LogLines {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> sink() {
        return [this](const std::string& t) { lines.push_back(t); };
    }
};

} // namespace engine::test
