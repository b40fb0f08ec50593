// The registry of script languages and of the global script classes.

#include "core/project_settings.h"
#include "core/script_language.h"

ScriptLanguage* ScriptServer::_languages[MAX_LANGUAGES] = {};
int ScriptServer::_language_count = 0;
bool ScriptServer::languages_finished = false;
void (*ScriptServer::edit_request_func)(const String&) = nullptr;
bool ScriptServer::scripting_enabled = true;
bool ScriptServer::reload_scripts_on_save = false;

namespace {

const char* const GLOBAL_SCRIPT_CLASSES_SETTING = "_global_script_classes";

} // namespace

HashMap<StringName, ScriptServer::GlobalScriptClass, StringName::Hasher>& ScriptServer::global_classes() {
    // Never destroyed: names may be released during static destruction,
    // after the name table has gone. finish_languages empties it.
    static auto* table = new HashMap<StringName, GlobalScriptClass, StringName::Hasher>();
    return *table;
}

// --- Languages ---------------------------------------------------------------------------

ScriptLanguage* ScriptServer::get_language(int p_idx) {
    ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
    return _languages[p_idx];
}

void ScriptServer::register_language(ScriptLanguage* p_language) {
    ERR_FAIL_COND(_language_count >= MAX_LANGUAGES);
    _languages[_language_count++] = p_language;
}

void ScriptServer::unregister_language(ScriptLanguage* p_language) {
    for (int i = 0; i < _language_count; i++) {
        if (_languages[i] != p_language) continue;
        _language_count--;
        if (i < _language_count) {
            _languages[i] = _languages[_language_count];
            _languages[_language_count] = p_language;
        }
        return;
    }
}

void ScriptServer::thread_enter() {
    for (int i = 0; i < _language_count; i++) _languages[i]->thread_enter();
}

void ScriptServer::thread_exit() {
    for (int i = 0; i < _language_count; i++) _languages[i]->thread_exit();
}

void ScriptServer::init_languages() {
    global_classes_clear();
    ProjectSettings* settings = ProjectSettings::get_singleton();
    if (settings && settings->has_setting(GLOBAL_SCRIPT_CLASSES_SETTING)) {
        const Array script_classes = settings->get(GLOBAL_SCRIPT_CLASSES_SETTING);
        for (int i = 0; i < script_classes.size(); i++) {
            const Dictionary c = script_classes[i];
            if (!c.has("class") || !c.has("language") || !c.has("path") || !c.has("base")) continue;
            add_global_class(c["class"], c["base"], c["language"], c["path"]);
        }
    }
    for (int i = 0; i < _language_count; i++) _languages[i]->init();
}

void ScriptServer::finish_languages() {
    for (int i = 0; i < _language_count; i++) _languages[i]->finish();
    global_classes_clear();
    languages_finished = true;
}

// --- Global classes -----------------------------------------------------------------------

void ScriptServer::global_classes_clear() {
    global_classes().clear();
}

void ScriptServer::add_global_class(const StringName& p_class, const StringName& p_base,
                                    const StringName& p_language, const String& p_path) {
    // Named as the refusal reports it.
    const auto& global_classes = ScriptServer::global_classes();
    ERR_FAIL_COND_MSG(p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class),
                      "Cyclic inheritance in script class.");
    GlobalScriptClass& g = ScriptServer::global_classes()[p_class];
    g.language = p_language;
    g.path = p_path;
    g.base = p_base;
}

void ScriptServer::remove_global_class(const StringName& p_class) {
    global_classes().erase(p_class);
}

bool ScriptServer::is_global_class(const StringName& p_class) {
    return global_classes().has(p_class);
}

StringName ScriptServer::get_global_class_language(const StringName& p_class) {
    const auto& global_classes = ScriptServer::global_classes();
    ERR_FAIL_COND_V(!global_classes.has(p_class), StringName());
    return global_classes.get(p_class).language;
}

String ScriptServer::get_global_class_path(const String& p_class) {
    const auto& global_classes = ScriptServer::global_classes();
    ERR_FAIL_COND_V(!global_classes.has(p_class), String());
    return global_classes.get(p_class).path;
}

StringName ScriptServer::get_global_class_base(const String& p_class) {
    const auto& global_classes = ScriptServer::global_classes();
    ERR_FAIL_COND_V(!global_classes.has(p_class), StringName());
    return global_classes.get(p_class).base;
}

StringName ScriptServer::get_global_class_native_base(const String& p_class) {
    const auto& global_classes = ScriptServer::global_classes();
    ERR_FAIL_COND_V(!global_classes.has(p_class), StringName());
    // Re-registering a class with a new base can close a cycle that the
    // check of add_global_class does not see; the walk must still end.
    Set<StringName> visited;
    visited.insert(p_class);
    String base = global_classes.get(p_class).base;
    while (global_classes.has(base)) {
        ERR_FAIL_COND_V_MSG(visited.has(base), StringName(), "Cyclic inheritance in script class.");
        visited.insert(base);
        base = global_classes.get(base).base;
    }
    return base;
}

void ScriptServer::get_global_class_list(List<StringName>* r_global_classes) {
    List<StringName> classes;
    const StringName* key = nullptr;
    while ((key = global_classes().next(key))) classes.push_back(*key);
    classes.sort_custom<StringName::AlphCompare>();
    for (const List<StringName>::Element* E = classes.front(); E; E = E->next()) r_global_classes->push_back(E->get());
}

namespace {

// Two tables are equal when every entry has the same keys, in the same
// order, with equal values. (Hashes may collide and hide a change.)
bool global_class_arrays_equal(const Array& p_a, const Array& p_b) {
    if (p_a.size() != p_b.size()) return false;
    for (int i = 0; i < p_a.size(); i++) {
        if (p_a[i].get_type() != Variant::DICTIONARY || p_b[i].get_type() != Variant::DICTIONARY) {
            if (!(p_a[i] == p_b[i])) return false;
            continue;
        }
        const Dictionary a = p_a[i];
        const Dictionary b = p_b[i];
        const Array keys_a = a.keys();
        const Array keys_b = b.keys();
        if (!(Variant(keys_a) == Variant(keys_b))) return false;
        for (int k = 0; k < keys_a.size(); k++) {
            const Variant va = a[keys_a[k]];
            const Variant vb = b[keys_a[k]];
            if (va.get_type() != vb.get_type() || !(va == vb)) return false;
        }
    }
    return true;
}

} // namespace

void ScriptServer::save_global_classes() {
    List<StringName> gc;
    get_global_class_list(&gc);
    Array gcarr;
    for (const List<StringName>::Element* E = gc.front(); E; E = E->next()) {
        const GlobalScriptClass& g = global_classes().get(E->get());
        Dictionary d;
        d["class"] = String(E->get());
        d["language"] = String(g.language);
        d["path"] = g.path;
        d["base"] = g.base;
        gcarr.push_back(d);
    }

    ProjectSettings* settings = ProjectSettings::get_singleton();
    ERR_FAIL_NULL(settings);
    Array old;
    if (settings->has_setting(GLOBAL_SCRIPT_CLASSES_SETTING)) old = settings->get(GLOBAL_SCRIPT_CLASSES_SETTING);
    if ((!old.empty() || gcarr.empty()) && global_class_arrays_equal(old, gcarr)) return;

    if (gcarr.empty()) {
        if (settings->has_setting(GLOBAL_SCRIPT_CLASSES_SETTING)) settings->clear(GLOBAL_SCRIPT_CLASSES_SETTING);
    } else {
        settings->set(GLOBAL_SCRIPT_CLASSES_SETTING, gcarr);
    }
    // Settings that were never set up from a project folder have nowhere to
    // go: saving them would drop a project file into the working folder.
    if (settings->get_resource_path().empty()) return;
    settings->save(); // a failed save reports itself and keeps the old file
}
