// The compile entry, the class level of every class of a file, the function
// pass, the script objects of inner classes and the conversion of parse-tree
// types into run-time types.

#include "modules/ovscript/ovscript_compiler.h"

#include "core/class_db.h"
#include "core/script_debugger.h"
#include "modules/ovscript/ovscript_language.h"

typedef OVScriptFunction F;
typedef OVScriptParser P;

OVScriptDataType OVScriptCompiler::_ovtype_from_datatype(const P::DataType& p_datatype, OVScript* p_owner) const {
    OVScriptDataType result;
    if (!p_datatype.has_type) return result;
    result.has_type = true;
    switch (p_datatype.kind) {
        case P::DataType::BUILTIN:
            result.kind = OVScriptDataType::BUILTIN;
            result.builtin_type = p_datatype.builtin_type;
            break;
        case P::DataType::NATIVE:
            result.kind = OVScriptDataType::NATIVE;
            result.native_type = p_datatype.native_type;
            break;
        case P::DataType::SCRIPT:
        case P::DataType::OVSCRIPT:
            if (p_datatype.script_type.is_null()) return OVScriptDataType();
            result.kind = p_datatype.kind == P::DataType::SCRIPT ? OVScriptDataType::SCRIPT : OVScriptDataType::OVSCRIPT;
            result.script_type_ref = p_datatype.script_type;
            result.script_type = result.script_type_ref.ptr();
            result.native_type = result.script_type->get_instance_base_type();
            break;
        case P::DataType::CLASS: {
            // Follow the inner classes down from the file's own script.
            List<StringName> names;
            for (const P::ClassNode* cn = p_datatype.class_type; cn && cn->owner; cn = cn->owner)
                names.push_front(cn->name);
            OVScript* script = main_script;
            for (const List<StringName>::Element* e = names.front(); e; e = e->next()) {
                const Map<StringName, Ref<OVScript>>::Element* sub = script->subclasses.find(e->get());
                if (!sub) {
                    ERR_PRINT("Parser bug: Cannot locate datatype class.");
                    return OVScriptDataType();
                }
                script = sub->get().ptr();
            }
            result.kind = OVScriptDataType::OVSCRIPT;
            result.script_type_ref = Ref<Script>(script);
            result.script_type = script;
            result.native_type = script->get_instance_base_type();
            break;
        }
        default:
            ERR_PRINT("Parser bug: converting unresolved type.");
            return OVScriptDataType();
    }
    // A script holds no counted reference to itself through its own types.
    if (result.script_type && result.script_type == p_owner) result.script_type_ref = Ref<Script>();
    return result;
}

void OVScriptCompiler::_make_scripts(OVScript* p_script, const P::ClassNode* p_class, bool p_keep_state) {
    Map<StringName, Ref<OVScript>> old_subclasses;
    if (p_keep_state) old_subclasses = p_script->subclasses;
    p_script->subclasses.clear();

    for (int i = 0; i < p_class->subclasses.size(); i++) {
        const P::ClassNode* sub = p_class->subclasses[i];
        const StringName name = sub->name;
        const String fully_qualified_name = p_script->fully_qualified_name + "::" + String(name);

        Ref<OVScript> subclass;
        if (const Map<StringName, Ref<OVScript>>::Element* e = old_subclasses.find(name)) {
            subclass = e->get();
        } else {
            Ref<OVScript> orphan = OVScriptLanguage::get_singleton()->get_orphan_subclass(fully_qualified_name);
            subclass = orphan.is_valid() ? orphan : Ref<OVScript>(memnew(OVScript));
        }
        subclass->_owner = p_script;
        subclass->fully_qualified_name = fully_qualified_name;
        p_script->subclasses.insert(name, subclass);
        _make_scripts(subclass.ptr(), sub, false);
    }
}

Error OVScriptCompiler::_parse_class_level(OVScript* p_script, const P::ClassNode* p_class, bool p_keep_state) {
    classes_in_progress.insert(p_script);

    if (p_class->owner && p_class->owner->owner && !finished_classes.has(p_script->_owner)) {
        if (classes_in_progress.has(p_script->_owner)) {
            _set_error("Cyclic class reference for '" + String(p_class->name) + "'.", p_class);
            return ERR_PARSE_ERROR;
        }
        const Error err = _parse_class_level(p_script->_owner, p_class->owner, p_keep_state);
        if (err) return err;
    }

    p_script->native = Ref<OVScriptNativeClass>();
    p_script->base = Ref<OVScript>();
    p_script->_base = nullptr;
    p_script->members.clear();
    p_script->constants.clear();
    for (Map<StringName, OVScriptFunction*>::Element* e = p_script->member_functions.front(); e; e = e->next())
        memdelete(e->get());
    p_script->member_functions.clear();
    p_script->member_indices.clear();
    p_script->member_info.clear();
    p_script->script_signals.clear();
    p_script->initializer = nullptr;
    p_script->tool = p_class->tool;
    p_script->name = p_class->name;

    const OVScriptDataType base_type = _ovtype_from_datatype(p_class->base_type);
    switch (base_type.kind) {
        case OVScriptDataType::NATIVE: {
            OVScriptLanguage* language = OVScriptLanguage::get_singleton();
            const Map<StringName, int>::Element* e = language->get_global_map().find(base_type.native_type);
            Ref<OVScriptNativeClass> native;
            if (e) native = Ref<OVScriptNativeClass>(language->get_global_array()[e->get()]);
            ERR_FAIL_COND_V(native.is_null(), ERR_BUG);
            p_script->native = native;
            break;
        }
        case OVScriptDataType::OVSCRIPT: {
            Ref<OVScript> base = Ref<OVScript>(base_type.script_type_ref);
            if (base.is_null()) base = Ref<OVScript>(Object::cast_to<OVScript>(base_type.script_type));
            ERR_FAIL_COND_V(base.is_null(), ERR_BUG);
            p_script->base = base;
            p_script->_base = base.ptr();
            if (p_class->base_type.kind == P::DataType::CLASS && !finished_classes.has(p_script->_base)) {
                if (classes_in_progress.has(p_script->_base)) {
                    _set_error("Cyclic class reference for '" + String(p_class->name) + "'.", p_class);
                    return ERR_PARSE_ERROR;
                }
                const Error err = _parse_class_level(p_script->_base, p_class->base_type.class_type, p_keep_state);
                if (err) return err;
            }
            p_script->member_indices = base->member_indices;
            break;
        }
        default:
            _set_error("Parser bug: invalid inheritance.", p_class);
            return ERR_BUG;
    }

    for (int i = 0; i < p_class->variables.size(); i++) {
        const P::ClassNode::Member& member = p_class->variables[i];
        const StringName name = member.identifier;

        OVScript::MemberInfo minfo;
        minfo.index = p_script->member_indices.size();
        minfo.setter = member.setter;
        minfo.getter = member.getter;
        minfo.rpc_mode = member.rpc_mode;
        minfo.data_type = _ovtype_from_datatype(member.data_type, p_script);

        PropertyInfo prop_info = minfo.data_type;
        prop_info.name = name;
        const PropertyInfo& export_info = member._export;
        if (export_info.type == Variant::NIL) {
            prop_info.usage = PROPERTY_USAGE_SCRIPT_VARIABLE;
        } else {
            if (!minfo.data_type.has_type) {
                prop_info.type = export_info.type;
                prop_info.class_name = export_info.class_name;
            }
            prop_info.hint = export_info.hint;
            prop_info.hint_string = export_info.hint_string;
            prop_info.usage = export_info.usage;
        }
        p_script->member_info[name] = prop_info;
        p_script->member_indices[name] = minfo;
        p_script->members.insert(name);
    }

    for (const Map<StringName, P::ClassNode::Constant>::Element* e = p_class->constant_expressions.front(); e;
         e = e->next()) {
        ERR_CONTINUE(e->get().expression->type != P::Node::TYPE_CONSTANT);
        p_script->constants.insert(e->key(), static_cast<const P::ConstantNode*>(e->get().expression)->value);
    }

    for (int i = 0; i < p_class->_signals.size(); i++) {
        const StringName name = p_class->_signals[i].name;
        for (OVScript* c = p_script; c; c = c->_base) {
            if (c->script_signals.has(name)) {
                _set_error("Signal '" + String(name) + "' redefined (in current or parent class)", p_class);
                return ERR_ALREADY_EXISTS;
            }
        }
        if (p_script->native.is_valid() && ClassDB::has_signal(p_script->native->get_name(), name)) {
            _set_error("Signal '" + String(name) + "' redefined (original in native class '" +
                           String(p_script->native->get_name()) + "')",
                       p_class);
            return ERR_ALREADY_EXISTS;
        }
        p_script->script_signals[name] = p_class->_signals[i].arguments;
    }

    classes_in_progress.erase(p_script);
    finished_classes.insert(p_script);

    for (int i = 0; i < p_class->subclasses.size(); i++) {
        const StringName name = p_class->subclasses[i]->name;
        Ref<OVScript>& subclass = p_script->subclasses[name];
        OVScript* subclass_ptr = subclass.ptr();
        if (!finished_classes.has(subclass_ptr) && !classes_in_progress.has(subclass_ptr)) {
            const Error err = _parse_class_level(subclass_ptr, p_class->subclasses[i], p_keep_state);
            if (err) return err;
        }
        p_script->constants.insert(name, Variant(subclass));
    }
    return OK;
}

void OVScriptCompiler::_fill_function(OVScriptFunction* gdfunc, CodeGen& codegen, OVScript* p_script,
                                      const P::FunctionNode* p_func, const Vector<int>& p_defarg_addr) {
    if (p_func) {
        gdfunc->is_static_func = p_func->_static;
        gdfunc->rpc_mode = p_func->rpc_mode;
        gdfunc->argument_types.resize(p_func->argument_types.size());
        for (int i = 0; i < p_func->argument_types.size(); i++)
            gdfunc->argument_types.writer[i] = _ovtype_from_datatype(p_func->argument_types[i], p_script);
        gdfunc->return_type = _ovtype_from_datatype(p_func->return_type, p_script);
    } else {
        gdfunc->return_type.has_type = true;
        gdfunc->return_type.kind = OVScriptDataType::BUILTIN;
        gdfunc->return_type.builtin_type = Variant::NIL;
    }

    gdfunc->constants.resize(codegen.constant_pool.size());
    for (const Variant* key = codegen.constant_pool.next(nullptr); key; key = codegen.constant_pool.next(key))
        gdfunc->constants.writer[codegen.constant_pool[*key]] = *key;
    gdfunc->constants_ptr = gdfunc->constants.empty() ? nullptr : gdfunc->constants.ptr();
    gdfunc->constant_count = gdfunc->constants.size();

    gdfunc->global_names.resize(codegen.name_pool.size());
    for (Map<StringName, int>::Element* e = codegen.name_pool.front(); e; e = e->next())
        gdfunc->global_names.writer[e->get()] = e->key();
    gdfunc->global_names_ptr = gdfunc->global_names.empty() ? nullptr : gdfunc->global_names.ptr();
    gdfunc->global_name_count = gdfunc->global_names.size();

    gdfunc->code = codegen.code;
    gdfunc->code_ptr = gdfunc->code.empty() ? nullptr : gdfunc->code.ptr();
    gdfunc->code_size = gdfunc->code.size();

    gdfunc->default_arguments = p_defarg_addr;
    gdfunc->default_argument_count = p_defarg_addr.empty() ? 0 : p_defarg_addr.size() - 1;
    gdfunc->default_argument_ptr = p_defarg_addr.empty() ? nullptr : gdfunc->default_arguments.ptr();

    gdfunc->argument_count = p_func ? p_func->arguments.size() : 0;
    gdfunc->stack_size = codegen.stack_size;
    gdfunc->call_size = codegen.call_size;
    gdfunc->script = p_script;
    gdfunc->source = source;
    gdfunc->initial_line = p_func ? p_func->line : 0;
    if (codegen.track_locals) {
        gdfunc->stack_debug.clear();
        for (const List<OVScriptFunction::StackDebug>::Element* e = codegen.local_debug.front(); e; e = e->next())
            gdfunc->stack_debug.push_back(e->get());
    }
}

Error OVScriptCompiler::_parse_function(OVScript* p_script, const P::ClassNode* p_class,
                                        const P::FunctionNode* p_func, bool p_for_ready) {
    CodeGen codegen;
    codegen.script = p_script;
    codegen.class_node = p_class;
    codegen.function_node = p_func;
    codegen.track_locals = ScriptDebugger::get_singleton() != nullptr;

    int stack_level = 0;
    if (p_func) {
        for (int i = 0; i < p_func->arguments.size(); i++) codegen.add_stack_identifier(p_func->arguments[i], i);
        stack_level = p_func->arguments.size();
    }
    codegen.reserve_slot(stack_level);

    const bool is_initializer = (!p_func && !p_for_ready) || (p_func && String(p_func->name) == "_init");
    if (is_initializer) {
        if (!p_func && p_class->extends_used && p_script->native.is_null()) {
            codegen.emit(F::OPCODE_CALL_SELF_BASE);
            codegen.emit(codegen.get_name_map_pos("_init"));
            codegen.emit(0);
            codegen.emit((F::ADDR_TYPE_STACK << F::ADDR_BITS) | 0);
        }
        if (p_class->initializer) {
            const Error err = _parse_block(codegen, p_class->initializer, stack_level);
            if (err) return err;
        }
    }
    if ((p_for_ready || (p_func && String(p_func->name) == "_ready")) && p_class->ready &&
        p_class->ready->statements.size()) {
        const Error err = _parse_block(codegen, p_class->ready, stack_level);
        if (err) return err;
    }

    Vector<int> defarg_addr;
    StringName func_name;
    if (p_func) {
        if (p_func->default_values.size()) {
            codegen.emit(F::OPCODE_JUMP_TO_DEF_ARGUMENT);
            defarg_addr.push_back(codegen.size());
            for (int i = 0; i < p_func->default_values.size(); i++) {
                if (_parse_expression(codegen, p_func->default_values[i], stack_level, true) < 0)
                    return ERR_PARSE_ERROR;
                defarg_addr.push_back(codegen.size());
            }
            defarg_addr.invert();
        }
        const Error err = _parse_block(codegen, p_func->body, stack_level);
        if (err) return err;
        func_name = p_func->name;
    } else {
        func_name = p_for_ready ? "_ready" : "_init";
    }
    codegen.emit(F::OPCODE_END);

    OVScriptFunction* gdfunc = memnew(OVScriptFunction);
    if (Map<StringName, OVScriptFunction*>::Element* old = p_script->member_functions.find(func_name))
        memdelete(old->get());
    p_script->member_functions[func_name] = gdfunc;
    gdfunc->name = func_name;
    _fill_function(gdfunc, codegen, p_script, p_func, defarg_addr);
    if (is_initializer) p_script->initializer = gdfunc;
    return OK;
}

Error OVScriptCompiler::_parse_class_blocks(OVScript* p_script, const P::ClassNode* p_class, bool p_keep_state) {
    bool has_initializer = false;
    bool has_ready = false;
    for (int i = 0; i < p_class->functions.size(); i++) {
        const String name = p_class->functions[i]->name;
        if (name == "_init") has_initializer = true;
        if (name == "_ready") has_ready = true;
        const Error err = _parse_function(p_script, p_class, p_class->functions[i]);
        if (err) return err;
    }
    for (int i = 0; i < p_class->static_functions.size(); i++) {
        const Error err = _parse_function(p_script, p_class, p_class->static_functions[i]);
        if (err) return err;
    }
    if (!has_initializer) {
        const Error err = _parse_function(p_script, p_class, nullptr);
        if (err) return err;
    }
    if (!has_ready && p_class->ready && p_class->ready->statements.size()) {
        const Error err = _parse_function(p_script, p_class, nullptr, true);
        if (err) return err;
    }
    for (int i = 0; i < p_class->subclasses.size(); i++) {
        const StringName name = p_class->subclasses[i]->name;
        Ref<OVScript>& subclass = p_script->subclasses[name];
        const Error err = _parse_class_blocks(subclass.ptr(), p_class->subclasses[i], p_keep_state);
        if (err) return err;
    }
    p_script->valid = true;
    return OK;
}

Error OVScriptCompiler::compile(const OVScriptParser* p_parser, OVScript* p_script, bool p_keep_state) {
    error_line = -1;
    error_column = -1;
    error = "";
    parser = p_parser;
    main_script = p_script;
    const P::Node* root = parser->get_parse_tree();
    ERR_FAIL_COND_V(!root || root->type != P::Node::TYPE_CLASS, ERR_INVALID_DATA);

    source = p_script->get_path();
    p_script->fully_qualified_name = p_script->path;
    const P::ClassNode* class_node = static_cast<const P::ClassNode*>(root);
    _make_scripts(p_script, class_node, p_keep_state);
    p_script->_owner = nullptr;
    const Error err = _parse_class_level(p_script, class_node, p_keep_state);
    if (err) return err;
    return _parse_class_blocks(p_script, class_node, p_keep_state);
}
