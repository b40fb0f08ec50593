#include "modules/ovscript/ovscript_loader.h"

#include "core/io/file_access_encrypted.h"
#include "core/os/file_access.h"
#include "modules/ovscript/ovscript_compiler.h"
#include "modules/ovscript/ovscript_language.h"
#include "modules/ovscript/ovscript_key.gen.h"

// --- OVScript file operations ------------------------------------------------------------

Error OVScript::load_source_code(const String& p_path) {
    Error err;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ, &err);
    ERR_FAIL_COND_V(err, err);
    const uint64_t len = f->get_len();
    PoolVector<uint8_t> buffer;
    buffer.resize(int(len + 1));
    PoolVector<uint8_t>::Write w = buffer.write();
    const uint64_t r = f->get_buffer(w.ptr(), len);
    f->close();
    memdelete(f);
    ERR_FAIL_COND_V(r != len, ERR_CANT_OPEN);
    w[len] = 0;
    String s;
    if (s.parse_utf8(reinterpret_cast<const char*>(w.ptr()))) {
        ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Script '" + p_path +
                                             "' contains invalid unicode (UTF-8), so it was not loaded. Please "
                                             "ensure that scripts are saved in valid UTF-8 unicode.");
    }
    source = s;
    path = p_path;
    return OK;
}

Error OVScript::load_byte_code(const String& p_path) {
    Vector<uint8_t> bytecode;
    if (p_path.ends_with("ove")) {
        FileAccess* fa = FileAccess::open(p_path, FileAccess::READ);
        ERR_FAIL_COND_V(!fa, ERR_CANT_OPEN);
        FileAccessEncrypted* fae = memnew(FileAccessEncrypted);
        Vector<uint8_t> key;
        key.resize(32);
        for (int i = 0; i < 32; i++) key.writer[i] = ovscript_encryption_key[i];
        const Error err = fae->open_and_parse(fa, key, FileAccessEncrypted::MODE_READ);
        if (err) {
            fa->close();
            memdelete(fa);
            memdelete(fae);
            ERR_FAIL_COND_V(err, err);
        }
        bytecode.resize(int(fae->get_len()));
        fae->get_buffer(bytecode.ptrw(), bytecode.size());
        fae->close();
        memdelete(fae);
    } else {
        bytecode = FileAccess::get_file_as_array(p_path);
    }
    ERR_FAIL_COND_V(bytecode.size() == 0, ERR_PARSE_ERROR);
    path = p_path;

    String basedir = path.empty() ? get_path() : path;
    if (!basedir.empty()) basedir = basedir.get_base_dir();

    valid = false;
    OVScriptParser parser;
    const CharString file = (path.empty() ? String("built-in") : path).utf8();
    Error err = parser.parse_bytecode(bytecode, basedir, get_path());
    if (err) {
        _err_print_error("OVScript::load_byte_code", file.get_data(), parser.get_error_line(),
                         ("Parse Error: " + parser.get_error()).utf8().get_data(), ERR_HANDLER_SCRIPT);
        ERR_FAIL_V(ERR_PARSE_ERROR);
    }
    OVScriptCompiler compiler;
    err = compiler.compile(&parser, this);
    if (err) {
        _err_print_error("OVScript::load_byte_code", file.get_data(), compiler.get_error_line(),
                         ("Compile Error: " + compiler.get_error()).utf8().get_data(), ERR_HANDLER_SCRIPT);
        ERR_FAIL_V(ERR_COMPILATION_FAILED);
    }
    valid = true;
    for (Map<StringName, Ref<OVScript>>::Element* e = subclasses.front(); e; e = e->next())
        _set_subclass_path(e->get(), path);
    return OK;
}

Vector<uint8_t> OVScript::get_as_byte_code() const { return OVScriptTokenizerBuffer::parse_code_string(source); }

// --- Loader ----------------------------------------------------------------------------

RES ResourceFormatLoaderOVScript::load(const String& p_path, const String& p_original_path, Error* r_error) {
    if (r_error) *r_error = ERR_FILE_CANT_OPEN;
    Ref<OVScript> script = memnew(OVScript);
    if (p_path.ends_with(".ove") || p_path.ends_with(".ovc")) {
        script->set_path(p_original_path, true);
        // The path actually read replaces the requested one in load_byte_code.
        const Error err = script->load_byte_code(p_path);
        ERR_FAIL_COND_V_MSG(err != OK, RES(), "Cannot load byte code from file '" + p_path + "'.");
    } else {
        const Error err = script->load_source_code(p_path);
        ERR_FAIL_COND_V_MSG(err != OK, RES(), "Cannot load source code from file '" + p_path + "'.");
        script->path = p_original_path;
        script->set_path(p_original_path, true);
        script->reload();
    }
    if (r_error) *r_error = OK;
    return script;
}

void ResourceFormatLoaderOVScript::get_recognized_extensions(List<String>* p_extensions) const {
    p_extensions->push_back("ov");
    p_extensions->push_back("ovc");
    p_extensions->push_back("ove");
}

bool ResourceFormatLoaderOVScript::handles_type(const String& p_type) const {
    return p_type == "Script" || p_type == "OVScript";
}

String ResourceFormatLoaderOVScript::get_resource_type(const String& p_path) const {
    const String el = p_path.get_extension().to_lower();
    if (el == "ov" || el == "ovc" || el == "ove") return "OVScript";
    return "";
}

void ResourceFormatLoaderOVScript::get_dependencies(const String& p_path, List<String>* p_dependencies, bool) {
    FileAccess* file = FileAccess::open(p_path, FileAccess::READ);
    ERR_FAIL_COND_MSG(!file, "Cannot open file '" + p_path + "'.");
    const String source = file->get_as_utf8_string();
    memdelete(file);
    if (source.empty()) return;
    OVScriptParser parser;
    if (parser.parse(source, p_path.get_base_dir(), true, p_path, false, nullptr, true) != OK) return;
    for (const List<String>::Element* e = parser.get_dependencies().front(); e; e = e->next())
        p_dependencies->push_back(e->get());
}

// --- Saver -----------------------------------------------------------------------------

Error ResourceFormatSaverOVScript::save(const String& p_path, const RES& p_resource, uint32_t) {
    Ref<OVScript> sqscr = p_resource;
    ERR_FAIL_COND_V(sqscr.is_null(), ERR_INVALID_PARAMETER);
    const String source = sqscr->get_source_code();
    Error err;
    FileAccess* file = FileAccess::open(p_path, FileAccess::WRITE, &err);
    ERR_FAIL_COND_V_MSG(err, err, "Cannot save OVScript file '" + p_path + "'.");
    file->store_string(source);
    if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
        memdelete(file);
        return ERR_CANT_CREATE;
    }
    file->close();
    memdelete(file);
    if (ScriptServer::is_reload_scripts_on_save_enabled())
        OVScriptLanguage::get_singleton()->reload_tool_script(p_resource, false);
    return OK;
}

bool ResourceFormatSaverOVScript::recognize(const RES& p_resource) const {
    return Object::cast_to<OVScript>(*p_resource) != nullptr;
}

void ResourceFormatSaverOVScript::get_recognized_extensions(const RES& p_resource,
                                                            List<String>* p_extensions) const {
    if (Object::cast_to<OVScript>(*p_resource)) p_extensions->push_back("ov");
}
