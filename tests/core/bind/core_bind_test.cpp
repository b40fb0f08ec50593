// The script wrappers of the core: their class glue and property lists, the
// mutex and semaphore across threads, the JSON parse result as scripts make
// it, and Base64 of values, bytes and text against RFC 4648's vectors.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/bind/core_bind.h"
#include "core/class_db.h"
#include "core/os/input_event.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::ReportCatcher;

class CoreBindTest : public orvik::test::ObjectNamesTestBase {
protected:
    static void SetUpTestSuite() {
        ObjectNamesTestBase::SetUpTestSuite();
        ClassDB::register_class<_Mutex>();
        ClassDB::register_class<_Semaphore>();
        ClassDB::register_class<JSONParseResult>();
        ClassDB::register_class<_Marshalls>();
        ClassDB::register_class<InputEventKey>(); // decoded whole by name
    }
};

std::vector<std::string> bind_property_names(const Object* p_object, bool p_reversed) {
    List<PropertyInfo> list;
    p_object->get_property_list(&list, p_reversed);
    std::vector<std::string> names;
    for (const List<PropertyInfo>::Element* E = list.front(); E; E = E->next()) {
        const bool category = E->get().usage == PROPERTY_USAGE_CATEGORY && E->get().type == Variant::NIL;
        names.push_back((category ? "#" : "") + orvik::test::U(E->get().name));
    }
    // Every object but a script lists its "script" slot last; the class glue ends before it.
    if (!names.empty() && names.back() == "script") names.pop_back();
    return names;
}

Variant bind_call(Object* p_object, const char* p_method, std::initializer_list<Variant> p_args) {
    const Variant* ptrs[4] = {};
    int n = 0;
    for (const Variant& v : p_args) ptrs[n++] = &v;
    Variant::CallError ce;
    Variant r = p_object->call(p_method, ptrs, n, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK) << p_method;
    return r;
}

PoolVector<uint8_t> bind_bytes(const std::string& p_bytes) {
    PoolVector<uint8_t> out;
    for (char ch : p_bytes) out.push_back(uint8_t(ch));
    return out;
}

std::string bind_text(const PoolVector<uint8_t>& p_bytes) {
    std::string out;
    for (int i = 0; i < p_bytes.size(); i++) out.push_back(char(p_bytes[i]));
    return out;
}

} // namespace

TEST_F(CoreBindTest, WrappersAnswerToTheirOwnNamesAndListTheirProperties) {
    struct Case {
        const char* name;
        std::vector<const char*> is;
        std::vector<std::string> properties;
        std::vector<std::string> reversed;
    };
    const Case cases[] = {
        {"_Mutex", {"_Mutex", "Reference", "Object"}, {"#Reference", "#_Mutex"}, {"#_Mutex", "#Reference"}},
        {"_Semaphore", {"_Semaphore", "Reference", "Object"}, {"#Reference", "#_Semaphore"}, {"#_Semaphore", "#Reference"}},
        {"JSONParseResult",
         {"JSONParseResult", "Reference", "Object"},
         {"#Reference", "#JSONParseResult", "error", "error_string", "error_line", "result"},
         {"#JSONParseResult", "error", "error_string", "error_line", "result", "#Reference"}},
        {"_Marshalls", {"_Marshalls", "Object"}, {"#_Marshalls"}, {"#_Marshalls"}},
    };
    for (const Case& c : cases) {
        Object* made = ClassDB::instance(c.name);
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(orvik::test::U(made->get_class()), c.name);
        for (const char* name : c.is) EXPECT_TRUE(made->is_class(name)) << c.name << " " << name;
        // The underscore is the class database's: the short script name is not the class.
        if (c.name[0] == '_') EXPECT_FALSE(made->is_class(String(c.name).trim_prefix("_"))) << c.name;
        EXPECT_FALSE(made->is_class("Resource")) << c.name;
        EXPECT_EQ(bind_property_names(made, false), c.properties) << c.name;
        EXPECT_EQ(bind_property_names(made, true), c.reversed) << c.name;
        if (Reference* ref = Object::cast_to<Reference>(made)) {
            Ref<Reference> owner(ref);
        } else {
            memdelete(made);
        }
    }
}

TEST_F(CoreBindTest, MutexIsRecursiveAcrossThreads) {
    Ref<_Mutex> mutex(memnew(_Mutex));
    mutex->lock();
    mutex->lock();
    auto other_try = [&] {
        Error got = FAILED;
        std::thread t([&] {
            got = mutex->try_lock();
            if (got == OK) mutex->unlock();
        });
        t.join();
        return got;
    };
    EXPECT_EQ(mutex->try_lock(), OK); // the holder takes it again at once
    mutex->unlock();
    mutex->unlock();
    EXPECT_EQ(other_try(), ERR_BUSY); // still held once
    mutex->unlock();
    EXPECT_EQ(other_try(), OK);
}

TEST_F(CoreBindTest, SemaphoreCountsPostsAndWakesAWaiter) {
    Ref<_Semaphore> sem(memnew(_Semaphore));
    EXPECT_EQ(sem->try_wait(), ERR_BUSY);
    for (int i = 0; i < 3; i++) EXPECT_EQ(sem->post(), OK);
    for (int i = 0; i < 3; i++) EXPECT_EQ(sem->wait(), OK);
    EXPECT_EQ(sem->try_wait(), ERR_BUSY);

    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        sem->wait();
        woke = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke.load());
    EXPECT_EQ(bind_call(sem.ptr(), "post", {}).operator int(), int(OK));
    waiter.join();
    EXPECT_TRUE(woke.load());
}

TEST_F(CoreBindTest, ParseResultMadeByNameStartsDefinedAndStoresAnyCode) {
    Ref<JSONParseResult> result(Object::cast_to<JSONParseResult>(ClassDB::instance("JSONParseResult")));
    ASSERT_TRUE(result.is_valid());
    EXPECT_EQ(result->get_error(), OK);
    EXPECT_EQ(result->get_error_line(), -1);
    EXPECT_TRUE(result->get_error_string().empty());
    EXPECT_EQ(result->get_result().get_type(), Variant::NIL);

    result->set("error", 777); // no Error code, stored as given
    EXPECT_EQ(int(result->get_error()), 777);
    EXPECT_EQ(int(bind_call(result.ptr(), "get_error", {})), 777);
    result->set("result", Array());
    EXPECT_EQ(result->get("result").get_type(), Variant::ARRAY);

    List<PropertyInfo> props;
    ClassDB::get_property_list("JSONParseResult", &props, true);
    ASSERT_EQ(props.size(), 4);
    const PropertyInfo& error = props.front()->get();
    EXPECT_EQ(error.type, Variant::INT);
    EXPECT_EQ(orvik::test::U(error.class_name), "Error");
    EXPECT_EQ(props.back()->get().usage, uint32_t(PROPERTY_USAGE_ANY_TYPE));
}

TEST_F(CoreBindTest, MarshallsSingletonStaysWithTheFirstObject) {
    _Marshalls* first = memnew(_Marshalls);
    EXPECT_EQ(_Marshalls::get_singleton(), first);
    _Marshalls* second = memnew(_Marshalls);
    memdelete(second);
    EXPECT_EQ(_Marshalls::get_singleton(), first);
    memdelete(first);
    EXPECT_EQ(_Marshalls::get_singleton(), nullptr);
}

TEST_F(CoreBindTest, Base64OfBytesAndTextFollowsTheStandard) {
    _Marshalls* m = memnew(_Marshalls);
    const std::pair<const char*, const char*> rfc[] = {{"f", "Zg=="},     {"fo", "Zm8="},     {"foo", "Zm9v"},
                                                      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : rfc) {
        EXPECT_EQ(orvik::test::U(m->raw_to_base64(bind_bytes(plain))), coded);
        EXPECT_EQ(orvik::test::U(m->utf8_to_base64(plain)), coded);
        EXPECT_EQ(bind_text(m->base64_to_raw(coded)), plain);
        EXPECT_EQ(orvik::test::U(m->base64_to_utf8(coded)), plain);
    }
    EXPECT_EQ(orvik::test::U(m->base64_to_utf8(m->utf8_to_base64(orvik::test::s8("Ünïcødé ✓")))), "Ünïcødé ✓");
    // Decoding stops at the first zero byte; characters count by their low eight bits.
    EXPECT_EQ(orvik::test::U(m->base64_to_utf8(m->raw_to_base64(bind_bytes(std::string("ab\0cd", 5))))), "ab");
    String wide = "Zm9v";
    wide.set(0, CharType(0x100 + 'Z'));
    EXPECT_EQ(bind_text(m->base64_to_raw(wide)), "foo");

    struct Failure {
        const char* what;
        std::function<bool()> run; // true when the result is the empty fallback
        bool reported;
    };
    const Failure failures[] = {
        {"raw of nothing", [&] { return m->raw_to_base64(PoolVector<uint8_t>()).empty(); }, true},
        {"text of nothing", [&] { return m->utf8_to_base64("").empty(); }, true},
        {"bytes of empty text", [&] { return m->base64_to_raw("").size() == 0; }, false},
        {"text of empty text", [&] { return m->base64_to_utf8("").empty(); }, false},
        {"bytes of non-Base64", [&] { return m->base64_to_raw("!!!!").size() == 0; }, true},
        {"text of non-Base64", [&] { return m->base64_to_utf8("Zm9v!").empty(); }, true},
    };
    for (const Failure& f : failures) {
        ReportCatcher catcher;
        EXPECT_TRUE(f.run()) << f.what;
        EXPECT_EQ(catcher.count() > 0, f.reported) << f.what;
    }
    memdelete(m);
}

TEST_F(CoreBindTest, ValuesRoundTripThroughBase64) {
    _Marshalls* m = memnew(_Marshalls);
    Dictionary d;
    d["key"] = Vector2(1.5f, -2.0f);
    Array a;
    a.push_back(7);
    a.push_back("seven");
    const Variant values[] = {Variant(), true, int64_t(1) << 40, 2.5, String("text"), d, a, bind_bytes("raw")};
    for (const Variant& v : values) {
        String coded = bind_call(m, "variant_to_base64", {v}); // the flag's default
        EXPECT_TRUE(m->base64_to_variant(coded).deep_equal(v)) << orvik::test::U(coded);
    }

    Ref<InputEventKey> key(memnew(InputEventKey));
    key->set_scancode(65);
    const String whole = m->variant_to_base64(key, true);
    {
        ReportCatcher catcher;
        EXPECT_EQ(m->base64_to_variant(whole).get_type(), Variant::NIL);
        EXPECT_TRUE(catcher.has_message_containing("Error when trying to decode Variant."));
    }
    Ref<InputEventKey> back = m->base64_to_variant(whole, true);
    ASSERT_TRUE(back.is_valid());
    EXPECT_EQ(back->get_scancode(), 65u);

    ReportCatcher catcher;
    EXPECT_EQ(m->base64_to_variant("").get_type(), Variant::NIL);
    EXPECT_TRUE(catcher.has_message_containing("Error when trying to decode Variant."));
    memdelete(m);
}
