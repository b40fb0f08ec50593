#pragma once

// The holder of one GL shader program family: a generated class passes its
// tables of conditionals, uniforms, texture units, uniform blocks and
// transform-feedback varyings and its two GLSL templates to setup; the
// holder then builds one GL program per combination of enabled conditionals
// and attached material code (a version) when a caller binds it, sets its
// uniform locations, texture units and block bindings once, and reports
// compile and link failures with the numbered source.
//
// Versions are compiled on the rendering thread when they are bound. The
// background compile queue, the program binary cache and the ubershader
// fallback grow here later; until then asynchronous compilation counts as
// not supported and every bind compiles at once.

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/color.h"
#include "core/math/camera_matrix.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/string_name.h"
#include "core/ustring.h"
#include "core/vector.h"
#include "drivers/gles_common/gl_loader.h"

class ShaderGLES3 {
public:
    struct AttributePair {
        const char* name;
        int index;
    };
    struct TexUnitPair {
        const char* name;
        int index; // negative: counted back from the number of texture units
    };
    struct UBOPair {
        const char* name;
        int index;
    };
    struct Feedback {
        const char* name;
        int conditional; // -1: always captured
    };

    enum AsyncMode {
        ASYNC_MODE_VISIBLE,
        ASYNC_MODE_HIDDEN,
    };

    static constexpr uint32_t UBERSHADER_BIT = 1u << 31;

    struct VersionKey {
        uint32_t conditional_bits = 0;
        uint32_t code_version = 0;
        uint64_t key() const { return uint64_t(conditional_bits) | (uint64_t(code_version) << 32); }
        bool operator==(const VersionKey& p_other) const { return key() == p_other.key(); }
        bool is_subject_to_caching() const { return conditional_bits & UBERSHADER_BIT; }
    };
    struct VersionKeyHash {
        // A 64-to-32-bit integer mix; all arithmetic wraps modulo 2^64.
        static uint32_t hash(const VersionKey& p_key) {
            uint64_t v = p_key.key();
            v = (~v) + (v << 18);
            v = v ^ (v >> 31);
            v = v * 21;
            v = v ^ (v >> 11);
            v = v * 65;
            v = v ^ (v >> 22);
            return uint32_t(v);
        }
        size_t operator()(const VersionKey& p_key) const { return hash(p_key); }
    };

    enum CompileState {
        STATE_EMPTY,
        STATE_SOURCES_SET,
        STATE_VERTEX_COMPILING,
        STATE_FRAGMENT_COMPILING,
        STATE_BOTH_COMPILING,
        STATE_QUEUED,
        STATE_BINARY_IN_HAND,
        STATE_BINARY_FROM_CACHE,
        STATE_LINKING,
        STATE_FAILED,
        STATE_RESTART,
        STATE_READY,
    };
    enum BinarySource {
        BINARY_SOURCE_NONE,
        BINARY_SOURCE_LOCAL,
        BINARY_SOURCE_QUEUE,
        BINARY_SOURCE_CACHE,
    };

    struct CustomCode {
        String vertex;
        String vertex_globals;
        String fragment;
        String fragment_globals;
        String light;
        String uniforms;
        AsyncMode async_mode = ASYNC_MODE_VISIBLE;
        uint32_t revision = 0;
        Vector<StringName> texture_uniforms;
        std::vector<std::string> custom_defines;
        std::set<uint32_t> built_variants;
    };

    struct Version {
        struct Ids {
            GLuint main = 0;
            GLuint vertex_id = 0;
            GLuint fragment_id = 0;
        };
        VersionKey key;
        Ids ids;
        ShaderGLES3* owner = nullptr;
        uint32_t code_revision = 0;
        AsyncMode async_mode = ASYNC_MODE_VISIBLE;
        std::vector<GLint> uniform_locations;
        std::vector<GLint> texture_uniform_locations;
        bool uniforms_ready = false;
        uint64_t processed_frame = ~uint64_t(0);
        int compile_state = STATE_EMPTY;
        bool compiling = false; // linked into the compiling list
        int binary_source = BINARY_SOURCE_NONE;
        GLenum binary_format = 0;
        std::vector<uint8_t> binary_data;
        int queue_result = 0;
    };

    // Statics shared by every holder.
    static ShaderGLES3* active;
    static uint32_t active_compiles_count;
    static int max_simultaneous_compiles;
    static bool parallel_compile_supported;
    static uint64_t current_frame;
    static uint32_t* compiles_started_this_frame;
    static uint32_t* max_frame_compiles_in_progress;

    // Whether versions may be compiled in the background; not yet: every
    // version compiles when it is bound.
    static bool is_async_compilation_supported() { return false; }
    // One step of the background compiles; nothing is ever in flight yet.
    static void advance_async_shaders_compilation() {}

private:
    int uniform_count = 0;
    int texunit_pair_count = 0;
    int conditional_count = 0;
    int ubo_count = 0;
    int feedback_count = 0;
    int vertex_code_start = 0;
    int fragment_code_start = 0;
    int attribute_pair_count = 0;

    Version* version = nullptr;
    // Records never move while in the map: the map holds them by pointer.
    std::unordered_map<VersionKey, Version*, VersionKeyHash> version_map;
    std::map<uint32_t, CustomCode> custom_code_map;
    uint32_t next_custom_code_id = 1;

    VersionKey current_key;
    VersionKey requested_key;

    const char** conditional_defines = nullptr;
    const char** uniform_names = nullptr;
    const AttributePair* attribute_pairs = nullptr;
    const TexUnitPair* texunit_pairs = nullptr;
    const UBOPair* ubo_pairs = nullptr;
    const Feedback* feedbacks = nullptr;
    const char* vertex_code = nullptr;
    const char* fragment_code = nullptr;
    std::string fragment_sections[5];
    std::string vertex_sections[4];
    std::vector<std::string> custom_defines;

    int base_material_tex_index = 0;
    int max_texture_image_units = 0;

    Version* get_current_version(bool& r_async_forbidden);
    bool _process_program_state(Version* p_version, bool p_async_forbidden);
    bool _complete_compile(const Version::Ids& p_ids);
    bool _complete_link(const Version::Ids& p_ids);
    void _display_error_with_code(const String& p_error, GLuint p_shader_id);
    void _setup_uniforms(CustomCode* p_cc) const;
    void _dispose_program(Version* p_version);
    void _release_version_objects(Version* p_version);
    bool _bind(bool p_binding_fallback);

protected:
    void setup(const char** p_conditional_defines, int p_conditional_count, const char** p_uniform_names,
               int p_uniform_count, const AttributePair* p_attribute_pairs, int p_attribute_count,
               const TexUnitPair* p_texunit_pairs, int p_texunit_pair_count, const UBOPair* p_ubo_pairs,
               int p_ubo_pair_count, const Feedback* p_feedback, int p_feedback_count, const char* p_vertex_code,
               const char* p_fragment_code, int p_vertex_code_start, int p_fragment_code_start);

public:
    ShaderGLES3();
    virtual ~ShaderGLES3();
    ShaderGLES3(const ShaderGLES3&) = delete;
    ShaderGLES3& operator=(const ShaderGLES3&) = delete;

    virtual int get_ubershader_flags_uniform() const { return -1; }
    virtual String get_shader_name() const = 0;
    virtual void init() = 0;

    void _set_conditional(int p_which, bool p_value);
    bool _get_conditional(int p_which) const;
    int _get_uniform(int p_which) const;

    bool bind();
    void unbind();

    int get_uniform_location(int p_index) const;
    int get_uniform_location(const String& p_name) const;
    void set_base_material_tex_index(int p_index) { base_material_tex_index = p_index; }
    void append_custom_define(const String& p_define) { custom_defines.push_back(p_define.utf8().get_data()); }

    uint32_t create_custom_shader();
    void set_custom_shader_code(uint32_t p_code_id, const String& p_vertex, const String& p_vertex_globals,
                                const String& p_fragment, const String& p_light, const String& p_fragment_globals,
                                const String& p_uniforms, const Vector<StringName>& p_texture_uniforms,
                                const std::vector<std::string>& p_custom_defines, AsyncMode p_async_mode);
    void set_custom_shader(uint32_t p_code_id) { requested_key.code_version = p_code_id; }
    void free_custom_shader(uint32_t p_code_id);
    bool is_custom_code_ready_for_render(uint32_t p_code_id);

    void finish();
    void clear_caches();

    // Typed uniform writes by the index of the class's uniform table: each
    // reads the location of the bound version and writes nothing when the
    // uniform is absent from it (-1).
    void set_uniform_value(int p_uniform, float p_value) const;
    void set_uniform_value(int p_uniform, double p_value) const { set_uniform_value(p_uniform, float(p_value)); }
    void set_uniform_value(int p_uniform, int p_value) const;
    void set_uniform_value(int p_uniform, bool p_value) const;
    void set_uniform_value(int p_uniform, const Vector2& p_value) const;
    void set_uniform_value(int p_uniform, const Vector3& p_value) const;
    void set_uniform_value(int p_uniform, const Color& p_value) const;
    void set_uniform_value(int p_uniform, const Rect2& p_value) const;
    // A 2D transform as the 4x4 matrix with columns (x.x, x.y, 0, 0),
    // (y.x, y.y, 0, 0), (0, 0, 1, 0), (o.x, o.y, 0, 1).
    void set_uniform_value(int p_uniform, const Transform2D& p_value) const;
    void set_uniform_value(int p_uniform, const CameraMatrix& p_value) const;

    // What tests and the storage look at.
    bool is_bound() const { return version != nullptr; }
    GLuint get_current_program() const { return version ? version->ids.main : 0; }
    VersionKey get_requested_key() const { return requested_key; }
    int get_version_count() const { return int(version_map.size()); }
    const std::string& get_vertex_section(int p_index) const { return vertex_sections[p_index]; }
    const std::string& get_fragment_section(int p_index) const { return fragment_sections[p_index]; }
    int get_max_texture_image_units() const { return max_texture_image_units; }
};
