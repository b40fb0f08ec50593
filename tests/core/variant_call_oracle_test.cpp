// String methods against independent implementations: Python's hashlib,
// urllib.parse and html modules and str.encode, and openssl dgst, over
// random texts; the colour constants against the X11 colour names.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/core/string_text.h"
#include "tests/core/variant_methods_setup.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;
using orvik::test::vcall;

class StringOracleTest : public orvik::test::VariantMethodsTestBase {};

// One line per random text, tab-separated: the text's UTF-8 in hexadecimal,
// then MD5, SHA-1, SHA-256, the URL escape, the UTF-8 again as the oracle
// encodes it, a percent-escaped form with its decoded UTF-8 in hexadecimal,
// and a text of numeric character references with its decoded UTF-8.
const char* const call_oracle = R"PY(
import hashlib, html, random, sys, urllib.parse
rnd = random.Random(int(sys.argv[1]))
pools = ['abcXYZ019', ' -._~/?#[]@!$&\'()*+,;=%', '\u00e9\u00fc\u00df', '\u20ac\u4e2d\u0416', '\U0001f600\U00010348']
def text():
    return ''.join(rnd.choice(rnd.choice(pools)) for _ in range(rnd.randrange(0, 24)))
def percent(s):
    out = []
    for b in s.encode('utf-8'):
        c = chr(b)
        if rnd.random() < 0.5 or c == '%' or b >= 0x80:
            out.append('%' + (format(b, '02X') if rnd.random() < 0.5 else format(b, '02x')))
        else:
            out.append(c)
    return ''.join(out)
def refs():
    parts = []
    for _ in range(rnd.randrange(1, 6)):
        cp = rnd.choice([rnd.randrange(0x20, 0x7f), rnd.randrange(0xa0, 0xd800), rnd.randrange(0xe000, 0xfffe), rnd.randrange(0x10000, 0x10ffff)])
        if 0xfdd0 <= cp <= 0xfdef or (cp & 0xfffe) == 0xfffe:
            cp = 0x41
        parts.append(('&#%d;' % cp) if rnd.random() < 0.5 else ('&#x%x;' % cp))
        parts.append(rnd.choice(['', 'a', ' ']))
    return ''.join(parts)
with open(sys.argv[2], 'w', encoding='utf-8') as f:
    for _ in range(200):
        s = text()
        b = s.encode('utf-8')
        p = percent(text())
        r = refs()
        f.write('\t'.join([b.hex(), hashlib.md5(b).hexdigest(), hashlib.sha1(b).hexdigest(),
                           hashlib.sha256(b).hexdigest(), urllib.parse.quote(s, safe='-._~'), b.hex(),
                           p, urllib.parse.unquote_to_bytes(p).hex(), r, html.unescape(r).encode('utf-8').hex()]) + '\n')
)PY";

std::string hex_of(const PoolByteArray& p_bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    PoolByteArray::Read r = p_bytes.read();
    for (int i = 0; i < p_bytes.size(); i++) {
        out += digits[r[i] >> 4];
        out += digits[r[i] & 15];
    }
    return out;
}

String from_hex(const std::string& p_hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < p_hex.size(); i += 2) bytes += char(std::stoi(p_hex.substr(i, 2), nullptr, 16));
    return String::utf8(bytes.c_str(), int(bytes.size()));
}

std::vector<std::string> split_tabs(const std::string& p_line) {
    std::vector<std::string> out;
    std::stringstream ss(p_line);
    std::string field;
    while (std::getline(ss, field, '\t')) out.push_back(field);
    if (!p_line.empty() && p_line.back() == '\t') out.push_back("");
    return out;
}

} // namespace

TEST_F(StringOracleTest, DigestsEscapesAndDecodingAgreeWithPython) {
    orvik::test::TempDir dir;
    const std::string script = dir.write("oracle.py", call_oracle).string();
    for (int seed = 1; seed <= 3; seed++) {
        const std::string out = (dir / "cases.txt").string();
        ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 " + script + " " + std::to_string(seed) + " " + out), 0);
        std::ifstream in(out);
        std::string line;
        int lines = 0;
        while (std::getline(in, line)) {
            const std::vector<std::string> f = split_tabs(line);
            ASSERT_EQ(f.size(), 10u) << line;
            lines++;
            Variant s = from_hex(f[0]);
            const std::string where = "seed " + std::to_string(seed) + ": " + f[0];
            EXPECT_EQ(u8(vcall(s, "md5_text")), f[1]) << where;
            EXPECT_EQ(u8(vcall(s, "sha1_text")), f[2]) << where;
            EXPECT_EQ(u8(vcall(s, "sha256_text")), f[3]) << where;
            EXPECT_EQ(hex_of(vcall(s, "sha256_buffer")), f[3]) << where;
            EXPECT_EQ(u8(vcall(s, "http_escape")), f[4]) << where;
            EXPECT_EQ(hex_of(vcall(s, "to_utf8")), f[5]) << where;
            Variant escaped = s8(f[6]);
            EXPECT_EQ(u8(vcall(escaped, "percent_decode")), u8(from_hex(f[7]))) << f[6];
            Variant refs = s8(f[8]);
            EXPECT_EQ(u8(vcall(refs, "xml_unescape")), u8(from_hex(f[9]))) << f[8];
        }
        EXPECT_EQ(lines, 200);
    }
}

TEST_F(StringOracleTest, DigestsAgreeWithOpenssl) {
    orvik::test::TempDir dir;
    const char* text = "d\xc3\xa9j\xc3\xa0 vu \xe2\x82\xac 42";
    const std::string file = dir.write("text.bin", text).string();
    const std::string out = (dir / "digest.txt").string();
    Variant s = String::utf8(text);
    struct {
        const char* algorithm;
        const char* method;
    } cases[] = {{"md5", "md5_text"}, {"sha1", "sha1_text"}, {"sha256", "sha256_text"}};
    for (const auto& c : cases) {
        ASSERT_EQ(orvik::test::run_command(std::string("openssl dgst -") + c.algorithm + " -r " + file + " > " + out),
                  0);
        const std::string digest = orvik::test::read_file(out).substr(0, orvik::test::read_file(out).find(' '));
        EXPECT_EQ(u8(vcall(s, c.method)), digest) << c.algorithm;
    }
}

// The colour constants keep the X11 values wherever their names are X11
// names, except where the engine's table departs from X11 on purpose (the
// web colours that share an X11 name, and the names X11 writes otherwise).
TEST_F(StringOracleTest, ColourConstantsAgreeWithX11) {
    std::ifstream in("/etc/X11/rgb.txt");
    ASSERT_TRUE(in.good());
    std::map<std::string, uint32_t> x11;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '!') continue;
        std::istringstream fields(line);
        int r, g, b;
        fields >> r >> g >> b;
        std::string name, word;
        while (fields >> word) name += word;
        for (char& ch : name) ch = char(tolower(ch));
        x11[name] = uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | 0xff;
    }
    const std::set<std::string> on_purpose = {"aqua", "crimson", "fuchsia", "indigo", "lime", "olive", "silver",
                                              "teal", "rebeccapurple", "transparent", "webgray", "webgreen",
                                              "webmaroon", "webpurple", "cornflower", "lightgoldenrod"};
    List<StringName> names;
    Variant::get_constants_for_type(Variant::COLOR, &names);
    int checked = 0;
    for (const List<StringName>::Element* e = names.front(); e; e = e->next()) {
        const std::string name = u8(e->get());
        const Color c = Variant::get_constant_value(Variant::COLOR, e->get());
        if (on_purpose.count(name)) continue;
        ASSERT_TRUE(x11.count(name)) << name;
        EXPECT_EQ(c, Color::hex(x11[name])) << name;
        checked++;
    }
    EXPECT_GT(checked, 120);
}
