#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/core/report_catcher.h"
#include "tests/drivers/gles3/gles3_fixture.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

// A small program family: two conditionals, two uniforms, one sampler at a
// unit counted from the end, and every custom code marker.
const char* probe_vertex = R"(layout(location = 0) in vec2 vertex;
uniform vec2 offset;
MATERIAL_UNIFORMS
VERTEX_SHADER_GLOBALS
void main() {
	vec2 pos = vertex + offset;

VERTEX_SHADER_CODE
	gl_Position = vec4(pos, 0.0, 1.0);
}
)";

const char* probe_fragment = R"(uniform sampler2D probe_tex; // last unit
uniform vec4 tint;
layout(location = 0) out vec4 frag_color;
MATERIAL_UNIFORMS
FRAGMENT_SHADER_GLOBALS
vec4 light_code() {
LIGHT_SHADER_CODE
	return vec4(1.0);
}
void main() {
	vec4 c = tint * texture(probe_tex, vec2(0.5));
#ifdef RED
	c = vec4(1.0, 0.0, 0.0, 1.0);
#endif
#ifdef BROKEN
	c = this does not compile;
#endif

FRAGMENT_SHADER_CODE
	frag_color = c;
}
)";

class ProbeShader : public ShaderGLES3 {
public:
    enum { RED, BROKEN };
    enum { OFFSET, TINT };
    String get_shader_name() const override { return "ProbeShader"; }
    void init() override {
        static const char* conditionals[] = {"#define RED\n", "#define BROKEN\n"};
        static const char* uniforms[] = {"offset", "tint"};
        static const TexUnitPair units[] = {{"probe_tex", -1}};
        setup(conditionals, 2, uniforms, 2, nullptr, 0, units, 1, nullptr, 0, nullptr, 0, probe_vertex,
              probe_fragment, 1, 1);
    }
};

class ShaderGLES3Test : public GLES3Test {
protected:
    ProbeShader shader;
    void SetUp() override {
        GLES3Test::SetUp();
        shader.init();
    }
    void TearDown() override {
        shader.finish();
        GLES3Test::TearDown();
    }
};

TEST_F(ShaderGLES3Test, TemplatesAreCutAtTheirMarkers) {
    EXPECT_EQ(shader.get_vertex_section(0), "layout(location = 0) in vec2 vertex;\nuniform vec2 offset;");
    EXPECT_EQ(shader.get_vertex_section(3), "\n\tgl_Position = vec4(pos, 0.0, 1.0);\n}\n");
    EXPECT_EQ(shader.get_fragment_section(4), "\n\tfrag_color = c;\n}\n");
    // A template without the first marker is one section.
    class Plain : public ShaderGLES3 {
    public:
        String get_shader_name() const override { return "Plain"; }
        void init() override {
            setup(nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                  "void main() {}\nVERTEX_SHADER_CODE\n", "void main() {}\n", 0, 0);
        }
    } plain;
    plain.init();
    EXPECT_EQ(plain.get_vertex_section(0), "void main() {}\nVERTEX_SHADER_CODE\n");
    EXPECT_EQ(plain.get_vertex_section(3), "");
}

TEST_F(ShaderGLES3Test, BindingCompilesEachKeyOnceAndSetsUnits) {
    EXPECT_TRUE(shader.bind());
    EXPECT_FALSE(shader.bind());
    GLuint plain = shader.get_current_program();
    ASSERT_NE(plain, 0u);
    GLint unit = -1;
    glGetUniformiv(plain, glGetUniformLocation(plain, "probe_tex"), &unit);
    EXPECT_EQ(unit, storage->config.max_texture_image_units - 1);

    shader._set_conditional(ProbeShader::RED, true);
    EXPECT_TRUE(shader.bind());
    EXPECT_NE(shader.get_current_program(), plain);
    shader._set_conditional(ProbeShader::RED, false);
    EXPECT_TRUE(shader.bind());
    EXPECT_EQ(shader.get_current_program(), plain);
    EXPECT_EQ(shader.get_version_count(), 2);
    EXPECT_GE(shader.get_uniform_location(ProbeShader::TINT), 0);
}

TEST_F(ShaderGLES3Test, BadIndicesAreReportedAndIgnored) {
    ReportCatcher catcher;
    shader._set_conditional(5, true);
    EXPECT_EQ(shader.get_requested_key().conditional_bits, 0u);
    EXPECT_EQ(shader._get_uniform(0), -1); // nothing bound yet
    shader.bind();
    EXPECT_EQ(shader._get_uniform(2), -1);
    EXPECT_EQ(shader._get_uniform(-1), -1);
    EXPECT_EQ(catcher.count(), 4u);
    // Writes through a bad index change nothing and make no GL error.
    shader.set_uniform_value(7, 1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ShaderGLES3Test, CompileFailureShowsTheNumberedSourceAndBindsNothing) {
    shader._set_conditional(ProbeShader::BROKEN, true);
    ReportCatcher catcher;
    EXPECT_FALSE(shader.bind());
    EXPECT_FALSE(shader.is_bound());
    EXPECT_TRUE(catcher.mentions("ProbeShader: Fragment Program Compilation Failed:"));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // A failed version is not retried.
    catcher.clear();
    EXPECT_FALSE(shader.bind());
}

TEST_F(ShaderGLES3Test, CustomCodeRebuildsItsVersionsAndReleasesTheOldProgram) {
    uint32_t id = shader.create_custom_shader();
    EXPECT_EQ(id, 1u);
    shader.set_custom_shader_code(id, "pos *= 0.5;", "", "c.g = 1.0;", "", "", "", {}, {},
                                  ShaderGLES3::ASYNC_MODE_VISIBLE);
    shader.set_custom_shader(id);
    EXPECT_TRUE(shader.bind());
    GLuint first = shader.get_current_program();
    shader.set_custom_shader_code(id, "pos *= 0.25;", "", "c.b = 1.0;", "", "", "", {}, {},
                                  ShaderGLES3::ASYNC_MODE_VISIBLE);
    shader.unbind();
    EXPECT_TRUE(shader.bind());
    GLuint second = shader.get_current_program();
    EXPECT_NE(second, 0u);
    // The rebuild let the first program go instead of leaking it.
    EXPECT_FALSE(first != second && glIsProgram(first));
    EXPECT_EQ(shader.get_version_count(), 1);

    shader.free_custom_shader(id);
    EXPECT_FALSE(shader.is_bound());
    EXPECT_EQ(shader.get_version_count(), 0);
    shader.set_custom_shader(0);
    EXPECT_TRUE(shader.bind());

    shader.clear_caches();
    EXPECT_EQ(shader.create_custom_shader(), 1u);
    ReportCatcher catcher;
    shader.set_custom_shader_code(9, "", "", "", "", "", "", {}, {}, ShaderGLES3::ASYNC_MODE_VISIBLE);
    shader.free_custom_shader(9);
    EXPECT_EQ(catcher.count(), 2u);
}

TEST_F(ShaderGLES3Test, VersionKeyHashMixesBothHalves) {
    ShaderGLES3::VersionKey a, b;
    a.conditional_bits = 1;
    b.code_version = 1;
    EXPECT_NE(ShaderGLES3::VersionKeyHash::hash(a), ShaderGLES3::VersionKeyHash::hash(b));
    // v = 0: (~0) + 0 = all ones, then the mix.
    uint64_t v = ~uint64_t(0);
    v ^= v >> 31;
    v *= 21;
    v ^= v >> 11;
    v *= 65;
    v ^= v >> 22;
    EXPECT_EQ(ShaderGLES3::VersionKeyHash::hash(ShaderGLES3::VersionKey()), uint32_t(v));
}

// The canvas and copy templates, assembled as the holder assembles them,
// pass the reference GLSL compiler with every conditional combination the
// renderer uses.
struct TemplateCase {
    const char* file;
    std::vector<std::vector<std::string>> combinations;
};

std::string glslang_read(const std::string& p_path) {
    std::ifstream in(p_path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string glslang_stage(const std::string& p_template, bool p_fragment) {
    size_t vertex_at = p_template.find("#[vertex]");
    size_t fragment_at = p_template.find("#[fragment]");
    std::string stage = p_fragment ? p_template.substr(fragment_at + 11)
                                   : p_template.substr(vertex_at + 9, fragment_at - vertex_at - 9);
    for (const char* marker : {"MATERIAL_UNIFORMS", "VERTEX_SHADER_GLOBALS", "VERTEX_SHADER_CODE",
                               "FRAGMENT_SHADER_GLOBALS", "LIGHT_SHADER_CODE", "FRAGMENT_SHADER_CODE"}) {
        for (size_t at = stage.find(std::string("\n") + marker); at != std::string::npos;
             at = stage.find(std::string("\n") + marker))
            stage.erase(at, strlen(marker) + 1);
    }
    return stage;
}

TEST(GLES3ShaderTemplates, PassTheReferenceCompilerInEveryUsedCombination) {
    const TemplateCase cases[] = {
        {"canvas.glsl",
         {{},
          {"USE_TEXTURE_RECT"},
          {"USE_TEXTURE_RECT", "USE_NINEPATCH"},
          {"USE_TEXTURE_RECT", "USE_NINEPATCH", "USE_NINEPATCH_SCALING"},
          {"USE_TEXTURE_RECT", "LINEAR_TO_SRGB"},
          {"USE_DISTANCE_FIELD", "USE_PIXEL_SNAP"},
          {"USE_SKELETON"},
          {"USE_ATTRIB_LIGHT_ANGLE", "USE_ATTRIB_MODULATE", "USE_ATTRIB_LARGE_VERTEX"},
          {"USE_LIGHTING"},
          {"USE_LIGHTING", "USE_SHADOWS", "SHADOW_FILTER_PCF5"},
          {"USE_LIGHTING", "USE_SHADOWS", "USE_RGBA_SHADOWS", "SHADOW_USE_GRADIENT", "SHADOW_FILTER_PCF13"},
          {"USE_INSTANCING", "USE_INSTANCE_CUSTOM"},
          {"USE_PARTICLES", "USE_INSTANCING", "USE_INSTANCE_CUSTOM"}}},
        {"copy.glsl",
         {{},
          {"USE_COPY_SECTION", "V_FLIP"},
          {"USE_DISPLAY_TRANSFORM"},
          {"USE_ASYM_PANO"},
          {"USE_TEXTURE3D", "LINEAR_TO_SRGB"},
          {"USE_TEXTURE2DARRAY", "LINEAR_TO_SRGB"},
          {"USE_CUBEMAP"},
          {"USE_PANORAMA", "USE_MULTIPLIER"},
          {"SEP_CBCR_TEXTURE", "YCBCR_TO_SRGB"},
          {"USE_LOD", "SRGB_TO_LINEAR", "DEBUG_GRADIENT", "DISABLE_ALPHA"},
          {"GAUSSIAN_HORIZONTAL"},
          {"GAUSSIAN_VERTICAL", "USE_BCS", "USE_COLOR_CORRECTION"}}},
        {"canvas_shadow.glsl", {{}, {"USE_RGBA_SHADOWS"}}},
        {"lens_distorted.glsl", {{}}},
    };
    TempDir dir;
    for (const TemplateCase& c : cases) {
        std::string text = glslang_read(source_dir() + "/drivers/gles3/shaders/" + c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        for (const std::vector<std::string>& defines : c.combinations) {
            std::string head = "#version 330\n#define GLES_OVER_GL\n";
            std::string label = c.file;
            for (const std::string& d : defines) {
                head += "#define " + d + "\n";
                label += " " + d;
            }
            head += "precision highp float;\nprecision highp int;\n";
            for (bool fragment : {false, true}) {
                std::string path = (dir / (fragment ? "stage.frag" : "stage.vert")).string();
                std::ofstream(path) << head << glslang_stage(text, fragment);
                std::string command = "glslangValidator " + path + " 2>&1";
                FILE* pipe = popen(command.c_str(), "r");
                ASSERT_NE(pipe, nullptr);
                std::string output;
                char buffer[512];
                while (fgets(buffer, sizeof(buffer), pipe)) output += buffer;
                int status = pclose(pipe);
                EXPECT_EQ(status, 0) << label << (fragment ? " (fragment)\n" : " (vertex)\n") << output;
            }
        }
    }
}

} // namespace
