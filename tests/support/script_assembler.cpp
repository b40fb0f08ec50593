#include "tests/support/script_assembler.h"

#include <cctype>
#include <stdexcept>
#include <unordered_map>

#include "game/vk/opcodes.h"

namespace orvik::test {
namespace {

const std::unordered_map<std::string_view, uint16_t>& WordOpcodes() {
    static const auto table = [] {
        std::unordered_map<std::string_view, uint16_t> t;
        for (const auto& [op, word] : vk::Opcodes()) t.emplace(word, op);
        return t;
    }();
    return table;
}

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdent(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

ScriptInstruction Word(std::string_view w) {
    auto it = WordOpcodes().find(w);
    if (it == WordOpcodes().end()) throw std::invalid_argument("not a script word: " + std::string(w));
    return ScriptInstruction{it->second, 0, {}};
}

struct Layout {
    std::vector<ScriptInstruction> code;
    std::string data;
};

Layout Lay(std::string_view source) {
    Layout l;
    l.code = LexScript(source);
    std::string pool;
    const size_t pool_start = (l.code.size() + 1) * 8;
    std::string instr;
    for (size_t i = 0; i < l.code.size(); ++i) {
        ScriptInstruction& in = l.code[i];
        if (in.opcode == vk::kOpString || in.opcode == vk::kOpName) {
            in.operand = static_cast<uint32_t>(pool_start + pool.size() - i * 8);
            pool += static_cast<char>(in.text.size());
            pool += in.text;
        }
        const uint8_t bytes[8] = {static_cast<uint8_t>(in.opcode),
                                  static_cast<uint8_t>(in.opcode >> 8),
                                  static_cast<uint8_t>(in.operand),
                                  static_cast<uint8_t>(in.operand >> 8),
                                  static_cast<uint8_t>(in.operand >> 16),
                                  static_cast<uint8_t>(in.operand >> 24),
                                  0,
                                  0};
        instr.append(reinterpret_cast<const char*>(bytes), 8);
    }
    instr.append(8, '\0');
    l.data = instr + pool;
    return l;
}

// Stored texts decode one code point per byte.
std::string Widen(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

} // namespace

std::vector<ScriptInstruction> LexScript(std::string_view s) {
    std::vector<ScriptInstruction> out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n' || c == ';') {
            out.push_back({vk::kOpSeparator, 0, {}});
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '"') {
            std::string text;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size()) ++i;
                text += s[i];
            }
            if (i >= s.size()) throw std::invalid_argument("unterminated string");
            ++i;
            if (text.size() > 255) throw std::invalid_argument("string longer than 255 bytes");
            out.push_back({vk::kOpString, 0, text});
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            uint64_t v = 0;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                v = v * 10 + static_cast<uint64_t>(s[i++] - '0');
            if (v > 0xFFFFFFFFu) throw std::invalid_argument("number literal above 32 bits");
            out.push_back({vk::kOpNumber, static_cast<uint32_t>(v), {}});
        } else if (c == '#') {
            uint32_t v = 0;
            for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
                v = v * 10 + static_cast<uint32_t>(s[i] - '0');
            out.push_back({static_cast<uint16_t>(v), 0, {}});
        } else if (c == '$' || IsIdentStart(c)) {
            const bool forced = c == '$';
            const size_t start = forced ? ++i : i;
            while (i < s.size() && IsIdent(s[i])) ++i;
            std::string_view id = s.substr(start, i - start);
            if (!forced && WordOpcodes().count(id))
                out.push_back(Word(id));
            else
                out.push_back({vk::kOpName, 0, std::string(id)});
        } else {
            static const std::string_view two[] = {"!=", ">=", "<="};
            std::string_view op = s.substr(i, 1);
            for (std::string_view t : two)
                if (s.substr(i, 2) == t) op = t;
            out.push_back(Word(op));
            i += op.size();
        }
    }
    return out;
}

std::string AssembleScript(std::string_view source) {
    return Lay(source).data;
}

std::vector<vk::Token> ScriptTokens(std::string_view source) {
    Layout l = Lay(source);
    std::vector<vk::Token> tokens;
    for (const ScriptInstruction& in : l.code) {
        vk::Token t;
        t.Number = in.operand;
        switch (in.opcode) {
        case vk::kOpString:
            t.Kind = vk::TokenKind::String;
            t.Text = Widen(in.text);
            break;
        case vk::kOpName:
            t.Kind = vk::TokenKind::Name;
            t.Text = Widen(in.text);
            break;
        case vk::kOpNumber:
            t.Kind = vk::TokenKind::Number;
            break;
        case vk::kOpSeparator:
            t.Kind = vk::TokenKind::Separator;
            break;
        default:
            t.Kind = vk::TokenKind::Word;
            t.Opcode = in.opcode;
            t.Text = std::string(vk::OpcodeWord(in.opcode));
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

} // namespace orvik::test
