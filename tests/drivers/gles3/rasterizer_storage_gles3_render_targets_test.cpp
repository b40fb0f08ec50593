#include "tests/core/report_catcher.h"
#include "tests/drivers/gles3/gles3_fixture.h"

using namespace orvik::test;

namespace {

using RS = RasterizerStorage;

class GLES3RenderTargetTest : public GLES3Test {
protected:
    RID target(int p_width, int p_height, bool p_2d = true, bool p_transparent = false) {
        RID rt = storage->render_target_create();
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D_EFFECTS, p_2d);
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D, p_2d);
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_TRANSPARENT, p_transparent);
        storage->render_target_set_size(rt, p_width, p_height);
        return rt;
    }
    RasterizerStorageGLES3::RenderTarget* record(RID p_rt) { return storage->render_target_owner.getornull(p_rt); }
    RasterizerStorageGLES3::Texture* texture_of(RID p_rt) {
        return storage->texture_owner.getornull(storage->render_target_get_texture(p_rt));
    }
    static std::vector<std::pair<int, int>> sizes(const RasterizerStorageGLES3::RenderTarget::Effects::MipMaps& p_m) {
        std::vector<std::pair<int, int>> out;
        for (const auto& s : p_m.sizes) out.push_back({s.width, s.height});
        return out;
    }
};

TEST_F(GLES3RenderTargetTest, MipChainsHalveDownToTwoPixels) {
    RID rt = target(1024, 600);
    auto* r = record(rt);
    using V = std::vector<std::pair<int, int>>;
    EXPECT_EQ(sizes(r->effects.mip_maps[0]), (V{{1024, 600}, {512, 300}, {256, 150}, {128, 75}, {64, 37}, {32, 18},
                                                {16, 9}, {8, 4}, {4, 2}}));
    EXPECT_EQ(r->effects.mip_maps[0].levels, 8);
    EXPECT_EQ(sizes(r->effects.mip_maps[1]).front(), (std::pair<int, int>{512, 300}));
    EXPECT_EQ(r->effects.mip_maps[1].levels, 7);
    storage->render_target_set_size(rt, 2, 2);
    EXPECT_EQ(sizes(r->effects.mip_maps[0]), (V{{2, 2}}));
    EXPECT_EQ(sizes(r->effects.mip_maps[1]), (V{{1, 1}}));
    storage->render_target_set_size(rt, 1, 50);
    EXPECT_TRUE(r->effects.mip_maps[0].sizes.empty());
    EXPECT_NE(r->fbo, 0u);
    storage->free(rt);
}

TEST_F(GLES3RenderTargetTest, ColourFormatFollowsTheViewportKind) {
    struct Case {
        bool two_d, transparent, hdr;
        GLenum internal;
    };
    const Case cases[] = {{true, false, true, GL_RGB10_A2},
                          {true, true, true, GL_RGBA8},
                          {false, false, false, GL_RGBA8},
                          {false, false, true, GL_RGBA16F}};
    for (const Case& c : cases) {
        RID rt = storage->render_target_create();
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D_EFFECTS, c.two_d);
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D, c.two_d);
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_TRANSPARENT, c.transparent);
        storage->render_target_set_flag(rt, RS::RENDER_TARGET_HDR, c.hdr);
        storage->render_target_set_size(rt, 8, 8);
        EXPECT_EQ(texture_of(rt)->gl_internal_format, c.internal) << c.two_d << c.transparent << c.hdr;
        EXPECT_EQ(record(rt)->buffers.active, !c.two_d);
        storage->free(rt);
    }
}

TEST_F(GLES3RenderTargetTest, ThreeDBuffersFollowEffectsAndMultisampling) {
    RID rt = target(16, 16, false);
    storage->render_target_set_flag(rt, RS::RENDER_TARGET_HDR, false);
    auto* r = record(rt);
    EXPECT_TRUE(r->buffers.active);
    EXPECT_TRUE(r->buffers.effects_active);
    EXPECT_NE(r->exposure.fbo, 0u);
    EXPECT_EQ(r->effects.ssao.depth_mipmap_fbos.size(), 4u);

    storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D_EFFECTS, true);
    EXPECT_FALSE(r->buffers.active);
    storage->render_target_set_msaa(rt, VisualServer::VIEWPORT_MSAA_4X);
    EXPECT_TRUE(r->buffers.active);
    EXPECT_FALSE(r->buffers.effects_active);
    GLint samples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, r->buffers.diffuse);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);
    EXPECT_FALSE(r->effects.mip_maps[0].sizes.empty());
    storage->free(rt);
}

TEST_F(GLES3RenderTargetTest, TenBitTargetsReadBackAsEightBits) {
    RID rt = target(4, 4);
    ASSERT_EQ(texture_of(rt)->gl_internal_format, GLenum(GL_RGB10_A2));
    glBindFramebuffer(GL_FRAMEBUFFER, record(rt)->fbo);
    glClearColor(1.0f, 512.0f / 1023.0f, 0.0f, 1.0f / 3.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Ref<Image> back = storage->texture_get_data(storage->render_target_get_texture(rt));
    ASSERT_TRUE(back.is_valid());
    EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);
    std::vector<uint8_t> bytes = bytes_of(back);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{255, 128, 0, 85}));
    storage->free(rt);
}

TEST_F(GLES3RenderTargetTest, ItsTextureIsSampledButNotOwnedByTheTexturePath) {
    RID rt = target(8, 8);
    RID tex = storage->render_target_get_texture(rt);
    EXPECT_EQ(storage->texture_get_width(tex), 8u);
    storage->texture_set_flags(tex, 0xFFFFFFFF);
    EXPECT_EQ(storage->texture_get_flags(tex), 6u);
    {
        ReportCatcher catcher;
        EXPECT_TRUE(storage->free(tex));
        EXPECT_EQ(catcher.count(), 1u);
    }
    EXPECT_TRUE(storage->texture_owner.owns(tex));
    EXPECT_TRUE(storage->free(rt));
    EXPECT_FALSE(storage->texture_owner.owns(tex));
}

TEST_F(GLES3RenderTargetTest, ExternalColourReplacesAndRestoresTheOwnTexture) {
    RID rt = target(8, 8);
    GLuint outside = 0;
    glGenTextures(1, &outside);
    glBindTexture(GL_TEXTURE_2D, outside);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    RID tex = storage->render_target_get_texture(rt);
    storage->render_target_set_external_texture(rt, outside, 0);
    EXPECT_EQ(storage->texture_get_texid(tex), outside);
    EXPECT_NE(record(rt)->external.fbo, 0u);
    storage->render_target_set_external_texture(rt, 0, 0);
    EXPECT_EQ(storage->texture_get_texid(tex), record(rt)->color);
    EXPECT_EQ(record(rt)->external.fbo, 0u);
    glDeleteTextures(1, &outside);
    storage->free(rt);
}

TEST_F(GLES3RenderTargetTest, PlainFlagsDoNotRecreateButShapingFlagsDo) {
    RID rt = target(8, 8);
    auto* r = record(rt);
    GLuint color = r->color;
    storage->render_target_set_flag(rt, RS::RENDER_TARGET_VFLIP, true);
    storage->render_target_set_flag(rt, RS::RENDER_TARGET_TRANSPARENT, true);
    EXPECT_EQ(r->color, color);
    EXPECT_EQ(texture_of(rt)->gl_internal_format, GLenum(GL_RGB10_A2));
    // A shaping flag set to its own value still re-creates: the
    // transparency change reaches the format now.
    storage->render_target_set_flag(rt, RS::RENDER_TARGET_NO_3D, true);
    EXPECT_EQ(texture_of(rt)->gl_internal_format, GLenum(GL_RGBA8));
    storage->free(rt);
}

TEST_F(GLES3RenderTargetTest, ShadowBufferIsClampedAndSixteenHigh) {
    RID buffer = storage->canvas_light_shadow_buffer_create(100000);
    ASSERT_TRUE(buffer.is_valid());
    auto* cls = storage->canvas_light_shadow_owner.getornull(buffer);
    EXPECT_EQ(cls->size, storage->config.max_texture_size);
    EXPECT_EQ(cls->height, 16);
    EXPECT_TRUE(storage->free(buffer));
}

TEST_F(GLES3RenderTargetTest, OccludersHoldWholeSegmentsOnly) {
    RID occluder = storage->canvas_light_occluder_create();
    auto* co = storage->canvas_occluder_owner.getornull(occluder);
    Vector<Vector2> five = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1), Vector2(5, 5)};
    storage->canvas_light_occluder_set_polylines(occluder, five);
    // Two segments: four vertices of three floats each, six indices each.
    EXPECT_EQ(co->len, 4);
    GLint bytes = 0;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, co->index_id);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(bytes, 2 * 6 * 2);
    GLuint vertex_id = co->vertex_id;
    storage->canvas_light_occluder_set_polylines(occluder, five);
    EXPECT_EQ(co->vertex_id, vertex_id);

    Vector<Vector2> too_many;
    too_many.resize((RasterizerStorageGLES3::MAX_OCCLUDER_SEGMENTS + 1) * 2);
    ReportCatcher catcher;
    storage->canvas_light_occluder_set_polylines(occluder, too_many);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(co->len, 4);
    storage->canvas_light_occluder_set_polylines(occluder, Vector<Vector2>());
    EXPECT_EQ(co->vertex_id, 0u);
    EXPECT_TRUE(storage->free(occluder));
}

TEST_F(GLES3RenderTargetTest, CaptureCountsOnlyWhatItSpans) {
    storage->info.current.draw_calls_2d = 10;
    storage->render_info_begin_capture();
    storage->info.current.draw_calls_2d += 3;
    storage->render_info_end_capture();
    EXPECT_EQ(storage->get_captured_render_info(VisualServer::INFO_2D_DRAW_CALLS_IN_FRAME), 3);
}

} // namespace
