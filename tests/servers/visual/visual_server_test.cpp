#include <gtest/gtest.h>

#include "core/project_settings.h"
#include "servers/visual/visual_server_raster.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"

using namespace orvik::test;

namespace {

class VisualServerTest : public VariantTestBase {
protected:
    ProjectSettings settings;
};

} // namespace

TEST_F(VisualServerTest, ConstructionDefinesTheRenderingSettingsWithTheirDefaultsAndHints) {
    VisualServerRaster vs;
    struct Row {
        const char* key;
        Variant value;
    };
    const Row rows[] = {
        {"rendering/vram_compression/import_s3tc", true},
        {"rendering/limits/time/time_rollover_secs", 3600},
        {"rendering/quality/depth_prepass/disable_for_vendors", "PowerVR,Mali,Adreno,Apple"},
        {"rendering/batching/parameters/colored_vertex_format_threshold", 0.25},
        {"rendering/quality/spatial_partitioning/render_tree_balance", 0.0},
        {"rendering/gles3/shaders/shader_cache_size_mb.web", 128},
        {"rendering/gles2/compatibility/enable_high_float.Android", false},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(settings.has_setting(row.key)) << row.key;
        Variant value = settings.get_setting(row.key);
        EXPECT_EQ(value.get_type(), row.value.get_type()) << row.key;
        EXPECT_TRUE(value == row.value) << row.key;
    }
    auto hint_of = [](const char* p_key) {
        const Vector<PropertyInfo>& hints = visual_server_setting_hints();
        for (int i = 0; i < hints.size(); ++i)
            if (hints[i].name == p_key) return hints[i];
        return PropertyInfo();
    };
    // This integer setting carries a float hint.
    PropertyInfo rollover = hint_of("rendering/limits/time/time_rollover_secs");
    EXPECT_EQ(rollover.type, Variant::REAL);
    EXPECT_EQ(rollover.hint, PROPERTY_HINT_RANGE);
    EXPECT_EQ(rollover.hint_string, "0,10000,1,or_greater");
    EXPECT_EQ(hint_of("rendering/quality/shadow_atlas/quadrant_2_subdiv").hint_string,
              "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows");
    // The batching parameters get their hints together, after the last of them is defined.
    const Vector<PropertyInfo>& hints = visual_server_setting_hints();
    int uv_contract = -1, batch_size = -1, occlusion = -1;
    for (int i = 0; i < hints.size(); ++i) {
        if (hints[i].name == "rendering/batching/precision/uv_contract_amount") uv_contract = i;
        if (hints[i].name == "rendering/batching/parameters/batch_buffer_size") batch_size = i;
        if (hints[i].name == "rendering/misc/occlusion_culling/max_active_spheres") occlusion = i;
    }
    EXPECT_LT(batch_size, uv_contract);
    EXPECT_LT(uv_contract, occlusion);
}

TEST_F(VisualServerTest, ProjectValuesSurviveConstruction) {
    settings.set_setting("rendering/quality/shadow_atlas/size", 2048);
    VisualServerRaster vs;
    EXPECT_EQ(int(settings.get_setting("rendering/quality/shadow_atlas/size")), 2048);
}

TEST_F(VisualServerTest, LastServerBuiltIsTheSingletonAndDestroyingAnyClearsIt) {
    {
        VisualServerRaster first;
        EXPECT_EQ(VisualServer::get_singleton(), &first);
        {
            VisualServerRaster second;
            EXPECT_EQ(VisualServer::get_singleton(), &second);
            ReportCatcher catcher;
            EXPECT_EQ(VisualServer::create(), nullptr);
            EXPECT_TRUE(catcher.has_error("Condition \"singleton\" is true. Returned: nullptr"));
        }
        EXPECT_EQ(VisualServer::get_singleton(), nullptr);
    }
    ReportCatcher catcher;
    EXPECT_EQ(VisualServer::create(), nullptr);
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(VisualServerTest, RenderLoopSwitchAndChangeCounts) {
    VisualServerRaster vs;
    EXPECT_TRUE(vs.is_render_loop_enabled());
    vs.set_render_loop_enabled(false);
    EXPECT_FALSE(vs.is_render_loop_enabled());

    EXPECT_FALSE(vs.has_changed(VisualServer::CHANGED_PRIORITY_ANY));
    vs.add_low_priority_change();
    EXPECT_TRUE(vs.has_changed(VisualServer::CHANGED_PRIORITY_ANY));
    EXPECT_TRUE(vs.has_changed(VisualServer::CHANGED_PRIORITY_LOW));
    EXPECT_FALSE(vs.has_changed(VisualServer::CHANGED_PRIORITY_HIGH));
    // Drawing a frame starts the counts again.
    vs.draw(false, 0.0);
    EXPECT_FALSE(vs.has_changed(VisualServer::CHANGED_PRIORITY_ANY));
}
