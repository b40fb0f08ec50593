#include "core/translation.h"

#include "core/class_db.h"
#include "core/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/project_settings.h"
#include "core/script_language.h"
#include "core/print_string.h"
#include "core/sort_array.h"
#include "core/translation_locales.h"

// Objects that show text redraw it when the locale changes.
static void notify_translation_changed() {
    OS* os = OS::get_singleton();
    MainLoop* main_loop = os ? os->get_main_loop() : nullptr;
    if (main_loop) main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
}

// --- Translation -------------------------------------------------------------

void Translation::set_locale(const String& p_locale) {
    String univ_locale = TranslationServer::standardize_locale(p_locale);
    if (TranslationServer::is_locale_valid(univ_locale)) {
        locale = univ_locale;
    } else {
        String trimmed_locale = TranslationServer::get_language_code(univ_locale);
        ERR_FAIL_COND_MSG(!TranslationServer::is_locale_valid(trimmed_locale),
                          "Invalid locale: " + trimmed_locale + ".");
        locale = trimmed_locale;
    }
    notify_translation_changed();
}

void Translation::add_message(const StringName& p_src_text, const StringName& p_xlated_text) {
    translation_map[p_src_text] = p_xlated_text;
}

void Translation::add_context_message(const StringName& p_src_text, const StringName& p_xlated_text,
                                      const StringName& p_context) {
    if (p_context != StringName()) WARN_PRINT("Translation class doesn't handle context.");
    add_message(p_src_text, p_xlated_text);
}

StringName Translation::get_message(const StringName& p_src_text) const {
    // A script's answer replaces the table, even when it has no such method.
    if (ScriptInstance* si = get_script_instance()) {
        Variant src = String(p_src_text);
        const Variant* args[1] = {&src};
        Variant::CallError ce;
        Variant ret = si->call("_get_message", args, 1, ce);
        return ce.error == Variant::CallError::CALL_OK ? StringName(String(ret)) : StringName();
    }
    const Map<StringName, StringName>::Element* E = translation_map.find(p_src_text);
    if (!E) return StringName();
    return E->get();
}

StringName Translation::get_context_message(const StringName& p_src_text, const StringName& p_context) const {
    if (p_context != StringName()) WARN_PRINT("Translation class doesn't handle context.");
    return get_message(p_src_text);
}

void Translation::erase_message(const StringName& p_src_text) {
    translation_map.erase(p_src_text);
}

void Translation::get_message_list(Vector<StringName>* r_messages) const {
    for (const Map<StringName, StringName>::Element* E = translation_map.front(); E; E = E->next()) {
        r_messages->push_back(E->key());
    }
}

Vector<String> Translation::_get_messages() const {
    Vector<String> msgs;
    for (const Map<StringName, StringName>::Element* E = translation_map.front(); E; E = E->next()) {
        msgs.push_back(E->key());
        msgs.push_back(E->get());
    }
    return msgs;
}

void Translation::_set_messages(const Vector<String>& p_messages) {
    int msg_count = p_messages.size();
    ERR_FAIL_COND(msg_count % 2);
    for (int i = 0; i < msg_count; i += 2) add_message(p_messages.get(i), p_messages.get(i + 1));
}

Vector<String> Translation::_get_message_list() const {
    Vector<String> msgs;
    for (const Map<StringName, StringName>::Element* E = translation_map.front(); E; E = E->next()) {
        msgs.push_back(E->key());
    }
    return msgs;
}

void Translation::_bind_methods() {
    ClassDB::bind_method("set_locale", &Translation::set_locale);
    ClassDB::bind_method("get_locale", &Translation::get_locale);
    ClassDB::bind_method("add_message", &Translation::add_message);
    // The object's own lookup, so a derived translation answers with its override.
    ClassDB::bind_method("get_message", &Translation::get_message);
    ClassDB::bind_method("erase_message", &Translation::erase_message);
    ClassDB::bind_method("get_message_list", &Translation::_get_message_list);
    ClassDB::bind_method("get_message_count", &Translation::get_message_count);
    ClassDB::bind_method("_set_messages", &Translation::_set_messages);
    ClassDB::bind_method("_get_messages", &Translation::_get_messages);

    ClassDB::add_property("Translation",
                          PropertyInfo(Variant::POOL_STRING_ARRAY, "messages", PROPERTY_HINT_NONE, "",
                                       PROPERTY_USAGE_NOEDITOR | PROPERTY_USAGE_INTERNAL_ENTRY),
                          "_set_messages", "_get_messages");
    ClassDB::add_property("Translation", PropertyInfo(Variant::STRING, "locale"), "set_locale", "get_locale");
}

// --- ContextTranslation ----------------------------------------------------------

void ContextTranslation::add_context_message(const StringName& p_src_text, const StringName& p_xlated_text,
                                             const StringName& p_context) {
    if (p_context == StringName()) {
        add_message(p_src_text, p_xlated_text);
        return;
    }
    context_translation_map[p_context][p_src_text] = p_xlated_text;
}

StringName ContextTranslation::get_context_message(const StringName& p_src_text,
                                                   const StringName& p_context) const {
    if (p_context == StringName()) return get_message(p_src_text);
    const Map<StringName, Map<StringName, StringName>>::Element* context =
        context_translation_map.find(p_context);
    if (!context) return StringName();
    const Map<StringName, StringName>::Element* E = context->get().find(p_src_text);
    if (!E) return StringName();
    return E->get();
}

// --- TranslationServer -------------------------------------------------------------

TranslationServer* TranslationServer::singleton = nullptr;

static const char* const locale_renames[][2] = {
    {"in", "id"},
    {"iw", "he"},
    {"no", "nb"},
    {"C", "en"},
};

TranslationServer::TranslationServer() {
    singleton = this;
    for (const LocaleRow& row : LOCALE_TABLE) locale_name_map.insert(row.code, String::utf8(row.name));
}

TranslationServer::~TranslationServer() {
    if (singleton == this) singleton = nullptr;
}

String TranslationServer::standardize_locale(const String& p_locale) {
    String univ_locale = p_locale.replace("-", "_");
    for (const auto& rename : locale_renames) {
        if (univ_locale == rename[0]) return rename[1];
    }
    return univ_locale;
}

bool TranslationServer::is_locale_valid(const String& p_locale) {
    for (const LocaleRow& row : LOCALE_TABLE) {
        if (p_locale == row.code) return true;
    }
    return false;
}

String TranslationServer::get_language_code(const String& p_locale) {
    ERR_FAIL_COND_V_MSG(p_locale.length() < 2, p_locale, "Invalid locale '" + p_locale + "'.");
    int split = p_locale.find("_");
    if (split == -1) split = p_locale.find("-");
    if (split == -1) return p_locale;
    return p_locale.left(split);
}

Vector<String> TranslationServer::get_all_locales() {
    Vector<String> locales;
    for (const LocaleRow& row : LOCALE_TABLE) locales.push_back(row.code);
    return locales;
}

Vector<String> TranslationServer::get_all_locale_names() {
    Vector<String> names;
    for (const LocaleRow& row : LOCALE_TABLE) names.push_back(String::utf8(row.name));
    return names;
}

void TranslationServer::set_locale(const String& p_locale) {
    String univ_locale = standardize_locale(p_locale);
    if (is_locale_valid(univ_locale)) {
        locale = univ_locale;
    } else {
        String trimmed_locale = get_language_code(univ_locale);
        print_verbose("Unsupported locale '" + p_locale + "', falling back to '" + trimmed_locale + "'.");
        if (!is_locale_valid(trimmed_locale)) {
            ERR_PRINT("Unsupported locale '" + trimmed_locale + "', falling back to 'en'.");
            locale = "en";
        } else {
            locale = trimmed_locale;
        }
    }
    notify_translation_changed();
    // Resources loaded through a translation remap follow the new locale.
    ResourceLoader::reload_translation_remaps();
}

String TranslationServer::get_locale_name(const String& p_locale) const {
    const Map<String, String>::Element* E = locale_name_map.find(p_locale);
    if (!E) return String();
    return E->get();
}

Array TranslationServer::get_loaded_locales() const {
    Array locales;
    for (const Set<Ref<Translation>>::Element* E = translations.front(); E; E = E->next()) {
        const Ref<Translation>& t = E->get();
        ERR_FAIL_COND_V(t.is_null(), Array());
        String l = t->get_locale();
        if (!locales.has(l)) locales.push_back(l);
    }
    locales.sort();
    return locales;
}

void TranslationServer::setup() {
    String test = String(GLOBAL_DEF("locale/test", "")).strip_edges();
    if (!test.empty()) {
        set_locale(test);
    } else {
        OS* os = OS::get_singleton();
        set_locale(os ? os->get_locale() : String("en"));
    }
    fallback = GLOBAL_DEF("locale/fallback", "en");
}

bool TranslationServer::_load_translations(const String& p_setting) {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    if (!settings || !settings->has_setting(p_setting)) return false;
    const PoolVector<String> paths = settings->get(p_setting);
    for (int i = 0; i < paths.size(); i++) {
        Ref<Translation> translation = ResourceLoader::load(paths.get(i));
        if (translation.is_valid()) add_translation(translation);
    }
    return true;
}

void TranslationServer::load_translations() {
    const String current = locale;
    _load_translations("locale/translations");
    _load_translations("locale/translations_" + current.substr(0, 2));
    if (current.length() > 2) _load_translations("locale/translations_" + current);
}

void TranslationServer::_bind_methods() {
    ClassDB::bind_method("set_locale", &TranslationServer::set_locale);
    ClassDB::bind_method("get_locale", &TranslationServer::get_locale);
    ClassDB::bind_method("get_locale_name", &TranslationServer::get_locale_name);
    ClassDB::bind_method("translate", &TranslationServer::translate);
    ClassDB::bind_method("add_translation", &TranslationServer::add_translation);
    ClassDB::bind_method("remove_translation", &TranslationServer::remove_translation);
    ClassDB::bind_method("clear", &TranslationServer::clear);
    ClassDB::bind_method("get_loaded_locales", &TranslationServer::get_loaded_locales);
}

StringName TranslationServer::translate_in(const Set<Ref<Translation>>& p_set, const String& p_locale,
                                           const StringName& p_message, bool& r_null_entry) const {
    const String lang = get_language_code(p_locale);
    StringName res;
    bool near_match = false;
    for (const Set<Ref<Translation>>::Element* E = p_set.front(); E; E = E->next()) {
        const Ref<Translation>& t = E->get();
        if (t.is_null()) {
            r_null_entry = true;
            return StringName();
        }
        String l = t->get_locale();
        bool exact_match = (l == p_locale);
        if (!exact_match) {
            if (near_match) continue; // only an exact match may beat a near one
            if (get_language_code(l) != lang) continue;
        }
        StringName r = t->get_message(p_message);
        if (r.empty()) continue;
        res = r;
        if (exact_match) break;
        near_match = true;
    }
    return res;
}

StringName TranslationServer::translate(const StringName& p_message) const {
    ERR_FAIL_COND_V_MSG(locale.length() < 2, p_message,
                        "Could not translate message as configured locale '" + locale + "' is invalid.");
    bool null_entry = false;
    StringName res = translate_in(translations, locale, p_message, null_entry);
    if (!null_entry && res.empty() && fallback.length() >= 2)
        res = translate_in(translations, fallback, p_message, null_entry);
    if (null_entry) {
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"t.is_null()\" is true. Returned: p_message");
        return p_message;
    }
    if (res.empty()) return p_message;
    return res;
}

StringName TranslationServer::tool_translate(const StringName& p_message, const StringName& p_context) const {
    if (tool_translation.is_valid()) {
        StringName r = tool_translation->get_context_message(p_message, p_context);
        if (!r.empty()) return r;
    }
    return p_message;
}

StringName TranslationServer::doc_translate(const StringName& p_message) const {
    if (doc_translation.is_valid()) {
        StringName r = doc_translation->get_message(p_message);
        if (!r.empty()) return r;
    }
    return p_message;
}

String RTR(const String& p_text) {
    TranslationServer* ts = TranslationServer::get_singleton();
    if (!ts) return p_text;
    String rtr = ts->tool_translate(p_text, StringName());
    if (rtr.empty() || rtr == p_text) return ts->translate(p_text);
    return rtr;
}
