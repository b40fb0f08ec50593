// The built-in boot splash compiled into the program is a PNG the engine's
// own PNG driver reads as the 800 by 600 RGBA picture start-up shows.

#include <gtest/gtest.h>

#include "core/image.h"
#include "drivers/register_driver_types.h"
#include "main/boot_splash.h"
#include "tests/core/variant_setup.h"

namespace {

TEST(BootSplash, BuiltInPictureDecodesAt800By600) {
    orvik::test::ensure_variant_setup();
    register_core_driver_types();
    Ref<Image> splash = memnew(Image(boot_splash_png, int(boot_splash_png_size)));
    unregister_core_driver_types();
    ASSERT_FALSE(splash->empty());
    EXPECT_EQ(splash->get_width(), 800);
    EXPECT_EQ(splash->get_height(), 600);
    EXPECT_EQ(splash->get_format(), Image::FORMAT_RGBA8);
    // The corners stand in the splash background colour, 0.14 grey.
    splash->lock();
    const Color corner = splash->get_pixel(0, 0);
    splash->unlock();
    EXPECT_NEAR(corner.r, 0.14, 0.01);
    EXPECT_NEAR(corner.a, 1.0, 0.001);
}

} // namespace
