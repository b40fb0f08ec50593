#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/engine.h"
#include "core/global_constants.h"
#include "core/os/main_loop.h"
#include "core/os/time.h"
#include "core/register_core_types.h"
#include "core/translation.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::U;

Variant call(Object* p_object, const char* p_method, std::initializer_list<Variant> p_args) {
    const Variant* ptrs[8] = {};
    int n = 0;
    for (const Variant& v : p_args) ptrs[n++] = &v;
    Variant::CallError ce;
    Variant r = p_object->call(p_method, ptrs, n, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_OK) << p_method;
    return r;
}

struct CoreClassesTest : orvik::test::VariantTestBase {
    void SetUp() override {
        VariantTestBase::SetUp();
        ClassDB::register_class<MainLoop>();
        ClassDB::register_class<Time>();
        ClassDB::register_class<TranslationServer>();
        ClassDB::register_class<Translation>();
    }
};

} // namespace

TEST_F(CoreClassesTest, CalendarMethodsAndConstantsAreBound) {
    EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_MAY"), 5);
    EXPECT_EQ(ClassDB::get_integer_constant("Time", "WEEKDAY_SATURDAY"), 6);
    EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "MONTH_MAY"), StringName());
    Time* time = Time::get_singleton();
    EXPECT_EQ(U(call(time, "get_datetime_string_from_unix_time", {int64_t(86400 + 3661)})), "1970-01-02T01:01:01");
    EXPECT_EQ(U(call(time, "get_datetime_string_from_unix_time", {int64_t(0), true})), "1970-01-01 00:00:00");
    EXPECT_EQ(int64_t(call(time, "get_unix_time_from_datetime_string", {String("1970-01-02T00:00:00")})), 86400);
    Dictionary d = call(time, "get_time_dict_from_unix_time", {int64_t(3661)});
    EXPECT_EQ(int(d["minute"]), 1);
    EXPECT_TRUE(ClassDB::has_method("Time", "get_ticks_usec"));
    EXPECT_TRUE(ClassDB::has_method("Time", "get_time_zone_from_system"));
    List<PropertyInfo> props;
    ClassDB::get_property_list("Time", &props, true);
    EXPECT_EQ(props.size(), 0);
}

TEST_F(CoreClassesTest, MainLoopCallbacksConstantsAndSignal) {
    EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_TRANSLATION_CHANGED"), 1010);
    EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", "NOTIFICATION_APP_PAUSED"), 1015);
    MethodInfo signal;
    ASSERT_TRUE(ClassDB::get_signal("MainLoop", "on_request_permissions_result", &signal));
    ASSERT_EQ(signal.arguments.size(), 2);
    EXPECT_EQ(signal.arguments.front()->get().type, Variant::STRING);
    EXPECT_EQ(signal.arguments.back()->get().type, Variant::BOOL);
    for (const char* m : {"input_text", "init", "iteration", "idle", "finish"}) {
        EXPECT_TRUE(ClassDB::has_method("MainLoop", m)) << m;
    }
    for (const char* m : {"iteration_end", "drop_files", "global_menu_action"}) {
        EXPECT_FALSE(ClassDB::has_method("MainLoop", m)) << m;
    }
    Object* loop = ClassDB::instance("MainLoop");
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(bool(call(loop, "idle", {0.5})));
    memdelete(loop);
}

TEST_F(CoreClassesTest, TranslationServerIsReachedByName) {
    TranslationServer server;
    call(&server, "set_locale", {String("pt-BR")});
    EXPECT_EQ(U(call(&server, "get_locale", {})), "pt_BR");
    EXPECT_EQ(U(call(&server, "get_locale_name", {String("pr")})), "Pirate");
    EXPECT_EQ(U(call(&server, "translate", {String("hello")})), "hello");
    Array locales = call(&server, "get_loaded_locales", {});
    EXPECT_EQ(locales.size(), 0);
}

TEST_F(CoreClassesTest, TranslationsAreResourcesWithStoredMessages) {
    Object* made = ClassDB::instance("Translation");
    ASSERT_NE(made, nullptr);
    Ref<Translation> t(Object::cast_to<Translation>(made));
    ASSERT_TRUE(t.is_valid());
    EXPECT_EQ(U(t->get_save_class()), "Translation");
    EXPECT_EQ(U(t->get_base_extension()), "translation");

    t->set("locale", String("en-GB"));
    EXPECT_EQ(U(t->get_locale()), "en_GB");
    Vector<String> pairs;
    for (const char* m : {"yes", "si", "no", "no"}) pairs.push_back(m);
    t->set("messages", pairs);
    EXPECT_EQ(int(call(t.ptr(), "get_message_count", {})), 2);
    EXPECT_EQ(U(call(t.ptr(), "get_message", {String("yes")})), "si");
    call(t.ptr(), "erase_message", {String("no")});
    Vector<String> left = t->get("messages");
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(U(left[0]), "yes");

    List<PropertyInfo> props;
    ClassDB::get_property_list("Translation", &props, true);
    ASSERT_EQ(props.size(), 2);
    EXPECT_EQ(U(props.front()->get().name), "messages");
    EXPECT_EQ(props.front()->get().usage, 1048581u);
    EXPECT_EQ(props.back()->get().type, Variant::STRING);
    EXPECT_EQ(props.back()->get().usage, 7u);

    TranslationServer server;
    call(&server, "add_translation", {Variant(t.ptr())});
    call(&server, "set_locale", {String("en_GB")});
    EXPECT_EQ(U(call(&server, "translate", {String("yes")})), "si");
    call(&server, "remove_translation", {Variant(t.ptr())});
    EXPECT_EQ(U(call(&server, "translate", {String("yes")})), "yes");
}
