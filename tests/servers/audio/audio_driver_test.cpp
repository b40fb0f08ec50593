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
    Error init() override { return ERR_CANT_OPEN; }
    void start() override {}
    int get_mix_rate() const override { return 44100; }
    SpeakerMode get_speaker_mode() const override { return SPEAKER_MODE_STEREO; }
    void lock() override {}
    void unlock() override {}
    void finish() override {}
};

TEST(AudioDriverManager, TheOsNamesRegisteredDriversAndReportsOthers) {
    orvik::test::ensure_variant_setup();
    OS& os = orvik::test::test_os();
    static NamedDriver pulse("PulseAudio"), alsa("ALSA");
    AudioDriverManager::add_driver(&pulse);
    AudioDriverManager::add_driver(&alsa);
    // The dummy driver always stays last.
    EXPECT_EQ(os.get_audio_driver_count(), 3);
    EXPECT_STREQ(os.get_audio_driver_name(0), "PulseAudio");
    EXPECT_STREQ(os.get_audio_driver_name(1), "ALSA");
    EXPECT_STREQ(os.get_audio_driver_name(2), "Dummy");

    orvik::test::ReportCatcher catcher;
    EXPECT_STREQ(os.get_audio_driver_name(3), "");
    ASSERT_EQ(catcher.count(), 2u); // the registry's index report, then the OS's own
    EXPECT_EQ(catcher.last().error, "Condition \"!driver\" is true. Returned: \"\"");
    EXPECT_EQ(catcher.last().message, "Cannot get audio driver at index '3'.");

    // Both real drivers fail here, so the manager falls back to the dummy one and says so.
    catcher.clear();
    AudioDriverManager::initialize(0);
    EXPECT_STREQ(AudioDriver::get_singleton()->get_name(), "Dummy");
    EXPECT_TRUE(catcher.has_message_containing("All audio drivers failed, falling back to the dummy driver.") ||
                catcher.has_error("All audio drivers failed, falling back to the dummy driver."));

    static NamedDriver spare("spare");
    for (int i = 3; i < AudioDriverManager::MAX_DRIVERS; i++) AudioDriverManager::add_driver(&spare);
    catcher.clear();
    AudioDriverManager::add_driver(&spare);
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(AudioDriverManager::get_driver_count(), AudioDriverManager::MAX_DRIVERS);
    EXPECT_STREQ(AudioDriverManager::get_driver(AudioDriverManager::MAX_DRIVERS - 1)->get_name(), "Dummy");

    // Owners take their drivers out again before destroying them.
    for (int i = 3; i < AudioDriverManager::MAX_DRIVERS; i++) AudioDriverManager::remove_driver(&spare);
    AudioDriverManager::remove_driver(&alsa);
    AudioDriverManager::remove_driver(&pulse);
    EXPECT_EQ(AudioDriverManager::get_driver_count(), 1);
}

TEST(AudioDriverManager, RemovingADriverKeepsTheOthersInOrderAndForgetsItAsTheCurrentOne) {
    orvik::test::ensure_variant_setup();
    orvik::test::test_os();
    NamedDriver first("first"), second("second"), third("third");
    AudioDriverManager::add_driver(&first);
    AudioDriverManager::add_driver(&second);
    AudioDriverManager::add_driver(&third);
    second.set_singleton();

    AudioDriverManager::remove_driver(&second);
    ASSERT_EQ(AudioDriverManager::get_driver_count(), 3);
    EXPECT_STREQ(AudioDriverManager::get_driver(0)->get_name(), "first");
    EXPECT_STREQ(AudioDriverManager::get_driver(1)->get_name(), "third");
    EXPECT_STREQ(AudioDriverManager::get_driver(2)->get_name(), "Dummy");
    EXPECT_EQ(AudioDriver::get_singleton(), nullptr);

    // A driver that is not (or no longer) registered, and the dummy driver itself, are refused.
    orvik::test::ReportCatcher catcher;
    AudioDriverManager::remove_driver(&second);
    EXPECT_TRUE(catcher.has_message_containing("The audio driver is not registered."));
    catcher.clear();
    AudioDriverManager::remove_driver(AudioDriverManager::get_driver(2));
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(AudioDriverManager::get_driver_count(), 3);

    first.set_singleton();
    AudioDriverManager::remove_driver(&third);
    EXPECT_EQ(AudioDriver::get_singleton(), &first); // only the removed driver is forgotten
    AudioDriverManager::remove_driver(&first);
    EXPECT_EQ(AudioDriverManager::get_driver_count(), 1);
    AudioDriverManager::get_driver(0)->set_singleton();
}

TEST(AudioDriver, ClosestPowerOfTwoPrefersTheUpperOneOnTies) {
    struct Case {
        unsigned int value, expected;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {3, 4}, {661, 512}, {768, 1024}, {767, 512}, {1323, 1024}, {44100, 32768}};
    for (const Case& c : cases) EXPECT_EQ(closest_power_of_2(c.value), c.expected) << c.value;
}

} // namespace
