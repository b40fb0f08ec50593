#pragma once

// Translations of texts by locale. A Translation is a resource holding the
// messages of one locale; a ContextTranslation also tells messages apart by
// a context name. The TranslationServer knows the accepted locales, the
// current and fallback locale and the loaded translations, and picks among
// them.

#include "core/array.h"
#include "core/map.h"
#include "core/object.h"
#include "core/resource.h"
#include "core/set.h"
#include "core/string_name.h"
#include "core/ustring.h"
#include "core/vector.h"

class Translation : public Resource {
    ORVCLASS(Translation, Resource);

    String locale = "en";
    Map<StringName, StringName> translation_map;

protected:
    static void _bind_methods();

public:
    void set_locale(const String& p_locale);
    String get_locale() const { return locale; }

    void add_message(const StringName& p_src_text, const StringName& p_xlated_text);
    virtual void add_context_message(const StringName& p_src_text, const StringName& p_xlated_text,
                                     const StringName& p_context);
    virtual StringName get_message(const StringName& p_src_text) const;
    virtual StringName get_context_message(const StringName& p_src_text, const StringName& p_context) const;
    void erase_message(const StringName& p_src_text);

    void get_message_list(Vector<StringName>* r_messages) const;
    int get_message_count() const { return translation_map.size(); }

    // Pairs of source and translation, in message order.
    Vector<String> _get_messages() const;
    // Adds the pairs of an even-sized list; an odd size adds nothing.
    void _set_messages(const Vector<String>& p_messages);
    Vector<String> _get_message_list() const;

    String get_save_class() const override { return "Translation"; }
    String get_base_extension() const override { return "translation"; }

    Translation() = default;
};

class ContextTranslation : public Translation {
    ORVCLASS(ContextTranslation, Translation);

    Map<StringName, Map<StringName, StringName>> context_translation_map;

public:
    void add_context_message(const StringName& p_src_text, const StringName& p_xlated_text,
                             const StringName& p_context) override;
    StringName get_context_message(const StringName& p_src_text, const StringName& p_context) const override;
};

class TranslationServer : public Object {
    ORVCLASS(TranslationServer, Object);

    static TranslationServer* singleton;

    String locale = "en";
    String fallback;
    Set<Ref<Translation>> translations;
    Ref<Translation> tool_translation;
    Ref<Translation> doc_translation;
    Map<String, String> locale_name_map;

    StringName translate_in(const Set<Ref<Translation>>& p_set, const String& p_locale,
                            const StringName& p_message, bool& r_null_entry) const;
    // Adds the translations a setting lists; false when there is no such setting.
    bool _load_translations(const String& p_setting);

protected:
    static void _bind_methods();

public:
    static TranslationServer* get_singleton() { return singleton; }

    static String standardize_locale(const String& p_locale);
    static bool is_locale_valid(const String& p_locale);
    static String get_language_code(const String& p_locale);
    static Vector<String> get_all_locales();
    static Vector<String> get_all_locale_names();

    void set_locale(const String& p_locale);
    String get_locale() const { return locale; }
    void set_fallback_locale(const String& p_locale) { fallback = p_locale; }
    String get_fallback_locale() const { return fallback; }
    String get_locale_name(const String& p_locale) const;

    // A translation already held stays once. A null reference is held like
    // any other, and translating reports it until it is removed.
    void add_translation(const Ref<Translation>& p_translation) { translations.insert(p_translation); }
    void remove_translation(const Ref<Translation>& p_translation) { translations.erase(p_translation); }
    void clear() { translations.clear(); }

    // The distinct locales of the loaded translations, sorted.
    Array get_loaded_locales() const;

    StringName translate(const StringName& p_message) const;

    void set_tool_translation(const Ref<Translation>& p_translation) { tool_translation = p_translation; }
    StringName tool_translate(const StringName& p_message, const StringName& p_context) const;
    void set_doc_translation(const Ref<Translation>& p_translation) { doc_translation = p_translation; }
    StringName doc_translate(const StringName& p_message) const;

    // Takes the test locale (or the system's) and the fallback locale from
    // the project settings.
    void setup();
    // The translations the project lists for every locale, for the
    // language and for the exact locale; paths that do not load as a
    // translation are passed over.
    void load_translations();

    TranslationServer();
    ~TranslationServer() override;
    TranslationServer(const TranslationServer&) = delete;
    TranslationServer& operator=(const TranslationServer&) = delete;
};

// The engine's own user-facing texts: the tool translation first, then the
// server's translation; the text unchanged without a server.
String RTR(const String& p_text);
