#include "game/vk/script.h"

#include "game/vk/opcodes.h"
#include "game/vk/reader.h"

namespace vk {
namespace {

DecodedScript Fail(Error err) {
    return DecodedScript{{}, std::move(err)};
}

} // namespace

DecodedScript DecodeScript(const Bytes& data) {
    Reader r(data, ByteOrder::Little);
    std::vector<Token> tokens;
    // The instructions end at opcode 0; every pass consumes 8 bytes or
    // fails, so the data's length bounds the loop.
    for (;;) {
        const int64_t at = r.Pos;
        const uint16_t op = r.U16();
        const uint32_t operand = r.U32();
        r.Skip(2);
        if (r.Err) return Fail(Errorf("script: %w", r.Err));
        Token t;
        t.Number = operand;
        switch (op) {
        case kOpEnd:
            return DecodedScript{std::move(tokens), Error()};
        case kOpString:
        case kOpName: {
            // Texts lie outside the instruction run; decoding jumps there.
            const uint64_t text_at = static_cast<uint64_t>(at) + operand;
            if (text_at >= data.size()) return Fail(Error::New("script: text offset out of bounds"));
            Reader text(data);
            text.Seek(static_cast<int64_t>(text_at));
            t.Text = text.PString();
            if (text.Err) return Fail(text.Err);
            t.Kind = op == kOpString ? TokenKind::String : TokenKind::Name;
            break;
        }
        case kOpNumber:
            t.Kind = TokenKind::Number;
            break;
        case kOpSeparator:
            t.Kind = TokenKind::Separator;
            break;
        default: {
            std::string_view word = OpcodeWord(op);
            if (word.empty()) return Fail(Errorf("script: unknown opcode %d", op));
            t.Kind = TokenKind::Word;
            t.Text = std::string(word);
            t.Opcode = op;
        }
        }
        tokens.push_back(std::move(t));
    }
}

} // namespace vk
