#include "modules/ovscript/ovscript_parser.h"

#include "core/error_macros.h"

// --- Nodes and errors -------------------------------------------------------

void OVScriptParser::_set_error(const String& p_error, int p_line, int p_column) {
    if (error_set) return; // the first error of a parse is the one reported
    error = p_error;
    error_line = p_line < 0 ? tokenizer->get_token_line() : p_line;
    error_column = p_column < 0 ? tokenizer->get_token_column() : p_column;
    error_set = true;
}

bool OVScriptParser::_recover_from_completion() {
    if (!completion_found) return false;
    while (true) {
        const OVScriptTokenizer::Token t = tokenizer->get_token();
        if (t == OVScriptTokenizer::TK_NEWLINE || t == OVScriptTokenizer::TK_EOF || t == OVScriptTokenizer::TK_ERROR)
            break;
        tokenizer->advance(1);
    }
    completion_found = false;
    error_set = tokenizer->get_token() == OVScriptTokenizer::TK_ERROR;
    return true;
}

void OVScriptParser::_record_completion(CompletionType p_type) {
    completion_type = p_type;
    completion_class = current_class;
    completion_function = current_function;
    completion_block = current_block;
    completion_line = tokenizer->get_token_line();
    completion_found = true;
}

bool OVScriptParser::_enter_nesting() {
    if (nesting >= MAX_NESTING) {
        _set_error("Nesting too deep.");
        return false;
    }
    nesting++;
    return true;
}

// --- Entry points -------------------------------------------------------------

void OVScriptParser::clear() {
    while (list) {
        Node* n = list;
        list = n->next;
        memdelete(n);
    }
    head = nullptr;
    list = nullptr;

    error_set = false;
    validating = false;
    for_completion = false;
    completion_found = false;
    completion_type = COMPLETION_NONE;
    rpc_mode = MultiplayerAPI::RPC_MODE_DISABLED;
    current_class = nullptr;
    current_function = nullptr;
    current_block = nullptr;
    completion_node = nullptr;
    completion_class = nullptr;
    completion_function = nullptr;
    completion_block = nullptr;

    indent_level.clear();
    indent_level.push_back(IndentLevel(0, 0));
    error_line = 0;
    error_column = 0;
    pending_newline = -1;
    parenthesis = 0;
    current_export.type = Variant::NIL;
    check_types = true;
    dependencies_only = false;
    dependencies.clear();
    global_name_types.clear();
    error = "";
    body_only = false;
    nesting = 0;
}

void OVScriptParser::_parse_body_as_function(ClassNode* p_class) {
    FunctionNode* function = alloc_node<FunctionNode>();
    BlockNode* body = alloc_node<BlockNode>();
    body->parent_class = p_class;
    function->body = body;
    p_class->functions.push_back(function);
    current_function = function;
    current_block = body;
    _parse_block(body, false);
    current_block = nullptr;
    current_function = nullptr;
}

Error OVScriptParser::_parse(const String& p_base_path) {
    base_path = p_base_path;

    ClassNode* main_class = alloc_node<ClassNode>();
    main_class->initializer = alloc_node<BlockNode>();
    main_class->initializer->parent_class = main_class;
    main_class->ready = alloc_node<BlockNode>();
    main_class->ready->parent_class = main_class;
    current_class = main_class;

    if (body_only)
        _parse_body_as_function(main_class);
    else
        _parse_class(main_class);

    if (tokenizer->get_token() == OVScriptTokenizer::TK_ERROR) {
        error_set = false;
        _set_error("Parse error: " + tokenizer->get_token_error());
    }

    const bool early_error = error_set;
    if (error_set) {
        if (!for_completion) return ERR_PARSE_ERROR;
        error_set = false;
    }
    if (dependencies_only) return OK;

    _determine_inheritance(main_class);
    if (error_set) return ERR_PARSE_ERROR;

    current_class = main_class;
    current_function = nullptr;
    current_block = nullptr;
    if (for_completion) check_types = false;
    _check_class_level_types(main_class);
    if (error_set) return ERR_PARSE_ERROR;

    // The root's static functions first, then everything else.
    for (int i = 0; i < main_class->static_functions.size(); i++) {
        FunctionNode* f = main_class->static_functions[i];
        current_function = f;
        current_block = f->body;
        if (f->body) _check_block_types(f->body);
        current_function = nullptr;
        current_block = nullptr;
        if (error_set) return ERR_PARSE_ERROR;
    }
    current_class = main_class;
    _check_class_blocks_types(main_class, true);

    if (early_error) {
        error_set = true;
        return ERR_PARSE_ERROR;
    }
    return error_set ? ERR_PARSE_ERROR : OK;
}

Error OVScriptParser::_parse_with(OVScriptTokenizer* p_tokenizer, const String& p_base_path) {
    tokenizer = p_tokenizer;
    const Error ret = _parse(p_base_path);
    memdelete(p_tokenizer);
    tokenizer = nullptr;
    return ret;
}

namespace {

OVScriptTokenizerText* ovscript_text_tokenizer(const String& p_code) {
    OVScriptTokenizerText* tt = memnew(OVScriptTokenizerText);
    tt->set_code(p_code);
    return tt;
}

// Null with r_error set when the stream is refused.
OVScriptTokenizerBuffer* ovscript_buffer_tokenizer(const Vector<uint8_t>& p_bytecode, Error& r_error) {
    OVScriptTokenizerBuffer* tb = memnew(OVScriptTokenizerBuffer);
    r_error = tb->set_code_buffer(p_bytecode);
    if (r_error == OK) return tb;
    memdelete(tb);
    return nullptr;
}

} // namespace

Error OVScriptParser::parse(const String& p_code, const String& p_base_path, bool p_just_validate,
                            const String& p_self_path, bool p_for_completion, Set<int>*, bool p_dependencies_only) {
    clear();
    self_path = p_self_path;
    validating = p_just_validate;
    for_completion = p_for_completion;
    dependencies_only = p_dependencies_only;
    return _parse_with(ovscript_text_tokenizer(p_code), p_base_path);
}

Error OVScriptParser::parse_bytecode(const Vector<uint8_t>& p_bytecode, const String& p_base_path,
                                     const String& p_self_path) {
    clear();
    self_path = p_self_path;
    Error err;
    OVScriptTokenizerBuffer* tb = ovscript_buffer_tokenizer(p_bytecode, err);
    return tb ? _parse_with(tb, p_base_path) : err;
}

Error OVScriptParser::parse_function_body(const String& p_code, const String& p_base_path, const String& p_self_path,
                                          bool p_for_completion) {
    clear();
    self_path = p_self_path;
    for_completion = p_for_completion;
    body_only = true;
    return _parse_with(ovscript_text_tokenizer(p_code), p_base_path);
}

Error OVScriptParser::parse_function_body_bytecode(const Vector<uint8_t>& p_bytecode, const String& p_base_path,
                                                   const String& p_self_path) {
    clear();
    self_path = p_self_path;
    Error err;
    OVScriptTokenizerBuffer* tb = ovscript_buffer_tokenizer(p_bytecode, err);
    if (!tb) return err;
    body_only = true;
    return _parse_with(tb, p_base_path);
}

bool OVScriptParser::is_tool_script() const {
    return head && head->type == Node::TYPE_CLASS && static_cast<const ClassNode*>(head)->tool;
}

const OVScriptParser::Node* OVScriptParser::get_parse_tree() const { return head; }

OVScriptParser::OVScriptParser() { clear(); }

OVScriptParser::~OVScriptParser() { clear(); }
