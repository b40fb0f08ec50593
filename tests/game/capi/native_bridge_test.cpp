// The host's answers to the runtime's four requests, scripted one by one:
// what each request sends, which answers it accepts, and that every answer
// is freed whether it was taken or refused.
#include "game/capi/native_bridge.h"

#include <gtest/gtest.h>

#include "tests/game/capi/capi_host.h"

namespace {

using capi::NativePlayerBridge;
using capi_test::Host;
using capi_test::Request;

struct Scripted {
    int32_t kind = 0;
    std::string payload;
    int64_t size = -1;   // -1: the payload's length
    bool nullData = false;
};

struct BridgeRig {
    Host host;
    NativePlayerBridge bridge{reinterpret_cast<uint64_t>(&host), reinterpret_cast<void*>(&Host::Callback)};
    void answer(const Scripted& s) {
        host.script = [s](const Request&, VemraResult* out) {
            if (s.nullData) {
                out->kind = s.kind;
                out->size = s.size;
                return;
            }
            Host::Give(out, s.kind, s.payload);
            if (s.size != -1) out->size = s.size;  // a size that lies about the payload
        };
    }
};

std::string Text(const std::vector<uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

TEST(NativeBridge, ReadAnswers) {
    struct Case {
        Scripted answer;
        std::string bytes;
        std::string error;
    } cases[] = {
        {{VEMRA_KIND_BYTES, "abc"}, "abc", ""},
        {{VEMRA_KIND_JSON, "abc"}, "", ""},  // a text is a missing file
        {{VEMRA_KIND_NONE, ""}, "", ""},     // so is no answer
        {{VEMRA_KIND_BYTES, ""}, "", ""},    // and an empty file
        {{VEMRA_KIND_ERROR, "disc gone"}, "", "platform callback: disc gone"},
        {{VEMRA_KIND_BYTES, "abc", (int64_t(1) << 29) + 1}, "", "invalid platform response buffer"},
        {{VEMRA_KIND_BYTES, "abc", -3}, "", "invalid platform response buffer"},
        {{VEMRA_KIND_BYTES, "", 4, true}, "", "invalid platform response buffer"},
    };
    for (const Case& c : cases) {
        BridgeRig r;
        r.answer(c.answer);
        auto [bytes, err] = r.bridge.Read("/cd1/a b\"c");
        EXPECT_EQ(Text(bytes), c.bytes) << c.answer.payload;
        EXPECT_EQ(err.message(), c.error) << c.answer.payload;
        ASSERT_EQ(r.host.requests.size(), 1u);
        EXPECT_EQ(r.host.requests[0].method, "read");
        EXPECT_EQ(r.host.requests[0].args, R"({"path":"/cd1/a b\"c"})");
        EXPECT_FALSE(r.host.requests[0].hasData) << "no bytes: a null pointer";
        EXPECT_TRUE(r.host.allReleased()) << "the answer is freed, taken or refused: " << c.answer.payload;
    }
}

TEST(NativeBridge, WriteAnswers) {
    struct Case {
        Scripted answer;
        std::string error;  // "?": any decoder message
    } cases[] = {
        {{VEMRA_KIND_NONE, ""}, ""},
        {{VEMRA_KIND_JSON, R"({"error":""})"}, ""},
        {{VEMRA_KIND_JSON, R"({"other":1})"}, ""},
        {{VEMRA_KIND_BYTES, "null"}, ""},  // the kind is not looked at
        {{VEMRA_KIND_JSON, R"({"Error":"disk full"})"}, "disk full"},
        {{VEMRA_KIND_JSON, "saved!"}, "?"},
        {{VEMRA_KIND_JSON, R"({"error":5})"}, "?"},
        {{VEMRA_KIND_ERROR, "read-only"}, "platform callback: read-only"},
    };
    for (const Case& c : cases) {
        BridgeRig r;
        r.answer(c.answer);
        const std::vector<uint8_t> save = {1, 2, 0, 3};
        const vk::Error err = r.bridge.Write("save:a", save);
        if (c.error == "?") EXPECT_TRUE(err) << c.answer.payload;
        else EXPECT_EQ(err.message(), c.error) << c.answer.payload;
        ASSERT_EQ(r.host.requests.size(), 1u);
        EXPECT_EQ(r.host.requests[0].bytes, save);
        EXPECT_TRUE(r.host.allReleased());
    }
}

TEST(NativeBridge, MeasureAndRasterizeAnswers) {
    struct Case {
        Scripted answer;
        double width;
        bool fails;
    } measures[] = {
        {{VEMRA_KIND_JSON, "12.5"}, 12.5, false},
        {{VEMRA_KIND_BYTES, "12.5"}, 12.5, false},
        {{VEMRA_KIND_NONE, ""}, 0, true},
        {{VEMRA_KIND_JSON, "\"12\""}, 0, true},
        {{VEMRA_KIND_JSON, "12 13"}, 0, true},
    };
    for (const Case& c : measures) {
        BridgeRig r;
        r.answer(c.answer);
        auto [w, err] = r.bridge.Measure("Hi \xff", "12px Arial");
        EXPECT_EQ(w, c.width) << c.answer.payload;
        EXPECT_EQ(static_cast<bool>(err), c.fails) << c.answer.payload;
        EXPECT_EQ(r.host.requests[0].args, "{\"font\":\"12px Arial\",\"text\":\"Hi \xef\xbf\xbd\"}")
            << "keys in ascending order; bad UTF-8 replaced";
        EXPECT_TRUE(r.host.allReleased());
    }

    const std::string pixels(3 * 2 * 4, '\x7f');
    struct SvgCase {
        Scripted answer;
        bool ok;
    } svgs[] = {
        {{VEMRA_KIND_BYTES, pixels}, true},
        {{VEMRA_KIND_BYTES, pixels + "x"}, false},
        {{VEMRA_KIND_BYTES, pixels.substr(1)}, false},
        {{VEMRA_KIND_JSON, pixels}, false},
    };
    for (const SvgCase& c : svgs) {
        BridgeRig r;
        r.answer(c.answer);
        auto [out, err] = r.bridge.RasterizeSVG("ui/a.svg", std::vector<uint8_t>{'<', 's'}, 3, 2);
        EXPECT_EQ(err ? err.message() : "", c.ok ? "" : "platform SVG decoder returned invalid pixels");
        if (c.ok) EXPECT_EQ(Text(out), pixels);
        EXPECT_EQ(r.host.requests[0].args, R"({"height":2,"path":"ui/a.svg","width":3})");
        EXPECT_EQ(Text(r.host.requests[0].bytes), "<s");
        EXPECT_TRUE(r.host.allReleased());
    }
}

} // namespace
