#include <gtest/gtest.h>

#include <string>

#include "core/io/resource_loader.h"
#include "core/os/main_loop.h"
#include "core/project_settings.h"
#include "core/script_language.h"
#include "core/translation.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_names_setup.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"
#include "tests/support/toy_script.h"

using orvik::test::ReportCatcher;

namespace {

using orvik::test::U;

} // namespace

TEST(Translation, LocalesAreStandardisedOrRefused) {
    orvik::test::ensure_string_names();
    struct Case {
        const char* given;
        const char* stored;
        bool reported;
    } cases[] = {
        {"en-US", "en_US", false}, {"in", "id", false}, {"en_XX", "en", false},
        {"xx_YY", "fr", true},     {"x", "fr", true},
    };
    for (const Case& c : cases) {
        ReportCatcher catcher;
        Translation t;
        t.set_locale("fr");
        t.set_locale(c.given);
        EXPECT_EQ(U(t.get_locale()), c.stored) << c.given;
        EXPECT_EQ(catcher.count() > 0, c.reported) << c.given;
    }
    ReportCatcher catcher;
    Translation t;
    t.set_locale("xx_YY");
    EXPECT_TRUE(catcher.has_message_containing("Invalid locale: xx."));
}

TEST(Translation, MessagesAndPairs) {
    orvik::test::ensure_string_names();
    Translation t;
    t.add_message("Hello", "Hola");
    t.add_message("Hello", "Buenas");
    EXPECT_EQ(t.get_message_count(), 1);
    EXPECT_EQ(U(t.get_message("Hello")), "Buenas");
    EXPECT_TRUE(t.get_message("Missing").empty());
    t.erase_message("Missing");
    EXPECT_EQ(t.get_message_count(), 1);

    ReportCatcher catcher;
    Vector<String> odd;
    for (const char* s : {"a", "b", "c"}) odd.push_back(s);
    t._set_messages(odd);
    EXPECT_EQ(t.get_message_count(), 1);
    EXPECT_TRUE(catcher.has_error("Condition \"msg_count % 2\" is true."));
    odd.push_back("d");
    t._set_messages(odd);
    EXPECT_EQ(t.get_message_count(), 3);
    Vector<String> pairs = t._get_messages();
    ASSERT_EQ(pairs.size(), 6);
    for (int i = 0; i < pairs.size(); i += 2) EXPECT_EQ(U(t.get_message(pairs.get(i))), U(pairs.get(i + 1)));

    catcher.clear();
    EXPECT_EQ(U(t.get_context_message("Hello", "menu")), "Buenas");
    EXPECT_TRUE(catcher.has_message_containing("Translation class doesn't handle context.") ||
                catcher.has_error("Translation class doesn't handle context."));
}

TEST(ContextTranslation, ContextsAreKeptApart) {
    orvik::test::ensure_string_names();
    ContextTranslation t;
    t.add_context_message("Open", "Abrir", "menu");
    EXPECT_EQ(U(t.get_context_message("Open", "menu")), "Abrir");
    EXPECT_TRUE(t.get_context_message("Open", "").empty());
    EXPECT_TRUE(t.get_message("Open").empty());
    EXPECT_TRUE(t.get_context_message("Open", "file").empty());
    t.add_context_message("Save", "Guardar", "");
    EXPECT_EQ(U(t.get_message("Save")), "Guardar");
}

TEST(TranslationServer, LocaleTableAndRenames) {
    orvik::test::ensure_string_names();
    TranslationServer ts;
    Vector<String> all = TranslationServer::get_all_locales();
    ASSERT_EQ(all.size(), 373);
    EXPECT_EQ(U(all.get(0)), "aa");
    EXPECT_EQ(U(all.get(372)), "zu_ZA");
    EXPECT_EQ(TranslationServer::get_all_locale_names().size(), 373);
    EXPECT_EQ(U(ts.get_locale_name("pr")), "Pirate");
    EXPECT_EQ(U(ts.get_locale_name("nb")), "Norwegian Bokm\xc3\xa5l");
    EXPECT_EQ(U(ts.get_locale_name("tzm_MA")), "Central Atlas Tamazight (Marrocos)");
    EXPECT_EQ(U(ts.get_locale_name("xx")), "");

    struct Case {
        const char* given;
        const char* locale;
        size_t reports;
    } cases[] = {
        {"en-GB", "en_GB", 0}, {"iw", "he", 0},    {"C", "en", 0}, {"no", "nb", 0},
        {"EN", "en", 1},       {"en_XX", "en", 0}, {"", "en", 2},
    };
    for (const Case& c : cases) {
        ReportCatcher catcher;
        ts.set_locale("fr");
        ts.set_locale(c.given);
        EXPECT_EQ(U(ts.get_locale()), c.locale) << c.given;
        EXPECT_EQ(catcher.count(), c.reports) << c.given;
    }
}

namespace {

Ref<Translation> make_translation(const char* p_locale) {
    Ref<Translation> t;
    t.instance();
    t->set_locale(p_locale);
    return t;
}

} // namespace

TEST(TranslationServer, ExactMatchWinsThenLanguageThenFallback) {
    orvik::test::ensure_variant_setup();
    TranslationServer ts;
    Ref<Translation> en = make_translation("en"), en_us = make_translation("en_US"), fr = make_translation("fr");
    en->add_message("greet", "hello");
    en_us->add_message("greet", "howdy");
    ts.add_translation(en);
    ts.add_translation(en_us);
    ts.add_translation(fr);
    ts.add_translation(fr); // held once

    ts.set_locale("en_US");
    EXPECT_EQ(U(ts.translate("greet")), "howdy");
    ts.set_locale("en_GB");
    std::string near = U(ts.translate("greet"));
    EXPECT_EQ(near, (en.ptr() < en_us.ptr()) ? "hello" : "howdy") << "the first same-language translation in set order";
    EXPECT_EQ(U(ts.translate("unknown")), "unknown");

    ts.set_locale("de");
    ts.set_fallback_locale("en");
    EXPECT_EQ(U(ts.translate("greet")), "hello");
    ts.set_fallback_locale("");
    EXPECT_EQ(U(ts.translate("greet")), "greet");

    ts.add_translation(make_translation("en")); // the server keeps it alive
    Array loaded = ts.get_loaded_locales();
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(U(String(loaded[0])), "en");
    EXPECT_EQ(U(String(loaded[1])), "en_US");
    EXPECT_EQ(U(String(loaded[2])), "fr");

    ReportCatcher catcher;
    ts.add_translation(Ref<Translation>());
    EXPECT_EQ(U(ts.translate("greet")), "greet");
    EXPECT_EQ(ts.get_loaded_locales().size(), 0);
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.reports()[0].error, "Condition \"t.is_null()\" is true. Returned: p_message");
    EXPECT_EQ(catcher.reports()[1].error, "Condition \"t.is_null()\" is true. Returned: Array()");
    ts.remove_translation(Ref<Translation>());

    Ref<ContextTranslation> tool;
    tool.instance();
    tool->add_context_message("Quit", "Salir", "");
    Ref<Translation> tool_base;
    tool_base = tool;
    ts.set_tool_translation(tool_base);
    ts.clear();
    EXPECT_EQ(U(ts.tool_translate("Quit", "")), "Salir");
    EXPECT_EQ(U(RTR("Quit")), "Salir");
    EXPECT_EQ(U(RTR("Other")), "Other");
    ts.set_tool_translation(Ref<Translation>());
}

TEST(TranslationServer, RtrWithoutAServerIsTheText) {
    EXPECT_EQ(U(RTR("Plain")), "Plain");
}

namespace {

// Counts the notifications the main loop hears.
struct CountingLoop : MainLoop {
    int translation_changed = 0;
    void _notification(int p_what) {
        if (p_what == NOTIFICATION_TRANSLATION_CHANGED) translation_changed++;
    }
    ORVCLASS(CountingLoop, MainLoop);
};

} // namespace

TEST(TranslationServer, LocaleChangesReachTheMainLoopAndSettingsConfigureTheServer) {
    orvik::test::ensure_variant_setup();
    orvik::test::TestOS& os = orvik::test::test_os();
    CountingLoop loop;
    os.main_loop = &loop;
    TranslationServer ts;
    ts.set_locale("xx_YY"); // falls back, and still tells the main loop
    Translation t;
    t.set_locale("de");
    {
        ReportCatcher catcher;
        t.set_locale("xx_YY"); // refused: nothing changes, nobody is told
    }
    EXPECT_EQ(loop.translation_changed, 2);

    ProjectSettings ps;
    ps.set_setting("locale/test", "  fr_CA ");
    ts.setup();
    EXPECT_EQ(U(ts.get_locale()), "fr_CA");
    EXPECT_EQ(U(ts.get_fallback_locale()), "en");
    EXPECT_TRUE(ps.has_setting("locale/fallback"));
    ps.set_setting("locale/test", "");
    ps.set_setting("locale/fallback", "de");
    ts.setup();
    EXPECT_EQ(U(ts.get_fallback_locale()), "de");
    EXPECT_EQ(loop.translation_changed, 4);
    os.main_loop = nullptr;
    std::string from_setup = U(ts.get_locale());
    ts.set_locale(os.get_locale()); // without a test locale, the system's
    EXPECT_EQ(from_setup, U(ts.get_locale()));
}

namespace {

// Answers "_get_message" with the source in upper case when it defines it.
struct ShoutingScript : orvik::test::ToyScriptInstance {
    bool defines = true;
    Variant call(const StringName& p_method, const Variant** p_args, int p_argcount,
                 Variant::CallError& r_error) override {
        if (!defines || p_method != StringName("_get_message") || p_argcount != 1) {
            r_error.error = Variant::CallError::CALL_ERROR_INVALID_METHOD;
            return Variant();
        }
        r_error.error = Variant::CallError::CALL_OK;
        return String(*p_args[0]).to_upper();
    }
};

} // namespace

TEST(Translation, AScriptAnswersInsteadOfTheTable) {
    orvik::test::ensure_variant_setup();
    Ref<Translation> t = make_translation("en");
    t->add_message("hi", "hello");
    ShoutingScript* script = memnew(ShoutingScript);
    t->set_script_and_instance(RefPtr(memnew(Reference)), script);
    EXPECT_EQ(U(t->get_message("hi")), "HI");
    script->defines = false;
    EXPECT_TRUE(t->get_message("hi").empty()); // the table is not consulted
    t->set_script(RefPtr());
    EXPECT_EQ(U(t->get_message("hi")), "hello");
}

namespace {

// Reads "<locale>.tr" as an empty translation for that locale, and any
// ".plain" path as a resource that is not a translation.
class LocaleFileLoader : public ResourceFormatLoader {
    ORVCLASS(LocaleFileLoader, ResourceFormatLoader)

public:
    RES load(const String& p_path, const String&, Error* r_error) override {
        if (r_error) *r_error = OK;
        if (p_path.get_extension() == "plain") {
            Ref<Resource> plain;
            plain.instance();
            return plain;
        }
        Ref<Translation> t;
        t.instance();
        t->set_locale(p_path.get_file().get_basename());
        return t;
    }
    void get_recognized_extensions(List<String>* p_extensions) const override {
        p_extensions->push_back("tr");
        p_extensions->push_back("plain");
    }
};

PoolVector<String> paths(std::initializer_list<const char*> p_paths) {
    PoolVector<String> out;
    for (const char* p : p_paths) out.push_back(p);
    return out;
}

} // namespace

TEST(TranslationServer, LoadsTheTranslationsTheSettingsListForItsLocale) {
    orvik::test::ensure_variant_setup();
    Ref<LocaleFileLoader> loader;
    loader.instance();
    ResourceLoader::add_resource_format_loader(loader);
    {
        ProjectSettings ps;
        ps.set_setting("locale/translations", paths({"res://de.tr", "res://nothing.plain"}));
        ps.set_setting("locale/translations_fi", paths({"res://fi.tr", "res://missing.other"}));
        ps.set_setting("locale/translations_fil", paths({"res://fil.tr"}));
        ps.set_setting("locale/translations_en", paths({"res://en.tr"}));

        TranslationServer ts;
        ts.set_locale("fil");
        ASSERT_EQ(U(ts.get_locale()), "fil");
        ReportCatcher catcher;
        ts.load_translations();
        Array loaded = ts.get_loaded_locales();
        ASSERT_EQ(loaded.size(), 3);
        EXPECT_EQ(U(String(loaded[0])), "de");
        EXPECT_EQ(U(String(loaded[1])), "fi");
        EXPECT_EQ(U(String(loaded[2])), "fil");

        ts.clear();
        ts.set_locale("en");
        ts.load_translations();
        loaded = ts.get_loaded_locales();
        ASSERT_EQ(loaded.size(), 2);
        EXPECT_EQ(U(String(loaded[1])), "en");
    }
    ResourceLoader::remove_resource_format_loader(loader);
}
