// The JSON-compatible subset of the text syntax of values (objects, arrays,
// strings without \u escapes, numbers, true, false, null), checked against
// Python's json module on generated documents.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/sort_array.h"
#include "core/variant_parser.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;
typedef Variant V;

class VariantJsonTest : public orvik::test::VariantTestBase {};

// Generates a random document and its canonical form: keys sorted, reals
// marked with "f" and written with 17 digits, strings quoted with their
// quotes and backslashes escaped.
const char* const generator = R"PY(
import json, random, sys
rnd = random.Random(int(sys.argv[1]))
chars = 'abc xyz"\\\u00e9\u20ac/\n\t'
def value(depth):
    k = rnd.randrange(8 if depth < 6 else 5)
    if k == 0: return None
    if k == 1: return rnd.random() < 0.5
    if k == 2: return rnd.randint(-2**62, 2**62)
    if k == 3: return rnd.randint(-10**6, 10**6) / 8
    if k == 4: return ''.join(rnd.choice(chars) for _ in range(rnd.randrange(6)))
    if k in (5, 6): return [value(depth + 1) for _ in range(rnd.randrange(4))]
    return {''.join(rnd.choice('abcde') for _ in range(3)): value(depth + 1) for _ in range(rnd.randrange(4))}
def canon(v):
    if v is None: return 'null'
    if isinstance(v, bool): return 'true' if v else 'false'
    if isinstance(v, int): return str(v)
    if isinstance(v, float): return 'f' + format(v, '.17g')
    if isinstance(v, str): return '"' + v.replace('\\', '\\\\').replace('"', '\\"') + '"'
    if isinstance(v, list): return '[' + ','.join(canon(x) for x in v) + ']'
    return '{' + ','.join(canon(k) + ':' + canon(v[k]) for k in sorted(v)) + '}'
doc = [value(0) for _ in range(40)]
open(sys.argv[2], 'w', encoding='utf-8').write(json.dumps(doc, ensure_ascii=False, indent=rnd.choice([None, 1])))
open(sys.argv[3], 'w', encoding='utf-8').write(canon(doc))
)PY";

std::string canon(const V& p_v) {
    switch (p_v.get_type()) {
    case V::NIL:
        return "null";
    case V::BOOL:
        return bool(p_v) ? "true" : "false";
    case V::INT:
        return u8(itos(int64_t(p_v)));
    case V::REAL: {
        char buf[64];
        snprintf(buf, sizeof(buf), "f%.17g", double(p_v));
        return buf;
    }
    case V::STRING:
        return "\"" + u8(String(p_v).replace("\\", "\\\\").replace("\"", "\\\"")) + "\"";
    case V::ARRAY: {
        Array a = p_v;
        std::string out = "[";
        for (int i = 0; i < a.size(); i++) out += (i ? "," : "") + canon(a[i]);
        return out + "]";
    }
    case V::DICTIONARY: {
        Dictionary d = p_v;
        List<Variant> keys;
        d.get_key_list(&keys);
        keys.sort();
        std::string out = "{";
        for (List<Variant>::Element* E = keys.front(); E; E = E->next()) {
            out += (E == keys.front() ? "" : ",") + canon(E->get()) + ":" + canon(d[E->get()]);
        }
        return out + "}";
    }
    default:
        return "?";
    }
}

TEST_F(VariantJsonTest, ReadsWhatPythonWrites) {
    orvik::test::TempDir dir;
    const std::string script = dir.write("gen.py", generator).string();
    for (int seed = 1; seed <= 8; seed++) {
        const std::string doc = (dir / "doc.json").string();
        const std::string expect = (dir / "canon.txt").string();
        ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 " + script + " " + std::to_string(seed) + " " +
                                           doc + " " + expect),
                  0);
        VariantParser::StreamString stream(s8(orvik::test::read_file(doc)));
        V value;
        String err;
        int line = 1;
        ASSERT_EQ(VariantParser::parse(&stream, value, err, line), OK) << seed << ": " << u8(err);
        EXPECT_EQ(canon(value), orvik::test::read_file(expect)) << "seed " << seed;
    }
}

} // namespace
