#pragma once

// What texture and 2D-node tests stand on: the scene classes registered and
// a raster server over the recording renderer, so a test reads back the
// commands a texture adds to a canvas item and the textures it stores.

#include <gtest/gtest.h>

#include <vector>

#include "scene/resources/texture.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/core/report_catcher.h"
#include "tests/scene/scene_fixture.h"
#include "tests/servers/visual/recording_rasterizer.h"

namespace orvik::test {

// A texture of a chosen size and handle that keeps its flags.
class FixedTexture : public Texture {
    ORVCLASS(FixedTexture, Texture);

public:
    int width = 0;
    int height = 0;
    RID rid;
    uint32_t flags = 0;
    bool alpha = false;

    RID get_rid() const override { return rid; }
    int get_width() const override { return width; }
    int get_height() const override { return height; }
    bool has_alpha() const override { return alpha; }
    void set_flags(uint32_t p_flags) override { flags = p_flags; }
    uint32_t get_flags() const override { return flags; }
};

inline Ref<FixedTexture> fixed_texture(int p_width, int p_height, RID p_rid = RID()) {
    static bool registered = [] {
        ClassDB::register_class<FixedTexture>();
        return true;
    }();
    (void)registered;
    Ref<FixedTexture> t;
    t.instance();
    t->width = p_width;
    t->height = p_height;
    t->rid = p_rid;
    return t;
}

// Counts the "changed" signals of the resources it listens to.
class ChangeCounter : public Object {
    ORVCLASS(ChangeCounter, Object);

public:
    int count = 0;
    void _changed() { count++; }
    static void _bind_methods() { ClassDB::bind_method("_changed", &ChangeCounter::_changed); }
    void listen(Resource* p_resource) {
        static bool registered = [] {
            ClassDB::register_class<ChangeCounter>();
            return true;
        }();
        (void)registered;
        p_resource->connect("changed", this, "_changed");
    }
};

// An RGBA8 image whose pixel (x, y) has the colour (x, y, 7, alpha(x, y))
// in bytes, so a read-back shows which pixel landed where.
template <class Alpha>
Ref<Image> rgba_image(int p_width, int p_height, Alpha p_alpha) {
    PoolVector<uint8_t> data;
    data.resize(p_width * p_height * 4);
    {
        PoolVector<uint8_t>::Write w = data.write();
        for (int y = 0; y < p_height; y++)
            for (int x = 0; x < p_width; x++) {
                uint8_t* px = w.ptr() + (y * p_width + x) * 4;
                px[0] = uint8_t(x);
                px[1] = uint8_t(y);
                px[2] = 7;
                px[3] = uint8_t(p_alpha(x, y));
            }
    }
    Ref<Image> image;
    image.instance();
    image->create(p_width, p_height, false, Image::FORMAT_RGBA8, data);
    return image;
}
inline Ref<Image> opaque_image(int p_width, int p_height) {
    return rgba_image(p_width, p_height, [](int, int) { return 255; });
}

inline std::vector<uint8_t> image_bytes(const Ref<Image>& p_image) {
    if (p_image.is_null()) return {};
    const PoolVector<uint8_t> data = p_image->get_data();
    PoolVector<uint8_t>::Read r = data.read();
    return std::vector<uint8_t>(r.ptr(), r.ptr() + data.size());
}

class TextureServerTest : public ::testing::Test {
protected:
    VisualServerRaster* raster = nullptr;
    VisualServer* vs = nullptr;
    RecordingRasterizer* rec = nullptr;
    std::vector<RID> kept;

    void SetUp() override {
        ensure_scene_setup();
        RecordingRasterizer::low_end = false;
        RecordingRasterizer::make_current();
        raster = memnew(VisualServerRaster);
        vs = raster;
        rec = RecordingRasterizer::last;
    }
    void TearDown() override {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) vs->free(*it);
        MessageQueue::get_singleton()->flush();
        memdelete(raster);
        RecordingRasterizer::clear_current();
    }
    RID keep(RID p_rid) {
        kept.push_back(p_rid);
        return p_rid;
    }
    RID canvas_item() { return keep(vs->canvas_item_create()); }
    // The item's commands, as the server recorded them.
    const Vector<RasterizerCanvas::Item::Command*>& commands(RID p_item) const {
        return VSG::canvas->canvas_item_owner.getornull(p_item)->commands;
    }
    RecordingLog& log() const { return rec->log; }
    RecordedRecord* stored(RID p_texture) const { return rec->storage.texture(p_texture); }
    const RasterizerCanvas::Item::CommandRect* rect_command(RID p_item, int p_index = 0) const {
        const auto& list = commands(p_item);
        if (p_index >= list.size() || list[p_index]->type != RasterizerCanvas::Item::Command::TYPE_RECT)
            return nullptr;
        return static_cast<const RasterizerCanvas::Item::CommandRect*>(list[p_index]);
    }
};

} // namespace orvik::test
