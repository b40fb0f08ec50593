// VelkoRuntime as scripts see it: made through the class database, driven
// through Object::call, with an owner whose bridge_call answers the game's
// requests from the small game's files.
#include "modules/game_bridge/runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/class_db.h"
#include "core/register_core_types.h"
#include "modules/game_bridge/register_types.h"
#include "tests/core/report_catcher.h"
#include "tests/game/capi/small_game.h"

namespace {

std::string U8(const String& s) {
    return s.utf8().get_data();
}

// The game project's side: answers from files, keeps writes, and can be
// told to answer anything else.
class BridgeOwner : public Object {
    ORVCLASS(BridgeOwner, Object);

protected:
    static void _bind_methods() { ClassDB::bind_method("bridge_call", &BridgeOwner::bridge_call); }

public:
    std::map<std::string, std::string> files;
    std::vector<std::string> methods;
    Variant third;  // the last request's bytes argument
    bool scripted = false;
    Variant reply;

    Variant bridge_call(const String& p_method, const String& p_args, const Variant& p_bytes) {
        methods.push_back(U8(p_method));
        third = p_bytes;
        if (scripted) return reply;
        const std::string args = U8(p_args);
        if (U8(p_method) == "read") {
            for (const auto& [path, bytes] : files) {
                if (args.find("\"" + path + "\"") == std::string::npos) continue;
                PoolByteArray out;
                out.resize(int(bytes.size()));
                PoolByteArray::Write w = out.write();
                memcpy(w.ptr(), bytes.data(), bytes.size());
                return out;
            }
        }
        if (U8(p_method) == "measure") return String("7");
        return Variant();
    }
};

void ensure_bridge_types() {
    static bool done = [] {
        register_core_types();
        ClassDB::register_class<BridgeOwner>();
        register_brimsal_types();
        return true;
    }();
    (void)done;
}

Variant Call(Object* p_obj, const char* p_method, std::initializer_list<Variant> p_args) {
    const Variant* ptrs[4] = {};
    int n = 0;
    for (const Variant& v : p_args) ptrs[n++] = &v;
    Variant::CallError ce;
    Variant r = p_obj->call(p_method, ptrs, n, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK) << p_method;
    return r;
}

struct RuntimeTest : ::testing::Test {
    Ref<VelkoRuntime> rt;
    BridgeOwner* owner = nullptr;
    void SetUp() override {
        ensure_bridge_types();
        Object* made = ClassDB::instance("VelkoRuntime");
        ASSERT_NE(made, nullptr);
        rt = Ref<VelkoRuntime>(Object::cast_to<VelkoRuntime>(made));
        owner = memnew(BridgeOwner);
        owner->files = capi_test::SmallGameFiles();
    }
    void TearDown() override {
        rt = Ref<VelkoRuntime>();
        if (owner) memdelete(owner);
    }
    VemraResult answer(const char* p_method, const uint8_t* p_data = nullptr, int64_t p_size = 0) {
        VemraResult out{};
        VelkoRuntime::platform_call(reinterpret_cast<uintptr_t>(rt.ptr()), p_method, "{\"path\":\"x\"}", p_data,
                                    p_size, &out);
        return out;
    }
};

TEST_F(RuntimeTest, IsAScriptClassOnReference) {
    EXPECT_EQ(U8(rt->get_class()), "VelkoRuntime");
    EXPECT_TRUE(rt->is_class("Reference"));
    EXPECT_EQ(ClassDB::get_parent_class("VelkoRuntime"), StringName("Reference"));
    for (const char* m : {"initialize", "execute", "query", "buffer"}) EXPECT_TRUE(rt->has_method(m)) << m;
    EXPECT_FALSE(rt->has_method("platform_call"));
}

TEST_F(RuntimeTest, ScriptsDriveTheGameThroughTheBoundMethods) {
    EXPECT_FALSE(U8(Call(rt.ptr(), "execute", {String("state")})).empty()) << "no player yet: the handle is refused";
    EXPECT_EQ(U8(Call(rt.ptr(), "query", {String("state")})), "null");
    EXPECT_EQ(PoolByteArray(Call(rt.ptr(), "buffer", {String("frame")})).size(), 0);

    EXPECT_EQ(U8(Call(rt.ptr(), "initialize", {owner})), "");
    EXPECT_EQ(U8(Call(rt.ptr(), "execute", {String("boot"), String(capi_test::SmallGameBoot())})), "");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(U8(Call(rt.ptr(), "execute", {String("tick")})), "") << "args default to {}";
    const std::string state = U8(Call(rt.ptr(), "query", {String("state")}));
    EXPECT_NE(state.find("\"set\":\"harbour\""), std::string::npos) << state;
    EXPECT_EQ(U8(Call(rt.ptr(), "execute", {String("state")})), "") << "a JSON answer is no error";
    EXPECT_EQ(U8(Call(rt.ptr(), "query", {String("boot")})), "null") << "an error reads as null";
    EXPECT_EQ(U8(Call(rt.ptr(), "execute", {String("boot")})), "player already booted");

    const Variant frame = Call(rt.ptr(), "buffer", {String("frame")});
    EXPECT_EQ(frame.get_type(), Variant::POOL_BYTE_ARRAY);
    EXPECT_EQ(PoolByteArray(frame).size(), 512 * 384 * 4);
    EXPECT_EQ(PoolByteArray(Call(rt.ptr(), "buffer", {String("state")})).size(), 0) << "JSON is no buffer";
    EXPECT_GE(std::count(owner->methods.begin(), owner->methods.end(), "read"), 2)
        << "the game's files came through bridge_call";
}

TEST_F(RuntimeTest, AnswersTakeTheirKindFromTheOwnersValue) {
    ASSERT_EQ(U8(rt->initialize(owner)), "");
    owner->scripted = true;
    PoolByteArray pixels;
    pixels.push_back(7);
    struct Case {
        Variant reply;
        int32_t kind;
        std::string data;
        bool hasData;
    } cases[] = {
        {pixels, VEMRA_KIND_BYTES, "\x07", true},
        {PoolByteArray(), VEMRA_KIND_BYTES, "", false},
        {String("12.5"), VEMRA_KIND_JSON, "12.5", true},
        {String(), VEMRA_KIND_JSON, "", false},  // an empty text, not a missing answer
        {Variant(int64_t(12)), VEMRA_KIND_NONE, "", false},
        {Dictionary(), VEMRA_KIND_NONE, "", false},
        {Variant(), VEMRA_KIND_NONE, "", false},
    };
    for (const Case& c : cases) {
        owner->reply = c.reply;
        VemraResult out = answer("measure");
        EXPECT_EQ(out.kind, c.kind) << Variant::get_type_name(c.reply.get_type()).utf8().get_data();
        EXPECT_EQ(out.data != nullptr, c.hasData);
        if (out.data) EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), size_t(out.size)), c.data);
        free(out.data);
    }
    const uint8_t svg[3] = {'<', 'a', '>'};
    free(answer("svg", svg, 3).data);
    EXPECT_EQ(owner->third.get_type(), Variant::POOL_BYTE_ARRAY);
    EXPECT_EQ(PoolByteArray(owner->third).size(), 3);
    free(answer("read").data);
    EXPECT_EQ(owner->third.get_type(), Variant::NIL) << "no bytes: null";
}

TEST_F(RuntimeTest, AGoneOwnerIsAMissingOneAndLargeRequestsAreRefused) {
    ASSERT_EQ(U8(rt->initialize(owner)), "");
    memdelete(owner);
    owner = nullptr;
    VemraResult out = answer("read");
    EXPECT_EQ(out.kind, VEMRA_KIND_ERROR);
    ASSERT_EQ(out.size, 22);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data), 22), "Missing platform owner");
    free(out.data);
    // The game sees the refusal as the request's failure.
    EXPECT_EQ(U8(rt->execute("boot", "{\"save\":\"/saves/a.sav\"}")), "");
    const std::string events = U8(rt->query("events", "{}"));
    EXPECT_NE(events.find("platform callback: Missing platform owner"), std::string::npos) << events;

    BridgeOwner* fresh = memnew(BridgeOwner);
    ASSERT_EQ(U8(rt->initialize(fresh)), "");
    orvik::test::ReportCatcher reports;
    const uint8_t byte = 0;
    VemraResult big = answer("write", &byte, int64_t(1) << 31);
    EXPECT_EQ(big.kind, VEMRA_KIND_NONE) << "never cut short: no answer";
    EXPECT_TRUE(fresh->methods.empty()) << "the owner never saw it";
    EXPECT_TRUE(reports.mentions("too large")) << "and it is reported";
    memdelete(fresh);

    Object* plain = memnew(Object);
    ASSERT_EQ(U8(rt->initialize(plain)), "");
    reports.clear();
    VemraResult none = answer("read");
    EXPECT_EQ(none.kind, VEMRA_KIND_NONE) << "no bridge_call: no answer";
    EXPECT_TRUE(reports.mentions("callv"));
    memdelete(plain);
}

TEST_F(RuntimeTest, TheLastReferenceAndASecondInitializeEndTheGame) {
    ASSERT_EQ(U8(rt->initialize(owner)), "");
    const uintptr_t first = rt->get_handle();
    ASSERT_EQ(U8(rt->initialize(owner)), "");
    const uintptr_t second = rt->get_handle();
    EXPECT_NE(first, second);
    VemraResult r{};
    vemra_player_call(first, "state", "{}", &r);
    EXPECT_EQ(r.kind, VEMRA_KIND_ERROR) << "the first player is gone";
    free(r.data);
    rt = Ref<VelkoRuntime>();
    r = VemraResult{};
    vemra_player_call(second, "state", "{}", &r);
    EXPECT_EQ(r.kind, VEMRA_KIND_ERROR) << "freed with its last reference";
    free(r.data);
}

} // namespace
