// The language object: the global table, named globals, orphaned inner
// classes, the language's words and the class-name reader of script files.

#include "modules/ovscript/ovscript_language.h"

#include <cmath>

#include "core/class_db.h"
#include "core/engine.h"
#include "core/global_constants.h"
#include "core/os/file_access.h"
#include "core/os/thread.h"
#include "core/project_settings.h"
#include "core/script_debugger.h"
#include "modules/ovscript/ovscript_parser.h"

OVScriptLanguage* OVScriptLanguage::singleton = nullptr;

OVScriptLanguage::OVScriptLanguage() {
    ERR_FAIL_COND(singleton);
    singleton = this;
    strings._init = StringName("_init");
    strings._notification = StringName("_notification");
    strings._set = StringName("_set");
    strings._get = StringName("_get");
    strings._get_property_list = StringName("_get_property_list");
    strings._script_source = StringName("script/source");
    if (ProjectSettings::get_singleton()) {
        GLOBAL_DEF("debug/settings/ovscript/max_call_stack", 1024);
        ProjectSettings::get_singleton()->set_custom_property_info(
            "debug/settings/ovscript/max_call_stack",
            PropertyInfo(Variant::INT, "debug/settings/ovscript/max_call_stack", PROPERTY_HINT_RANGE,
                         "1024,4096,1,or_greater"));
    }
    if (ScriptDebugger::get_singleton()) {
        _debug_call_stack_max = ProjectSettings::get_singleton()
                                    ? int(ProjectSettings::get_singleton()->get("debug/settings/ovscript/max_call_stack"))
                                    : 1024;
        if (_debug_call_stack_max < 1) _debug_call_stack_max = 1024;
        _debug_call_stack = memnew_arr(StackLevel, _debug_call_stack_max + 1);
    }
}

OVScriptLanguage::~OVScriptLanguage() {
    if (_debug_call_stack) memdelete_arr(_debug_call_stack);
    if (singleton == this) singleton = nullptr;
}

void OVScriptLanguage::_add_global(const StringName& p_name, const Variant& p_value) {
    if (const Map<StringName, int>::Element* e = globals.find(p_name)) {
        // The index stays: code compiled earlier sees the new value.
        global_array.writer[e->get()] = p_value;
        _global_array = global_array.ptrw();
        return;
    }
    globals[p_name] = global_array.size();
    global_array.push_back(p_value);
    _global_array = global_array.ptrw();
}

void OVScriptLanguage::add_global_constant(const StringName& p_variable, const Variant& p_value) {
    _add_global(p_variable, p_value);
}

void OVScriptLanguage::add_named_global_constant(const StringName& p_name, const Variant& p_value) {
    named_globals[p_name] = p_value;
}

void OVScriptLanguage::remove_named_global_constant(const StringName& p_name) {
    ERR_FAIL_COND(!named_globals.has(p_name));
    named_globals.erase(p_name);
}

void OVScriptLanguage::init() {
    for (int i = 0; i < GlobalConstants::get_global_constant_count(); i++)
        _add_global(StringName(GlobalConstants::get_global_constant_name(i)),
                    GlobalConstants::get_global_constant_value(i));

    _add_global("PI", 3.141592653589793);
    _add_global("TAU", 6.283185307179586);
    _add_global("INF", double(INFINITY));
    _add_global("NAN", double(NAN));

    List<StringName> class_list;
    ClassDB::get_class_list(&class_list);
    for (const List<StringName>::Element* e = class_list.front(); e; e = e->next()) {
        StringName n = e->get();
        String s = String(n);
        if (s.begins_with("_")) n = s.substr(1, s.length());
        if (globals.has(n)) continue;
        Ref<OVScriptNativeClass> nc = memnew(OVScriptNativeClass(e->get()));
        _add_global(n, Variant(nc.ptr()));
    }

    if (Engine::get_singleton()) {
        List<Engine::Singleton> singletons;
        Engine::get_singleton()->get_singletons(&singletons);
        for (const List<Engine::Singleton>::Element* e = singletons.front(); e; e = e->next())
            _add_global(e->get().name, Variant(e->get().ptr));
    }
}

void OVScriptLanguage::add_orphan_subclass(const String& p_qualified_name, const ObjectID& p_subclass) {
    orphan_subclasses[p_qualified_name] = p_subclass;
}

Ref<OVScript> OVScriptLanguage::get_orphan_subclass(const String& p_qualified_name) {
    Map<String, ObjectID>::Element* e = orphan_subclasses.find(p_qualified_name);
    if (!e) return Ref<OVScript>();
    const ObjectID id = e->get();
    orphan_subclasses.erase(p_qualified_name);
    Object* obj = ObjectDB::get_instance(id);
    return Ref<OVScript>(Object::cast_to<OVScript>(obj));
}

// --- Words ----------------------------------------------------------------------------

void OVScriptLanguage::get_reserved_words(List<String>* p_words) const {
    static const char* const words[] = {
        "and", "in", "not", "or", "false", "float", "int", "bool", "null", "PI", "TAU", "INF", "NAN", "self",
        "true", "void", "as", "assert", "breakpoint", "class", "class_name", "extends", "is", "func", "preload",
        "setget", "signal", "tool", "yield", "const", "enum", "export", "onready", "static", "var", "break",
        "continue", "if", "elif", "else", "for", "pass", "return", "match", "while", "remote", "sync", "master",
        "puppet", "slave", "remotesync", "mastersync", "puppetsync"};
    for (const char* w : words) p_words->push_back(w);
    for (int i = 0; i < OVScriptFunctions::FUNC_MAX; i++)
        p_words->push_back(OVScriptFunctions::get_func_name(OVScriptFunctions::Function(i)));
}

bool OVScriptLanguage::is_control_flow_keyword(String p_keyword) const {
    return p_keyword == "break" || p_keyword == "continue" || p_keyword == "elif" || p_keyword == "else" ||
           p_keyword == "if" || p_keyword == "for" || p_keyword == "match" || p_keyword == "pass" ||
           p_keyword == "return" || p_keyword == "while";
}

Script* OVScriptLanguage::create_script() const { return memnew(OVScript); }

int OVScriptLanguage::find_function(const String& p_function, const String& p_code) const {
    const Vector<String> lines = p_code.split("\n");
    for (int i = 0; i < lines.size(); i++) {
        String line = lines[i].strip_edges();
        if (line.begins_with("static ")) line = line.substr(7, line.length()).strip_edges();
        if (!line.begins_with("func ")) continue;
        line = line.substr(5, line.length()).strip_edges();
        if (line.begins_with(p_function) && line.substr(p_function.length(), 1).strip_edges().begins_with("("))
            return i + 1;
    }
    return -1;
}

void OVScriptLanguage::get_public_functions(List<MethodInfo>* p_functions) const {
    for (int i = 0; i < OVScriptFunctions::FUNC_MAX; i++) {
        MethodInfo mi;
        mi.name = OVScriptFunctions::get_func_name(OVScriptFunctions::Function(i));
        p_functions->push_back(mi);
    }
}

void OVScriptLanguage::get_public_constants(List<Pair<String, Variant>>* p_constants) const {
    p_constants->push_back(Pair<String, Variant>("PI", 3.141592653589793));
    p_constants->push_back(Pair<String, Variant>("TAU", 6.283185307179586));
    p_constants->push_back(Pair<String, Variant>("INF", double(INFINITY)));
    p_constants->push_back(Pair<String, Variant>("NAN", double(NAN)));
}

// --- Class names of script files ---------------------------------------------------------

static String ovscript_read_text(const String& p_path) {
    Error err;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ, &err);
    if (err || !f) return String();
    const String text = f->get_as_utf8_string();
    memdelete(f);
    return text;
}

String OVScriptLanguage::get_global_class_name(const String& p_path, String* r_base_type,
                                               String* r_icon_path) const {
    Error err;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ, &err);
    if (err || !f) return String();
    const String source = f->get_as_utf8_string();
    memdelete(f);

    OVScriptParser parser;
    parser.parse(source, p_path.get_base_dir(), true, p_path, false, nullptr, true);
    const OVScriptParser::Node* root = parser.get_parse_tree();
    if (!root || root->type != OVScriptParser::Node::TYPE_CLASS) return String();
    const OVScriptParser::ClassNode* c = static_cast<const OVScriptParser::ClassNode*>(root);

    if (r_icon_path) {
        if (c->icon_path.empty() || c->icon_path.is_abs_path()) {
            *r_icon_path = c->icon_path;
        } else {
            *r_icon_path = p_path.get_base_dir().plus_file(c->icon_path).simplify_path();
        }
    }
    if (r_base_type) {
        const OVScriptParser::ClassNode* subclass = c;
        String path = p_path;
        OVScriptParser subparser;
        while (subclass) {
            if (!subclass->extends_used) {
                *r_base_type = "Reference";
                break;
            }
            if (subclass->extends_file == StringName()) {
                if (subclass->extends_class.size() == 1) *r_base_type = subclass->extends_class[0];
                break;
            }
            if (subclass->extends_class.empty()) {
                get_global_class_name(subclass->extends_file, r_base_type);
                break;
            }
            const String extend_file = subclass->extends_file;
            const Vector<StringName> inner_names = subclass->extends_class;
            const String subsource = ovscript_read_text(extend_file);
            if (subsource.empty()) break;
            String subpath = extend_file;
            if (subpath.is_rel_path()) subpath = path.get_base_dir().plus_file(subpath).simplify_path();
            if (subparser.parse(subsource, subpath.get_base_dir(), true, subpath, false, nullptr, true) != OK) break;
            path = subpath;
            const OVScriptParser::Node* subroot = subparser.get_parse_tree();
            if (!subroot || subroot->type != OVScriptParser::Node::TYPE_CLASS) break;
            subclass = static_cast<const OVScriptParser::ClassNode*>(subroot);
            for (int i = 0; subclass && i < inner_names.size(); i++) {
                // The names after the file walk the inner classes from its root.
                const StringName& name = inner_names[i];
                const OVScriptParser::ClassNode* found = nullptr;
                for (int j = 0; j < subclass->subclasses.size(); j++) {
                    if (subclass->subclasses[j]->name == name) {
                        found = subclass->subclasses[j];
                        break;
                    }
                }
                subclass = found;
            }
        }
    }
    return c->name;
}
