#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/x11/os_x11.h"
#include "servers/audio/audio_driver.h"
#include "tests/core/variant_setup.h"

namespace {

std::string driver_names() {
    std::string names;
    for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
        if (i) names += ",";
        names += AudioDriverManager::get_driver(i)->get_name();
    }
    return names;
}

// The OS object owns its audio drivers; each one in turn registers its own
// and takes them out again, so a later one never reaches a destroyed driver.
TEST(X11OSAudioDrivers, EachOsObjectRegistersItsDriversAndTakesThemAwayAgain) {
    orvik::test::ensure_variant_setup();
    const int before = AudioDriverManager::get_driver_count();
    for (int round = 0; round < 2; round++) {
        auto os = std::make_unique<OS_X11>();
        EXPECT_EQ(AudioDriverManager::get_driver_count(), before + 2) << round;
        EXPECT_EQ(driver_names(), "PulseAudio,ALSA,Dummy") << round;
        os.reset();
        EXPECT_EQ(AudioDriverManager::get_driver_count(), before) << round;
        EXPECT_EQ(driver_names(), "Dummy") << round;
    }
}

} // namespace
