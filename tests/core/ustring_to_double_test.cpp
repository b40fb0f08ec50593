#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "core/ustring.h"
#include "tests/support/temp_dir.h"

// Decimal text to double, checked bit for bit against Python's float(), which
// rounds correctly: known hard cases (subnormals, the ends of the range,
// exact halfway points and long mantissas) and generated ones, among them
// texts just below, on and just above the midpoint of two adjacent doubles.

namespace {

const char* const hard_cases[] = {
    "0.1",
    "0.3",
    "-0.0",
    "000123.4500000",
    "+.5",
    "5.",
    "0.000000000000000000001234",
    "123456789012345678901234567890",
    "2.2250738585072011e-308",
    "2.2250738585072012e-308",
    "2.225073858507201136057409796709131975934819546351645648e-308",
    "4.9406564584124654e-324",
    "2.4703282292062327e-324",
    "2.4703282292062328e-324",
    "5e-324",
    "3e-324",
    "2e-324",
    "1e-320",
    "1e-310",
    "1.5e-323",
    "1e-400",
    "1.7976931348623157e308",
    "1.7976931348623158e308",
    "1.7976931348623159e308",
    "1e309",
    "9007199254740993",
    "9007199254740993.0000000000000000001",
    "9007199254740995",
    "1.00000000000000011102230246251565404236316680908203125",
    "1.00000000000000011102230246251565404236316680908203124",
    "1.00000000000000011102230246251565404236316680908203126",
    "7.038531e-26",
    "8.988465674311580536566680e307",
    "4.35166e-318",
    "3.4028235677973366e38",
    "1.1754943508222875e-38",
    "1e23",
    "8.533e+68",
    "4.1006e-184",
    "9.998e+307",
    "9.9538452227e-280",
    "6.47660115e-260",
    "7.4e+47",
    "5.92e+48",
    "7.35e+66",
    "8.32116e+55",
    "179769313486231580793728971405301e276",
    "2.47032822920623272088e-324",
    "0.9999999999999999444888487687421729788184165954589843749",
    "0.99999999999999994448884876874217297881841659545898437500000000000000001",
    "1"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "e-864",
};

// Prints "text<TAB>bits" for the given texts and for generated ones.
const char* const oracle = R"PY(
import random, struct, sys
from decimal import Decimal, getcontext
getcontext().prec = 2000

def bits(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]

def from_bits(b):
    return struct.unpack('<d', struct.pack('<Q', b))[0]

texts = [line.rstrip('\n') for line in open(sys.argv[1]) if line.strip()]
rng = random.Random(int(sys.argv[2]))
for _ in range(400):
    # The midpoint of two adjacent doubles, written exactly, and a hair on
    # either side of it; the exponent field favours subnormals now and then.
    exp_field = rng.randint(0, 2) if rng.random() < 0.25 else rng.randint(0, 0x7fd)
    b = (exp_field << 52) | rng.getrandbits(52)
    mid = (Decimal(from_bits(b)) + Decimal(from_bits(b + 1))) / 2
    tiny = Decimal(10) ** (mid.adjusted() - 1000)
    texts += [str(mid), str(mid - tiny), str(mid + tiny)]
for _ in range(400):
    # Shortest and 17-digit forms of random doubles, and random long mantissas.
    x = from_bits(rng.getrandbits(63) & ~(0x7ff << 52) | (rng.randint(0, 0x7fe) << 52))
    texts += [repr(x), '%.17g' % x, '%.20e' % x]
    digits = ''.join(rng.choice('0123456789') for _ in range(rng.randint(16, 40)))
    texts.append('0.' + digits + 'e' + str(rng.randint(-340, 310)))
for t in texts:
    print('%s\t%d' % (t, bits(float(t))))
)PY";

TEST(StringToDouble, MatchesPythonBitForBit) {
    orvik::test::TempDir dir;
    std::string table;
    for (const char* text : hard_cases) table += std::string(text) + "\n";
    const auto cases = dir.write("cases.txt", table);
    const auto script = dir.write("oracle.py", oracle);
    const auto out = dir / "want.txt";
    ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 '" + script.string() + "' '" + cases.string() +
                                       "' 20261217 > '" + out.string() + "'"),
              0);
    std::istringstream lines(orvik::test::read_file(out));
    std::string line;
    int checked = 0;
    int wrong = 0;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string text = line.substr(0, tab);
        const uint64_t want = std::stoull(line.substr(tab + 1));
        const double wide = String(text.c_str()).to_double();
        const double narrow = String::to_double(text.c_str());
        uint64_t got_wide, got_narrow;
        memcpy(&got_wide, &wide, sizeof(wide));
        memcpy(&got_narrow, &narrow, sizeof(narrow));
        checked++;
        if (got_wide != want || got_narrow != want) {
            if (++wrong <= 10)
                ADD_FAILURE() << text << ": got " << got_wide << "/" << got_narrow << ", want " << want;
        }
    }
    EXPECT_EQ(wrong, 0);
    // The generated cases came through as well as the table.
    EXPECT_GT(checked, int(std::size(hard_cases)) * 10);
}

} // namespace
