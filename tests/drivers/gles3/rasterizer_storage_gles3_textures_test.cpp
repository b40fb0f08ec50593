#include "tests/core/report_catcher.h"
#include "tests/drivers/gles3/gles3_fixture.h"

using namespace orvik::test;
using namespace GLES3Texture;

namespace {

class GLES3TextureTest : public GLES3Test {
protected:
    RID make_texture(int p_width, int p_height, Image::Format p_format, Type p_type = TYPE_2D, uint32_t p_flags = 0,
                     int p_depth = 1) {
        RID t = storage->texture_create();
        storage->texture_allocate(t, p_width, p_height, p_depth, p_format, p_type, p_flags);
        return t;
    }
    RasterizerStorageGLES3::Texture* record(RID p_texture) { return storage->texture_owner.getornull(p_texture); }
};

// Every uncompressed format goes up and comes back byte for byte: the GL
// formats chosen for it hold its data unchanged.
TEST_F(GLES3TextureTest, UncompressedFormatsRoundTripExactly) {
    const Image::Format formats[] = {Image::FORMAT_L8,       Image::FORMAT_LA8,      Image::FORMAT_R8,
                                     Image::FORMAT_RG8,      Image::FORMAT_RGB8,     Image::FORMAT_RGBA8,
                                     Image::FORMAT_RGBA4444, Image::FORMAT_RGBA5551, Image::FORMAT_RH,
                                     Image::FORMAT_RGH,      Image::FORMAT_RGBAH};
    for (Image::Format format : formats) {
        SCOPED_TRACE(Image::get_format_name(format).utf8().get_data());
        Ref<Image> image = counting_image(5, 3, format);
        RID t = make_texture(5, 3, format);
        storage->texture_set_data(t, image);
        Ref<Image> back = storage->texture_get_data(t);
        ASSERT_TRUE(back.is_valid());
        EXPECT_EQ(back->get_format(), format);
        EXPECT_EQ(bytes_of(back), bytes_of(image));
        storage->free(t);
    }
    // Float formats: values that survive the trip exactly.
    Ref<Image> floats = memnew(Image(2, 2, false, Image::FORMAT_RGBAF));
    floats->lock();
    floats->set_pixel(0, 0, Color(0.25f, -2.0f, 1000.0f, 1.0f));
    floats->set_pixel(1, 1, Color(0.5f, 0.125f, 3.0f, 0.0f));
    floats->unlock();
    RID t = make_texture(2, 2, Image::FORMAT_RGBAF);
    storage->texture_set_data(t, floats);
    EXPECT_EQ(bytes_of(storage->texture_get_data(t)), bytes_of(floats));
    storage->free(t);
}

TEST_F(GLES3TextureTest, GreyFormatsAreSwizzledFromOneOrTwoChannels) {
    RID l8 = make_texture(2, 2, Image::FORMAT_L8);
    storage->texture_set_data(l8, counting_image(2, 2, Image::FORMAT_L8));
    GLuint id = storage->texture_get_texid(l8);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_2D, id, GL_TEXTURE_SWIZZLE_G), GL_RED);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_2D, id, GL_TEXTURE_SWIZZLE_A), GL_ONE);
    RID la8 = make_texture(2, 2, Image::FORMAT_LA8);
    storage->texture_set_data(la8, counting_image(2, 2, Image::FORMAT_LA8));
    EXPECT_EQ(texture_parameter(GL_TEXTURE_2D, storage->texture_get_texid(la8), GL_TEXTURE_SWIZZLE_A), GL_GREEN);
    storage->free(l8);
    storage->free(la8);
}

TEST_F(GLES3TextureTest, MipmapsAreUploadedOnlyWithTheFlag) {
    Ref<Image> image = counting_image(8, 4, Image::FORMAT_RGBA8, true);
    int levels = image->get_mipmap_count() + 1;

    RID with = make_texture(8, 4, Image::FORMAT_RGBA8, TYPE_2D, FLAG_MIPMAPS);
    storage->texture_set_data(with, image);
    EXPECT_EQ(record(with)->mipmaps, levels);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_2D, storage->texture_get_texid(with), GL_TEXTURE_MAX_LEVEL), levels - 1);
    Ref<Image> back = storage->texture_get_data(with);
    EXPECT_TRUE(back->has_mipmaps());
    EXPECT_EQ(bytes_of(back), bytes_of(image));

    RID without = make_texture(8, 4, Image::FORMAT_RGBA8);
    storage->texture_set_data(without, image);
    EXPECT_EQ(record(without)->mipmaps, 1);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_2D, storage->texture_get_texid(without), GL_TEXTURE_MAX_LEVEL), 0);

    // A single level with the flag: GL makes the chain; turning the flag on
    // later makes it once.
    RID generated = make_texture(8, 4, Image::FORMAT_RGBA8, TYPE_2D, FLAG_MIPMAPS | FLAG_FILTER);
    storage->texture_set_data(generated, counting_image(8, 4, Image::FORMAT_RGBA8));
    GLuint id = storage->texture_get_texid(generated);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_2D, id, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    storage->free(with);
    storage->free(without);
    storage->free(generated);
}

TEST_F(GLES3TextureTest, StreamingTextureDropsMipmapsAndUpdatesInPlace) {
    RID t = make_texture(4, 4, Image::FORMAT_RGBA8, TYPE_2D, FLAG_MIPMAPS | FLAG_USED_FOR_STREAMING);
    EXPECT_EQ(storage->texture_get_flags(t), uint32_t(FLAG_USED_FOR_STREAMING));
    storage->textures_keep_original(true);
    Ref<Image> image = counting_image(4, 4, Image::FORMAT_RGBA8);
    storage->texture_set_data(t, image);
    EXPECT_TRUE(record(t)->kept_images[0].is_null());
    EXPECT_EQ(bytes_of(storage->texture_get_data(t)), bytes_of(image));
    storage->free(t);
}

TEST_F(GLES3TextureTest, PartialUploadWritesOnlyItsRectangle) {
    RID t = make_texture(4, 4, Image::FORMAT_RGBA8);
    Ref<Image> base = memnew(Image(4, 4, false, Image::FORMAT_RGBA8));
    base->fill(Color(0, 0, 0, 1));
    storage->texture_set_data(t, base);
    Ref<Image> patch = memnew(Image(3, 3, false, Image::FORMAT_RGBA8));
    patch->fill(Color(1, 0, 0, 1));
    storage->texture_set_data_partial(t, patch, 1, 1, 2, 2, 2, 0, 0);
    Ref<Image> back = storage->texture_get_data(t);
    back->lock();
    EXPECT_EQ(back->get_pixel(2, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(back->get_pixel(3, 1), Color(1, 0, 0, 1));
    EXPECT_EQ(back->get_pixel(1, 0), Color(0, 0, 0, 1));
    EXPECT_EQ(back->get_pixel(2, 2), Color(0, 0, 0, 1));
    back->unlock();
    storage->free(t);
}

// Bad input is reported and changes nothing: no GL upload, no record field.
TEST_F(GLES3TextureTest, BadUploadsAreRefused) {
    RID t = make_texture(4, 4, Image::FORMAT_RGBA8);
    Ref<Image> good = counting_image(4, 4, Image::FORMAT_RGBA8);
    storage->texture_set_data(t, good);
    Ref<Image> wrong_format = counting_image(4, 4, Image::FORMAT_RGB8);
    Ref<Image> empty = memnew(Image);
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"format differs", [&] { storage->texture_set_data(t, wrong_format); }},
        {"empty image", [&] { storage->texture_set_data(t, empty); }},
        {"layer 1 of a 2D texture", [&] { storage->texture_set_data(t, good, 1); }},
        {"negative layer", [&] { storage->texture_set_data(t, good, -1); }},
        {"partial: zero width", [&] { storage->texture_set_data_partial(t, good, 0, 0, 0, 2, 0, 0, 0); }},
        {"partial: source past image", [&] { storage->texture_set_data_partial(t, good, 3, 0, 2, 2, 0, 0, 0); }},
        {"partial: negative source", [&] { storage->texture_set_data_partial(t, good, -1, 0, 2, 2, 0, 0, 0); }},
        {"partial: past target", [&] { storage->texture_set_data_partial(t, good, 0, 0, 2, 2, 3, 0, 0); }},
        {"partial: mip past chain", [&] { storage->texture_set_data_partial(t, good, 0, 0, 2, 2, 0, 0, 1); }},
        {"partial: wrong format", [&] { storage->texture_set_data_partial(t, wrong_format, 0, 0, 2, 2, 0, 0, 0); }},
        {"unknown texture", [&] { storage->texture_set_data(RID(), good); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCatcher catcher;
        c.call();
        EXPECT_GE(catcher.count(), 1u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    EXPECT_EQ(bytes_of(storage->texture_get_data(t)), bytes_of(good));
    EXPECT_EQ(record(t)->uploaded_faces_mask, 1);
    storage->free(t);
}

TEST_F(GLES3TextureTest, AllocationRefusesSizesTheGLCannotHold) {
    RID t = storage->texture_create();
    struct Case {
        int width, height, depth;
        Type type;
    };
    const Case cases[] = {{0, 4, 1, TYPE_2D},         {4, -1, 1, TYPE_2D},       {100000, 4, 1, TYPE_2D},
                          {4, 4, -3, TYPE_2D_ARRAY},  {4, 4, 0, TYPE_3D},        {4, 4, 1 << 20, TYPE_2D_ARRAY},
                          {100000, 8, 6, TYPE_CUBEMAP}};
    for (const Case& c : cases) {
        ReportCatcher catcher;
        storage->texture_allocate(t, c.width, c.height, c.depth, Image::FORMAT_RGBA8, c.type, 0);
        EXPECT_EQ(catcher.count(), 1u) << c.width << "x" << c.height << "x" << c.depth;
        EXPECT_FALSE(record(t)->active);
        EXPECT_TRUE(record(t)->kept_images.empty());
    }
    storage->free(t);
}

// Layers are checked against the type before anything is kept: a cube map
// has six, an array its depth.
TEST_F(GLES3TextureTest, LayersOutsideTheTypeAreRefusedBeforeAnythingIsKept) {
    storage->textures_keep_original(true);
    RID cube = make_texture(4, 4, Image::FORMAT_RGBA8, TYPE_CUBEMAP);
    RID array = make_texture(4, 4, Image::FORMAT_RGBA8, TYPE_2D_ARRAY, 0, 3);
    Ref<Image> image = counting_image(4, 4, Image::FORMAT_RGBA8);
    for (auto [texture, layer] : {std::pair{cube, 6}, std::pair{cube, 16}, std::pair{array, 3}}) {
        ReportCatcher catcher;
        storage->texture_set_data(texture, image, layer);
        EXPECT_EQ(catcher.count(), 1u) << layer;
        EXPECT_EQ(record(texture)->uploaded_faces_mask, 0);
    }
    storage->free(cube);
    storage->free(array);
}

TEST_F(GLES3TextureTest, CubeFacesReadBackFromTheirOwnFace) {
    RID cube = make_texture(4, 4, Image::FORMAT_RGBA8, TYPE_CUBEMAP, FLAG_MIPMAPS);
    std::vector<Ref<Image>> faces;
    for (int layer = 0; layer < 6; ++layer) {
        faces.push_back(counting_image(4, 4, Image::FORMAT_RGBA8, false, uint8_t(layer * 40 + 1)));
        storage->texture_set_data(cube, faces.back(), layer);
        EXPECT_EQ(record(cube)->mipmaps, 1);
    }
    // The sixth face completes the cube and the chain is generated.
    GLint width = 0;
    glBindTexture(GL_TEXTURE_CUBE_MAP, storage->texture_get_texid(cube));
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 2, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1);
    for (int layer = 0; layer < 6; ++layer) {
        Ref<Image> back = storage->texture_get_data(cube, layer);
        ASSERT_TRUE(back.is_valid());
        EXPECT_EQ(bytes_of(back), bytes_of(faces[size_t(layer)])) << layer;
    }
    // With the originals kept, the kept image itself comes back.
    storage->textures_keep_original(true);
    storage->texture_set_data(cube, faces[2], 2);
    EXPECT_EQ(storage->texture_get_data(cube, 2).ptr(), faces[2].ptr());
    storage->free(cube);
}

TEST_F(GLES3TextureTest, LayeredTexturesAllocateTheirChainsAndReadBackALayer) {
    RID volume = make_texture(4, 4, Image::FORMAT_RGBA8, TYPE_3D, FLAG_MIPMAPS, 16);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_3D, storage->texture_get_texid(volume), GL_TEXTURE_MAX_LEVEL), 4);
    RID array = make_texture(8, 4, Image::FORMAT_RGBA8, TYPE_2D_ARRAY, FLAG_MIPMAPS, 3);
    GLuint id = storage->texture_get_texid(array);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_2D_ARRAY, id, GL_TEXTURE_MAX_LEVEL), 3);
    GLint depth = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 3, GL_TEXTURE_DEPTH, &depth);
    EXPECT_EQ(depth, 3);
    RID plain = make_texture(8, 4, Image::FORMAT_RGBA8, TYPE_2D_ARRAY, 0, 3);
    EXPECT_EQ(texture_parameter(GL_TEXTURE_2D_ARRAY, storage->texture_get_texid(plain), GL_TEXTURE_MAX_LEVEL), 0);

    Ref<Image> layer1 = counting_image(8, 4, Image::FORMAT_RGBA8);
    storage->texture_set_data(plain, layer1, 1);
    // One layer's upload stands for all three in the memory figure.
    EXPECT_EQ(record(plain)->gpu_data_size, 8 * 4 * 4 * 3);
    Ref<Image> back = storage->texture_get_data(plain, 1);
    ASSERT_TRUE(back.is_valid());
    EXPECT_EQ(bytes_of(back), bytes_of(layer1));
    {
        ReportCatcher catcher;
        EXPECT_TRUE(storage->texture_get_data(plain, 3).is_null());
        EXPECT_EQ(catcher.count(), 1u);
    }
    storage->free(volume);
    storage->free(array);
    storage->free(plain);
}

TEST_F(GLES3TextureTest, MemoryFigureFollowsUploadsAndFrees) {
    uint64_t before = storage->get_render_info(VisualServer::INFO_TEXTURE_MEM_USED);
    RID a = make_texture(8, 8, Image::FORMAT_RGBA8);
    storage->texture_set_data(a, counting_image(8, 8, Image::FORMAT_RGBA8));
    EXPECT_EQ(storage->get_render_info(VisualServer::INFO_TEXTURE_MEM_USED), before + 256);
    storage->texture_set_data(a, counting_image(8, 8, Image::FORMAT_RGBA8));
    EXPECT_EQ(storage->get_render_info(VisualServer::INFO_TEXTURE_MEM_USED), before + 256);
    EXPECT_EQ(storage->get_render_info(VisualServer::INFO_VIDEO_MEM_USED), before + 256);
    EXPECT_EQ(storage->get_render_info(VisualServer::INFO_USAGE_VIDEO_MEM_TOTAL), 0u);
    storage->free(a);
    EXPECT_EQ(storage->get_render_info(VisualServer::INFO_TEXTURE_MEM_USED), before);
}

TEST_F(GLES3TextureTest, ReadBackWithoutDataIsRefused) {
    RID t = make_texture(4, 4, Image::FORMAT_RGBA8);
    ReportCatcher catcher;
    EXPECT_TRUE(storage->texture_get_data(t).is_null());
    EXPECT_EQ(catcher.count(), 1u);
    storage->free(t);
}

TEST_F(GLES3TextureTest, ShrinkingHalvesStorageAndImage) {
    storage->texture_set_shrink_all_x2_on_set_data(true);
    RID t = make_texture(256, 256, Image::FORMAT_RGBA8);
    Ref<Image> image = counting_image(256, 256, Image::FORMAT_RGBA8);
    storage->texture_set_data(t, image);
    EXPECT_EQ(record(t)->alloc_width, 128);
    EXPECT_EQ(image->get_width(), 128);
    storage->texture_set_data(t, counting_image(256, 256, Image::FORMAT_RGBA8));
    EXPECT_EQ(record(t)->alloc_width, 64);
    EXPECT_EQ(storage->texture_get_data(t)->get_width(), 64);
    storage->free(t);
}

TEST_F(GLES3TextureTest, FlagsSetSamplingState) {
    RID t = make_texture(4, 4, Image::FORMAT_RGBA8);
    storage->texture_set_data(t, counting_image(4, 4, Image::FORMAT_RGBA8));
    GLuint id = storage->texture_get_texid(t);
    struct Case {
        uint32_t flags;
        GLint wrap, min, mag;
    };
    const Case cases[] = {{0, GL_CLAMP_TO_EDGE, GL_NEAREST, GL_NEAREST},
                          {FLAG_REPEAT | FLAG_FILTER, GL_REPEAT, GL_LINEAR, GL_LINEAR},
                          {FLAG_MIRRORED_REPEAT, GL_MIRRORED_REPEAT, GL_NEAREST, GL_NEAREST},
                          {FLAG_MIPMAPS, GL_CLAMP_TO_EDGE, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST}};
    for (const Case& c : cases) {
        storage->texture_set_flags(t, c.flags);
        EXPECT_EQ(texture_parameter(GL_TEXTURE_2D, id, GL_TEXTURE_WRAP_S), c.wrap) << c.flags;
        EXPECT_EQ(texture_parameter(GL_TEXTURE_2D, id, GL_TEXTURE_MIN_FILTER), c.min) << c.flags;
        EXPECT_EQ(texture_parameter(GL_TEXTURE_2D, id, GL_TEXTURE_MAG_FILTER), c.mag) << c.flags;
    }
    storage->free(t);
}

TEST_F(GLES3TextureTest, SizeOverrideKeepsWithinBounds) {
    RID t = make_texture(4, 4, Image::FORMAT_RGBA8, TYPE_2D_ARRAY, 0, 2);
    storage->texture_set_size_override(t, 16384, 7, 9);
    EXPECT_EQ(storage->texture_get_width(t), 16384u);
    EXPECT_EQ(storage->texture_get_depth(t), 2u);
    for (auto [w, h] : {std::pair{0, 4}, std::pair{16385, 4}, std::pair{4, 0}, std::pair{4, 16385}}) {
        ReportCatcher catcher;
        storage->texture_set_size_override(t, w, h, 1);
        EXPECT_EQ(catcher.count(), 1u);
    }
    EXPECT_EQ(storage->texture_size_with_proxy(t), Size2(16384, 7));
    storage->free(t);
}

TEST_F(GLES3TextureTest, ProxiesLinkOneLevelAndUnlinkOnFree) {
    RID a = make_texture(4, 4, Image::FORMAT_RGBA8);
    RID b = make_texture(8, 2, Image::FORMAT_RGBA8);
    RID c = make_texture(16, 1, Image::FORMAT_RGBA8);
    storage->texture_set_proxy(a, b);
    {
        ReportCatcher catcher;
        storage->texture_set_proxy(a, a);
        EXPECT_EQ(catcher.count(), 1u);
    }
    EXPECT_EQ(record(a)->proxy, nullptr);
    EXPECT_TRUE(record(b)->proxy_users.empty());
    storage->texture_set_proxy(a, b);
    storage->texture_set_proxy(a, c);
    EXPECT_TRUE(record(b)->proxy_users.empty());
    EXPECT_EQ(record(c)->proxy_users.count(record(a)), 1u);
    EXPECT_EQ(storage->texture_size_with_proxy(a), Size2(16, 1));
    storage->free(c);
    EXPECT_EQ(record(a)->proxy, nullptr);
    EXPECT_EQ(storage->texture_size_with_proxy(a), Size2(4, 4));
    storage->free(a);
    storage->free(b);
}

TEST_F(GLES3TextureTest, FormatsTheGLCannotHoldBecomeRGBA8) {
    Image::Format real;
    GLenum format = 0, internal = 0, type = 0;
    bool compressed = true, srgb = false;
    Ref<Image> none = storage->_get_gl_image_and_format(Ref<Image>(), Image::FORMAT_ETC2_RGBA8, 0, real, format,
                                                        internal, type, compressed, srgb, false);
    EXPECT_TRUE(none.is_null());
    EXPECT_EQ(real, Image::FORMAT_RGBA8);
    EXPECT_EQ(format, GLenum(GL_RGBA));
    EXPECT_FALSE(compressed);
    EXPECT_TRUE(srgb);
    // Forced decompression of a plain format converts a copy.
    Ref<Image> rf = counting_image(2, 2, Image::FORMAT_RF);
    std::vector<uint8_t> before = bytes_of(rf);
    Ref<Image> copy = storage->_get_gl_image_and_format(rf, Image::FORMAT_RF, 0, real, format, internal, type,
                                                        compressed, srgb, true);
    EXPECT_NE(copy.ptr(), rf.ptr());
    EXPECT_EQ(copy->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(bytes_of(rf), before);
    // Past the table: reported, nothing usable.
    ReportCatcher catcher;
    EXPECT_TRUE(storage
                    ->_get_gl_image_and_format(Ref<Image>(), Image::FORMAT_MAX, 0, real, format, internal, type,
                                               compressed, srgb, false)
                    .is_null());
    EXPECT_EQ(format, 0u);
    EXPECT_EQ(catcher.count(), 1u);
}

TEST_F(GLES3TextureTest, RegistryFreesKnownKindsOnly) {
    EXPECT_FALSE(storage->free(RID()));
    RID t = storage->texture_create();
    EXPECT_TRUE(storage->free(t));
    EXPECT_FALSE(storage->free(t));
    EXPECT_TRUE(storage->has_os_feature("s3tc"));
    EXPECT_FALSE(storage->has_os_feature("S3TC"));
    EXPECT_FALSE(storage->has_os_feature("etc2"));
}

} // namespace
