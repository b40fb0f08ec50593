#include <gtest/gtest.h>

#include "core/os/main_loop.h"

TEST(MainLoop, WithoutAScriptNothingAsksToQuit) {
    MainLoop loop;
    loop.init();
    EXPECT_FALSE(loop.iteration(1.0f / 60));
    loop.iteration_end();
    EXPECT_FALSE(loop.idle(1.0f / 60));
    loop.input_text("x");
    loop.drop_files(Vector<String>(), 0);
    loop.global_menu_action(Variant(), Variant());
    loop.finish();
    EXPECT_EQ(String("MainLoop"), loop.get_class());
    EXPECT_EQ(int(MainLoop::NOTIFICATION_TRANSLATION_CHANGED), 1010);
}
