#include "drivers/gles3/shader_gles3.h"

#include <cstring>

#include "core/error_macros.h"
#include "core/print_string.h"
#include "core/variant.h"

ShaderGLES3* ShaderGLES3::active = nullptr;
uint32_t ShaderGLES3::active_compiles_count = 0;
int ShaderGLES3::max_simultaneous_compiles = 0;
bool ShaderGLES3::parallel_compile_supported = false;
uint64_t ShaderGLES3::current_frame = 0;
uint32_t* ShaderGLES3::compiles_started_this_frame = nullptr;
uint32_t* ShaderGLES3::max_frame_compiles_in_progress = nullptr;

// How long a GL info log may be when the GL reports no length.
static constexpr int SHADER_GLES3_DEFAULT_LOG_LENGTH = 4096;

ShaderGLES3::ShaderGLES3() = default;

ShaderGLES3::~ShaderGLES3() {
    finish();
    for (auto& entry : version_map) delete entry.second;
    version_map.clear();
}

// Cuts a template at its markers: the text before each marker ends one
// section, the search for the next marker goes on behind it.
static void shader_gles3_cut_sections(const char* p_code, const char* const* p_markers, int p_marker_count,
                                      std::string* r_sections) {
    std::string rest = p_code ? p_code : "";
    for (int i = 0; i < p_marker_count; ++i) {
        size_t pos = rest.find(p_markers[i]);
        if (pos == std::string::npos) {
            r_sections[i] = rest;
            return;
        }
        r_sections[i] = rest.substr(0, pos);
        rest = rest.substr(pos + strlen(p_markers[i]));
    }
    r_sections[p_marker_count] = rest;
}

void ShaderGLES3::setup(const char** p_conditional_defines, int p_conditional_count, const char** p_uniform_names,
                        int p_uniform_count, const AttributePair* p_attribute_pairs, int p_attribute_count,
                        const TexUnitPair* p_texunit_pairs, int p_texunit_pair_count, const UBOPair* p_ubo_pairs,
                        int p_ubo_pair_count, const Feedback* p_feedback, int p_feedback_count,
                        const char* p_vertex_code, const char* p_fragment_code, int p_vertex_code_start,
                        int p_fragment_code_start) {
    ERR_FAIL_COND(version);
    current_key = VersionKey();
    requested_key = VersionKey();
    conditional_defines = p_conditional_defines;
    conditional_count = p_conditional_count;
    uniform_names = p_uniform_names;
    uniform_count = p_uniform_count;
    attribute_pairs = p_attribute_pairs;
    attribute_pair_count = p_attribute_count;
    texunit_pairs = p_texunit_pairs;
    texunit_pair_count = p_texunit_pair_count;
    ubo_pairs = p_ubo_pairs;
    ubo_count = p_ubo_pair_count;
    feedbacks = p_feedback;
    feedback_count = p_feedback_count;
    vertex_code = p_vertex_code;
    fragment_code = p_fragment_code;
    vertex_code_start = p_vertex_code_start;
    fragment_code_start = p_fragment_code_start;

    static const char* const vertex_markers[] = {"\nMATERIAL_UNIFORMS", "\nVERTEX_SHADER_GLOBALS",
                                                 "\nVERTEX_SHADER_CODE"};
    static const char* const fragment_markers[] = {"\nMATERIAL_UNIFORMS", "\nFRAGMENT_SHADER_GLOBALS",
                                                   "\nLIGHT_SHADER_CODE", "\nFRAGMENT_SHADER_CODE"};
    for (std::string& s : vertex_sections) s.clear();
    for (std::string& s : fragment_sections) s.clear();
    shader_gles3_cut_sections(vertex_code, vertex_markers, 3, vertex_sections);
    shader_gles3_cut_sections(fragment_code, fragment_markers, 4, fragment_sections);

    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    max_texture_image_units = units;
}

void ShaderGLES3::_set_conditional(int p_which, bool p_value) {
    ERR_FAIL_INDEX(p_which, conditional_count);
    if (p_value)
        requested_key.conditional_bits |= (1u << p_which);
    else
        requested_key.conditional_bits &= ~(1u << p_which);
}

bool ShaderGLES3::_get_conditional(int p_which) const {
    ERR_FAIL_INDEX_V(p_which, conditional_count, false);
    return requested_key.conditional_bits & (1u << p_which);
}

int ShaderGLES3::_get_uniform(int p_which) const {
    ERR_FAIL_INDEX_V(p_which, uniform_count, -1);
    ERR_FAIL_COND_V(!version, -1);
    return version->uniform_locations[p_which];
}

int ShaderGLES3::get_uniform_location(int p_index) const {
    ERR_FAIL_COND_V(!version, -1);
    ERR_FAIL_INDEX_V(p_index, uniform_count, -1);
    return version->uniform_locations[p_index];
}

int ShaderGLES3::get_uniform_location(const String& p_name) const {
    ERR_FAIL_COND_V(!version, -1);
    return glGetUniformLocation(version->ids.main, p_name.ascii().get_data());
}

static std::string shader_gles3_ascii(const String& p_text) {
    return p_text.ascii().get_data();
}

ShaderGLES3::Version* ShaderGLES3::get_current_version(bool& r_async_forbidden) {
    (void)r_async_forbidden;
    VersionKey effective = current_key;
    if (effective.conditional_bits & UBERSHADER_BIT) effective.conditional_bits = UBERSHADER_BIT;

    Version* v = nullptr;
    CustomCode* cc = nullptr;
    auto found = version_map.find(effective);
    if (found != version_map.end()) {
        v = found->second;
        if (v->compile_state == STATE_RESTART) {
            v->binary_source = BINARY_SOURCE_NONE;
        } else if (effective.code_version == 0) {
            return v;
        } else {
            auto code = custom_code_map.find(effective.code_version);
            ERR_FAIL_COND_V(code == custom_code_map.end(), v);
            if (v->code_revision == code->second.revision) return v;
        }
        // A rebuild makes new GL objects: the old ones go first, so that
        // they are not lost.
        _release_version_objects(v);
    } else {
        v = new Version;
        v->key = effective;
        v->owner = this;
        v->uniform_locations.assign(size_t(uniform_count), -1);
        version_map[effective] = v;
    }

    std::vector<std::string> common;
    common.push_back("#version 330\n");
    common.push_back("#define GLES_OVER_GL\n");
    for (const std::string& define : custom_defines) {
        common.push_back(define);
        common.push_back("\n");
    }
    for (int i = 0; i < conditional_count; ++i) {
        if (effective.conditional_bits & (1u << i)) common.push_back(conditional_defines[i]);
    }
    if (effective.code_version) {
        auto code = custom_code_map.find(effective.code_version);
        if (code == custom_code_map.end()) {
            ERR_PRINT("Condition \"!custom_code_map.has(effective_version.code_version)\" is true. Returned: nullptr");
            return nullptr;
        }
        cc = &code->second;
        for (const std::string& define : cc->custom_defines) common.push_back(define);
        if (cc->revision != v->code_revision) {
            v->uniforms_ready = false;
            v->code_revision = cc->revision;
            v->async_mode = cc->async_mode;
        }
    }

    v->ids.main = glCreateProgram();
    ERR_FAIL_COND_V(v->ids.main == 0, nullptr);

    const std::string precision = "precision highp float;\nprecision highp int;\n";
    std::vector<std::string> vertex_pieces = common;
    vertex_pieces.push_back(precision);
    vertex_pieces.push_back(vertex_sections[0]);
    if (cc) vertex_pieces.push_back(shader_gles3_ascii(cc->uniforms));
    vertex_pieces.push_back(vertex_sections[1]);
    if (cc) vertex_pieces.push_back(shader_gles3_ascii(cc->vertex_globals));
    vertex_pieces.push_back(vertex_sections[2]);
    if (cc) vertex_pieces.push_back(shader_gles3_ascii(cc->vertex));
    vertex_pieces.push_back(vertex_sections[3]);

    std::vector<std::string> fragment_pieces = common;
    fragment_pieces.push_back(precision);
    fragment_pieces.push_back(fragment_sections[0]);
    if (cc) fragment_pieces.push_back(shader_gles3_ascii(cc->uniforms));
    fragment_pieces.push_back(fragment_sections[1]);
    if (cc) fragment_pieces.push_back(shader_gles3_ascii(cc->fragment_globals));
    fragment_pieces.push_back(fragment_sections[2]);
    if (cc) fragment_pieces.push_back(shader_gles3_ascii(cc->light));
    fragment_pieces.push_back(fragment_sections[3]);
    if (cc) fragment_pieces.push_back(shader_gles3_ascii(cc->fragment));
    fragment_pieces.push_back(fragment_sections[4]);

    auto source = [](GLuint p_shader, const std::vector<std::string>& p_pieces) {
        std::vector<const char*> strings;
        strings.reserve(p_pieces.size());
        for (const std::string& piece : p_pieces) strings.push_back(piece.c_str());
        glShaderSource(p_shader, GLsizei(strings.size()), strings.data(), nullptr);
    };
    v->ids.vertex_id = glCreateShader(GL_VERTEX_SHADER);
    source(v->ids.vertex_id, vertex_pieces);
    v->ids.fragment_id = glCreateShader(GL_FRAGMENT_SHADER);
    source(v->ids.fragment_id, fragment_pieces);
    v->binary_source = BINARY_SOURCE_LOCAL;
    v->compile_state = STATE_SOURCES_SET;

    if (cc) cc->built_variants.insert(effective.conditional_bits);
    return v;
}

bool ShaderGLES3::_process_program_state(Version* p_version, bool p_async_forbidden) {
    (void)p_async_forbidden;
    // Without background compilation every step runs at once.
    for (;;) {
        switch (p_version->compile_state) {
            case STATE_SOURCES_SET:
                glCompileShader(p_version->ids.vertex_id);
                glCompileShader(p_version->ids.fragment_id);
                p_version->compile_state = STATE_BOTH_COMPILING;
                if (compiles_started_this_frame) *compiles_started_this_frame += 2;
                break;
            case STATE_VERTEX_COMPILING:
            case STATE_FRAGMENT_COMPILING:
            case STATE_BOTH_COMPILING:
                if (!_complete_compile(p_version->ids)) {
                    p_version->ids = Version::Ids();
                    p_version->compile_state = STATE_FAILED;
                    return false;
                }
                p_version->compile_state = STATE_LINKING;
                break;
            case STATE_LINKING:
                if (!_complete_link(p_version->ids)) {
                    p_version->ids = Version::Ids();
                    p_version->compile_state = STATE_FAILED;
                    return false;
                }
                p_version->compile_state = STATE_READY;
                p_version->uniforms_ready = false;
                return true;
            case STATE_READY:
                return true;
            default:
                return false;
        }
    }
}

bool ShaderGLES3::_complete_compile(const Version::Ids& p_ids) {
    struct Stage {
        GLuint id;
        const char* empty_log;
        const char* failed;
    };
    const Stage stages[2] = {
        {p_ids.vertex_id, "Vertex shader compilation failed with empty log", ": Vertex Program Compilation Failed:\n"},
        {p_ids.fragment_id, "Fragment shader compilation failed with empty log",
         ": Fragment Program Compilation Failed:\n"},
    };
    for (const Stage& stage : stages) {
        GLint status = 0;
        glGetShaderiv(stage.id, GL_COMPILE_STATUS, &status);
        if (status == GL_TRUE) continue;
        GLint length = 0;
        glGetShaderiv(stage.id, GL_INFO_LOG_LENGTH, &length);
        if (length < 0) {
            glDeleteShader(p_ids.fragment_id);
            glDeleteShader(p_ids.vertex_id);
            glDeleteProgram(p_ids.main);
            ERR_PRINT(stage.empty_log);
            return false;
        }
        if (length == 0) length = SHADER_GLES3_DEFAULT_LOG_LENGTH;
        std::vector<char> log(size_t(length) + 1, 0);
        glGetShaderInfoLog(stage.id, length, nullptr, log.data());
        String error = get_shader_name() + stage.failed + String(log.data());
        _display_error_with_code(error, stage.id);
        ERR_PRINT(error);
        glDeleteShader(p_ids.fragment_id);
        glDeleteShader(p_ids.vertex_id);
        glDeleteProgram(p_ids.main);
        return false;
    }

    glAttachShader(p_ids.main, p_ids.fragment_id);
    glAttachShader(p_ids.main, p_ids.vertex_id);
    for (int i = 0; i < attribute_pair_count; ++i)
        glBindAttribLocation(p_ids.main, GLuint(attribute_pairs[i].index), attribute_pairs[i].name);
    if (feedback_count) {
        std::vector<const char*> names;
        for (int i = 0; i < feedback_count; ++i) {
            int conditional = feedbacks[i].conditional;
            if (conditional == -1 || (current_key.conditional_bits & (1u << conditional)))
                names.push_back(feedbacks[i].name);
        }
        if (!names.empty())
            glTransformFeedbackVaryings(p_ids.main, GLsizei(names.size()), names.data(), GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(p_ids.main);
    return true;
}

bool ShaderGLES3::_complete_link(const Version::Ids& p_ids) {
    GLint status = 0;
    glGetProgramiv(p_ids.main, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return true;
    GLint length = 0;
    glGetProgramiv(p_ids.main, GL_INFO_LOG_LENGTH, &length);
    if (length < 0) {
        glDeleteShader(p_ids.fragment_id);
        glDeleteShader(p_ids.vertex_id);
        glDeleteProgram(p_ids.main);
        ERR_PRINT("Condition \"iloglen < 0\" is true. Returned: false");
        return false;
    }
    if (length == 0) length = SHADER_GLES3_DEFAULT_LOG_LENGTH;
    std::vector<char> log(size_t(length) + 1, 0);
    glGetProgramInfoLog(p_ids.main, length, nullptr, log.data());
    ERR_PRINT(get_shader_name() + ": Program LINK FAILED:\n" + String(log.data()));
    glDeleteShader(p_ids.fragment_id);
    glDeleteShader(p_ids.vertex_id);
    glDeleteProgram(p_ids.main);
    return false;
}

void ShaderGLES3::_display_error_with_code(const String& p_error, GLuint p_shader_id) {
    GLint length = 0;
    glGetShaderiv(p_shader_id, GL_SHADER_SOURCE_LENGTH, &length);
    std::vector<char> text(size_t(length > 0 ? length : 0) + 1, 0);
    if (length > 0) glGetShaderSource(p_shader_id, length, nullptr, text.data());
    std::string source(text.data());
    int line = 1;
    size_t start = 0;
    for (;;) {
        size_t end = source.find('\n', start);
        std::string piece = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
        print_line(vformat("%4d | %s", line, String(piece.c_str())));
        if (end == std::string::npos) break;
        start = end + 1;
        ++line;
    }
    ERR_PRINT(p_error);
}

void ShaderGLES3::_setup_uniforms(CustomCode* p_cc) const {
    GLuint program = version->ids.main;
    for (int i = 0; i < uniform_count; ++i)
        version->uniform_locations[size_t(i)] = glGetUniformLocation(program, uniform_names[i]);
    for (int i = 0; i < texunit_pair_count; ++i) {
        GLint location = glGetUniformLocation(program, texunit_pairs[i].name);
        if (location < 0) continue;
        int unit = texunit_pairs[i].index;
        glUniform1i(location, unit < 0 ? max_texture_image_units + unit : unit);
    }
    for (int i = 0; i < ubo_count; ++i) {
        GLuint index = glGetUniformBlockIndex(program, ubo_pairs[i].name);
        if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, GLuint(ubo_pairs[i].index));
    }
    if (p_cc) {
        version->texture_uniform_locations.assign(size_t(p_cc->texture_uniforms.size()), -1);
        for (int i = 0; i < p_cc->texture_uniforms.size(); ++i) {
            String name = p_cc->texture_uniforms[i];
            GLint location = glGetUniformLocation(program, name.ascii().get_data());
            version->texture_uniform_locations[size_t(i)] = location;
            glUniform1i(location, i + base_material_tex_index);
        }
    }
}

bool ShaderGLES3::bind() {
    return _bind(false);
}

bool ShaderGLES3::_bind(bool p_binding_fallback) {
    if (active == this && version && current_key.code_version == requested_key.code_version) {
        if (current_key.conditional_bits == requested_key.conditional_bits) return false;
        if ((current_key.conditional_bits & UBERSHADER_BIT) && (requested_key.conditional_bits & UBERSHADER_BIT)) {
            current_key = requested_key;
            return false;
        }
    }
    bool async_forbidden = !is_async_compilation_supported() || p_binding_fallback;
    current_key = requested_key;
    version = get_current_version(async_forbidden);
    if (!version) {
        ERR_PRINT("Condition \"!version\" is true. Returned: false");
        return false;
    }
    bool ready = _process_program_state(version, async_forbidden);
    if (version->compile_state == STATE_RESTART) {
        version = get_current_version(async_forbidden);
        ERR_FAIL_COND_V(!version, false);
        ready = _process_program_state(version, async_forbidden);
    }
    if (!ready) {
        version = nullptr;
        glUseProgram(0);
        active = nullptr;
        return false;
    }
    glUseProgram(version->ids.main);
    if (!version->uniforms_ready) {
        CustomCode* cc = nullptr;
        auto code = custom_code_map.find(current_key.code_version);
        if (current_key.code_version && code != custom_code_map.end()) cc = &code->second;
        _setup_uniforms(cc);
        version->uniforms_ready = true;
    }
    active = this;
    return true;
}

void ShaderGLES3::unbind() {
    version = nullptr;
    glUseProgram(0);
    active = nullptr;
}

void ShaderGLES3::_release_version_objects(Version* p_version) {
    if (p_version->compiling) {
        p_version->compiling = false;
        active_compiles_count -= (p_version->compile_state == STATE_BOTH_COMPILING) ? 2 : 1;
    }
    if (p_version->ids.vertex_id) glDeleteShader(p_version->ids.vertex_id);
    if (p_version->ids.fragment_id) glDeleteShader(p_version->ids.fragment_id);
    if (p_version->ids.main) glDeleteProgram(p_version->ids.main);
    p_version->ids = Version::Ids();
}

void ShaderGLES3::_dispose_program(Version* p_version) {
    _release_version_objects(p_version);
    p_version->compile_state = STATE_FAILED;
}

void ShaderGLES3::finish() {
    if (version && active == this) {
        glUseProgram(0);
        active = nullptr;
    }
    version = nullptr;
    for (auto& entry : version_map) _dispose_program(entry.second);
    ERR_FAIL_COND(active_compiles_count != 0);
}

void ShaderGLES3::clear_caches() {
    finish();
    for (auto& entry : version_map) delete entry.second;
    version_map.clear();
    custom_code_map.clear();
    version = nullptr;
    next_custom_code_id = 1;
}

uint32_t ShaderGLES3::create_custom_shader() {
    uint32_t id = next_custom_code_id++;
    CustomCode& cc = custom_code_map[id];
    cc.revision = 1;
    return id;
}

void ShaderGLES3::set_custom_shader_code(uint32_t p_code_id, const String& p_vertex, const String& p_vertex_globals,
                                         const String& p_fragment, const String& p_light,
                                         const String& p_fragment_globals, const String& p_uniforms,
                                         const Vector<StringName>& p_texture_uniforms,
                                         const std::vector<std::string>& p_custom_defines,
                                         AsyncMode p_async_mode) {
    auto found = custom_code_map.find(p_code_id);
    ERR_FAIL_COND(found == custom_code_map.end());
    CustomCode& cc = found->second;
    cc.vertex = p_vertex;
    cc.vertex_globals = p_vertex_globals;
    cc.fragment = p_fragment;
    cc.light = p_light;
    cc.fragment_globals = p_fragment_globals;
    cc.uniforms = p_uniforms;
    cc.texture_uniforms = p_texture_uniforms;
    cc.custom_defines = p_custom_defines;
    cc.async_mode = p_async_mode;
    cc.revision++;
}

void ShaderGLES3::free_custom_shader(uint32_t p_code_id) {
    auto found = custom_code_map.find(p_code_id);
    ERR_FAIL_COND(found == custom_code_map.end());
    if (current_key.code_version == p_code_id) {
        current_key.code_version = 0;
        unbind();
    }
    for (uint32_t bits : found->second.built_variants) {
        VersionKey key;
        key.conditional_bits = bits;
        key.code_version = p_code_id;
        auto v = version_map.find(key);
        if (v == version_map.end()) {
            ERR_PRINT("Condition \"!version_map.has(key)\" is true. Continuing.");
            continue;
        }
        // Nothing compiles in the background yet, so no job can still
        // write into the record: it goes at once.
        _dispose_program(v->second);
        if (version == v->second) version = nullptr;
        delete v->second;
        version_map.erase(v);
    }
    custom_code_map.erase(found);
}

bool ShaderGLES3::is_custom_code_ready_for_render(uint32_t p_code_id) {
    if (p_code_id == 0 || !is_async_compilation_supported() || get_ubershader_flags_uniform() == -1) return true;
    auto found = custom_code_map.find(p_code_id);
    ERR_FAIL_COND_V(found == custom_code_map.end(), false);
    if (found->second.async_mode != ASYNC_MODE_HIDDEN) return true;
    VersionKey key;
    key.conditional_bits = requested_key.conditional_bits;
    key.code_version = p_code_id;
    auto v = version_map.find(key);
    if (v == version_map.end()) return false;
    return v->second->code_revision == found->second.revision && v->second->compile_state == STATE_READY;
}

void ShaderGLES3::set_uniform_value(int p_uniform, float p_value) const {
    int location = _get_uniform(p_uniform);
    if (location >= 0) glUniform1f(location, p_value);
}

void ShaderGLES3::set_uniform_value(int p_uniform, int p_value) const {
    int location = _get_uniform(p_uniform);
    if (location >= 0) glUniform1i(location, p_value);
}

void ShaderGLES3::set_uniform_value(int p_uniform, bool p_value) const {
    int location = _get_uniform(p_uniform);
    if (location >= 0) glUniform1i(location, p_value ? 1 : 0);
}

void ShaderGLES3::set_uniform_value(int p_uniform, const Vector2& p_value) const {
    int location = _get_uniform(p_uniform);
    if (location >= 0) glUniform2f(location, p_value.x, p_value.y);
}

void ShaderGLES3::set_uniform_value(int p_uniform, const Vector3& p_value) const {
    int location = _get_uniform(p_uniform);
    if (location >= 0) glUniform3f(location, p_value.x, p_value.y, p_value.z);
}

void ShaderGLES3::set_uniform_value(int p_uniform, const Color& p_value) const {
    int location = _get_uniform(p_uniform);
    if (location >= 0) glUniform4f(location, p_value.r, p_value.g, p_value.b, p_value.a);
}

void ShaderGLES3::set_uniform_value(int p_uniform, const Rect2& p_value) const {
    int location = _get_uniform(p_uniform);
    if (location >= 0) glUniform4f(location, p_value.position.x, p_value.position.y, p_value.size.x, p_value.size.y);
}

void ShaderGLES3::set_uniform_value(int p_uniform, const Transform2D& p_value) const {
    int location = _get_uniform(p_uniform);
    if (location < 0) return;
    const Transform2D& tr = p_value;
    const GLfloat matrix[16] = {tr.elements[0][0], tr.elements[0][1], 0, 0, tr.elements[1][0], tr.elements[1][1], 0, 0,
                                0, 0, 1, 0, tr.elements[2][0], tr.elements[2][1], 0, 1};
    glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

void ShaderGLES3::set_uniform_value(int p_uniform, const CameraMatrix& p_value) const {
    int location = _get_uniform(p_uniform);
    if (location < 0) return;
    GLfloat matrix[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) matrix[c * 4 + r] = GLfloat(p_value.matrix[c][r]);
    glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}
