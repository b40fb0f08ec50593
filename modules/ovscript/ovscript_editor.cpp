// What an editing tool asks of the language: templates, new function text,
// delimiters, validation with the list of functions, and re-indentation.

#include "core/map.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/ovscript_parser.h"

String OVScriptLanguage::_get_processed_template(const String& p_template, const String& p_base_class_name) const {
    return p_template.replace("%INT_TYPE%", "")
        .replace("%STRING_TYPE%", "")
        .replace("%FLOAT_TYPE%", "")
        .replace("%VOID_RETURN%", "")
        .replace("%BASE%", p_base_class_name)
        .replace("%TS%", _get_indentation());
}

Ref<Script> OVScriptLanguage::get_template(const String&, const String& p_base_class_name) const {
    const String text = "extends %BASE%\n"
                        "\n"
                        "\n"
                        "# Declare member variables here. Examples:\n"
                        "# var a%INT_TYPE% = 2\n"
                        "# var b%STRING_TYPE% = \"text\"\n"
                        "\n"
                        "\n"
                        "# Called when the node enters the scene tree for the first time.\n"
                        "func _ready()%VOID_RETURN%:\n"
                        "%TS%pass # Replace with function body.\n"
                        "\n"
                        "\n"
                        "# Called every frame. 'delta' is the elapsed time since the previous frame.\n"
                        "#func _process(delta%FLOAT_TYPE%)%VOID_RETURN%:\n"
                        "#%TS%pass\n";
    Ref<OVScript> script;
    script.instance();
    script->set_source_code(_get_processed_template(text, p_base_class_name));
    return script;
}

void OVScriptLanguage::make_template(const String&, const String& p_base_class_name, Ref<Script>& p_script) {
    p_script->set_source_code(_get_processed_template(p_script->get_source_code(), p_base_class_name));
}

String OVScriptLanguage::make_function(const String&, const String& p_name, const PoolStringArray& p_args) const {
    String s = "func " + p_name + "(";
    for (int i = 0; i < p_args.size(); i++) {
        if (i > 0) s += ", ";
        s += p_args[i].get_slice(":", 0);
    }
    return s + "):\n" + _get_indentation() + "pass # Replace with function body.\n";
}

void OVScriptLanguage::get_comment_delimiters(List<String>* p_delimiters) const { p_delimiters->push_back("#"); }

void OVScriptLanguage::get_string_delimiters(List<String>* p_delimiters) const {
    p_delimiters->push_back("\"\"\" \"\"\"");
    p_delimiters->push_back("\" \"");
    p_delimiters->push_back("' '");
}

void OVScriptLanguage::get_recognized_extensions(List<String>* p_extensions) const {
    p_extensions->push_back("ov");
}

bool OVScriptLanguage::validate(const String& p_script, int& r_line_error, int& r_col_error, String& r_test_error,
                                const String& p_path, List<String>* r_functions, List<ScriptLanguage::Warning>*,
                                Set<int>* r_safe_lines) const {
    OVScriptParser parser;
    if (parser.parse(p_script, p_path.get_base_dir(), true, p_path, false, r_safe_lines) != OK) {
        r_line_error = parser.get_error_line();
        r_col_error = parser.get_error_column();
        r_test_error = parser.get_error();
        return false;
    }
    const OVScriptParser::Node* root = parser.get_parse_tree();
    ERR_FAIL_COND_V(!root || root->type != OVScriptParser::Node::TYPE_CLASS, false);
    const OVScriptParser::ClassNode* cl = static_cast<const OVScriptParser::ClassNode*>(root);

    Map<int, String> funcs;
    auto add_functions = [&funcs](const OVScriptParser::ClassNode* p_class, const String& p_prefix) {
        for (int i = 0; i < p_class->functions.size(); i++)
            funcs[p_class->functions[i]->line] = p_prefix + String(p_class->functions[i]->name);
        for (int i = 0; i < p_class->static_functions.size(); i++)
            funcs[p_class->static_functions[i]->line] = p_prefix + String(p_class->static_functions[i]->name);
    };
    add_functions(cl, "");
    for (int i = 0; i < cl->subclasses.size(); i++) add_functions(cl->subclasses[i], String(cl->subclasses[i]->name) + ".");
    if (r_functions) {
        for (const Map<int, String>::Element* e = funcs.front(); e; e = e->next())
            r_functions->push_back(e->get() + ":" + itos(e->key()));
    }
    return true;
}

void OVScriptLanguage::auto_indent_code(String& p_code, int p_from_line, int p_to_line) const {
    Vector<String> lines = p_code.split("\n");
    Vector<int> indent_stack;
    for (int i = 0; i < lines.size(); i++) {
        const String& line = lines[i];
        int tc = 0;
        while (tc < line.length() && (line[tc] == ' ' || line[tc] == '\t')) tc++;
        const String st = line.substr(tc, line.length()).strip_edges();
        if (st.empty() || st.begins_with("#")) continue;

        const int top = indent_stack.empty() ? 0 : indent_stack[indent_stack.size() - 1];
        if (tc > top) {
            indent_stack.push_back(tc);
        } else if (tc < top) {
            while (!indent_stack.empty() && indent_stack[indent_stack.size() - 1] > tc)
                indent_stack.resize(indent_stack.size() - 1);
            if (!indent_stack.empty() && indent_stack[indent_stack.size() - 1] != tc) indent_stack.push_back(tc);
        }
        if (i >= p_from_line) {
            String indented;
            for (int j = 0; j < indent_stack.size(); j++) indented += _get_indentation();
            lines.writer[i] = indented + st;
        } else if (i > p_to_line) {
            break;
        }
    }
    p_code = String("\n").join(lines);
}
