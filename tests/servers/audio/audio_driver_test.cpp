#include "servers/audio/audio_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "core/os/os.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"

namespace {

struct NamedDriver : AudioDriver {
    const char* name;
    explicit NamedDriver(const char* p_name) : name(p_name) {}
    const char* get_name() const override { return name; }
};

TEST(AudioDriverManager, TheOsNamesRegisteredDriversAndReportsOthers) {
    orvik::test::ensure_variant_setup();
    OS& os = orvik::test::test_os();
    static NamedDriver pulse("PulseAudio"), alsa("ALSA");
    AudioDriverManager::add_driver(&pulse);
    AudioDriverManager::add_driver(&alsa);
    EXPECT_EQ(os.get_audio_driver_count(), 2);
    EXPECT_STREQ(os.get_audio_driver_name(0), "PulseAudio");
    EXPECT_STREQ(os.get_audio_driver_name(1), "ALSA");

    orvik::test::ReportCatcher catcher;
    EXPECT_STREQ(os.get_audio_driver_name(2), "");
    ASSERT_EQ(catcher.count(), 2u); // the registry's index report, then the OS's own
    EXPECT_EQ(catcher.last().error, "Condition \"!driver\" is true. Returned: \"\"");
    EXPECT_EQ(catcher.last().message, "Cannot get audio driver at index '2'.");

    static NamedDriver spare("spare");
    for (int i = 2; i < AudioDriverManager::MAX_DRIVERS; i++) AudioDriverManager::add_driver(&spare);
    catcher.clear();
    AudioDriverManager::add_driver(&spare);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(AudioDriverManager::get_driver_count(), AudioDriverManager::MAX_DRIVERS);
}

} // namespace
