#include "servers/audio_server_bus_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_db.h"
#include "core/project_settings.h"
#include "tests/core/report_catcher.h"
#include "tests/servers/audio/audio_server_fixture.h"

namespace {

using orvik::test::AudioServerTest;
using orvik::test::ScaleEffect;

class LayoutSignalCounter : public Object {
    ORVCLASS(LayoutSignalCounter, Object)

public:
    int changes = 0;
    void on_changed() { changes++; }

protected:
    static void _bind_methods() { ClassDB::bind_method("on_changed", &LayoutSignalCounter::on_changed); }
};

std::vector<std::string> layout_keys(const Ref<AudioBusLayout>& p_layout) {
    List<PropertyInfo> list;
    p_layout->get_property_list(&list);
    std::vector<std::string> keys;
    for (const List<PropertyInfo>::Element* e = list.front(); e; e = e->next())
        if (e->get().usage == (PROPERTY_USAGE_NOEDITOR | PROPERTY_USAGE_INTERNAL_ENTRY))
            keys.push_back(String(e->get().name).utf8().get_data());
    return keys;
}

TEST_F(AudioServerTest, BusLayoutKeysReadAndGrowTheLayout) {
    register_server_types();
    Ref<AudioBusLayout> layout;
    layout.instance();
    EXPECT_EQ(layout_keys(layout), (std::vector<std::string>{"bus/0/name", "bus/0/solo", "bus/0/mute",
                                                             "bus/0/bypass_fx", "bus/0/volume_db", "bus/0/send"}));
    EXPECT_EQ(String(layout->get("bus/0/name")), "Master");

    bool valid = false;
    layout->set("bus/3/volume_db", -6.0, &valid);
    EXPECT_TRUE(valid);
    ASSERT_EQ(layout->get_bus_count(), 4);
    EXPECT_EQ(String(layout->get_bus(2).name), "");
    EXPECT_EQ(layout->get_bus(3).volume_db, -6.0f);

    // An unknown field still grows the list, but is not handled.
    Ref<AudioBusLayout> other;
    other.instance();
    EXPECT_FALSE(other->_set("bus/1/foo", 1));
    EXPECT_EQ(other->get_bus_count(), 2);
    EXPECT_TRUE(other->_set("bus/0/effect/2/enabled", true));
    ASSERT_EQ(other->get_bus(0).effects.size(), 3);
    EXPECT_TRUE(other->get_bus(0).effects[2].enabled);
    EXPECT_TRUE(other->get_bus(0).effects[0].effect.is_null());
    EXPECT_TRUE(other->_set("bus/1/name/x", "Music")); // parts beyond the field are ignored
    EXPECT_EQ(String(other->get_bus(1).name), "Music");

    Variant out;
    EXPECT_FALSE(other->_get("bus/5/name", out));
    EXPECT_FALSE(other->_get("bus/0/effect/3/enabled", out));
    EXPECT_EQ(other->get_bus_count(), 2);

    // Negative and huge indices are never honoured and grow nothing.
    const char* refused[] = {"bus/-1/name", "bus/2147483647/name", "bus/256/mute",
                             "bus/0/effect/-3/enabled", "bus/0/effect/2147483647/enabled",
                             "bus/99999999999999/solo"};
    orvik::test::ReportCatcher catcher;
    for (const char* key : refused) EXPECT_FALSE(other->_set(key, true)) << key;
    EXPECT_EQ(other->get_bus_count(), 2);
    EXPECT_EQ(other->get_bus(0).effects.size(), 3);
    EXPECT_FALSE(other->_set("mixer/0/name", "x"));
}

TEST_F(AudioServerTest, BusLayoutsApplyAndRegenerate) {
    ClassDB::register_class<LayoutSignalCounter>();
    LayoutSignalCounter counter;
    server->connect("bus_layout_changed", &counter, "on_changed");

    Ref<ScaleEffect> a = scale_effect(), b = scale_effect();
    Ref<AudioBusLayout> layout;
    layout.instance();
    layout->_set("bus/0/name", "Main");
    layout->_set("bus/0/send", "Music");
    layout->_set("bus/1/name", "Music");
    layout->_set("bus/1/send", "Master");
    layout->_set("bus/1/mute", true);
    layout->_set("bus/1/volume_db", -3.0);
    layout->_set("bus/1/effect/1/effect", a);
    layout->_set("bus/1/effect/1/enabled", true);
    layout->_set("bus/1/effect/3/effect", b);
    layout->_set("bus/1/effect/3/enabled", false);
    server->set_bus_layout(layout);

    EXPECT_EQ(counter.changes, 0);
    EXPECT_EQ(names(), (std::vector<String>{"Master", "Music"}));
    EXPECT_EQ(String(server->get_bus_send(0)), "");
    EXPECT_TRUE(server->is_bus_mute(1));
    EXPECT_EQ(server->get_bus_volume_db(1), -3.0f);
    ASSERT_EQ(server->get_bus_effect_count(1), 2); // the null entries close up
    EXPECT_EQ(server->get_bus_effect(1, 0), Ref<AudioEffect>(a));
    EXPECT_FALSE(server->is_bus_effect_enabled(1, 1));
    EXPECT_TRUE(server->get_bus_effect_instance(1, 1).is_valid());
    EXPECT_EQ(server->get_bus_index("Music"), 1);
    EXPECT_EQ(server->get_bus_channels(1), 1);

    Ref<AudioBusLayout> again = server->generate_bus_layout();
    server->set_bus_count(1);
    server->set_bus_layout(again);
    EXPECT_EQ(names(), (std::vector<String>{"Master", "Music"}));
    EXPECT_EQ(String(server->get_bus_send(1)), "Master");
    EXPECT_TRUE(server->is_bus_mute(1));
    EXPECT_EQ(server->get_bus_effect(1, 1), Ref<AudioEffect>(b));

    orvik::test::ReportCatcher catcher;
    server->set_bus_layout(Ref<AudioBusLayout>());
    EXPECT_TRUE(catcher.has_error(
        "Condition \"p_bus_layout.is_null() || p_bus_layout->buses.size() == 0\" is true."));
    EXPECT_EQ(server->get_bus_count(), 2);

    // No file at the default path: the buses stay.
    ProjectSettings settings;
    server->load_default_bus_layout();
    EXPECT_EQ(server->get_bus_count(), 2);
    server->disconnect("bus_layout_changed", &counter, "on_changed");
}

TEST_F(AudioServerTest, ScriptsReachTheServerByName) {
    register_server_types();
    EXPECT_EQ(ClassDB::get_integer_constant("AudioServer", "SPEAKER_SURROUND_51"), 2);
    const char* methods[] = {"set_bus_count", "add_bus", "get_bus_effect_instance", "lock", "get_speaker_mode",
                             "get_time_to_next_mix", "capture_set_device", "set_bus_layout",
                             "generate_bus_layout", "get_output_latency"};
    for (const char* m : methods) EXPECT_TRUE(ClassDB::has_method("AudioServer", m)) << m;

    List<PropertyInfo> props;
    ClassDB::get_property_list("AudioServer", &props, true);
    std::vector<std::string> names_seen;
    for (const List<PropertyInfo>::Element* e = props.front(); e; e = e->next())
        names_seen.push_back(String(e->get().name).utf8().get_data());
    EXPECT_EQ(names_seen, (std::vector<std::string>{"bus_count", "device", "capture_device", "global_rate_scale"}));
    EXPECT_EQ(String(ClassDB::class_get_default_property_value("AudioServer", "capture_device")), "Default");

    // Through the script interface: a call without the optional argument appends.
    server->call("add_bus");
    EXPECT_EQ(server->get_bus_count(), 2);
    EXPECT_EQ(int(server->get("bus_count")), 2);
    server->set("global_rate_scale", 0.5);
    EXPECT_EQ(server->get_global_rate_scale(), 0.5f);

    // Devices come from the driver; one without a choice offers "Default" only.
    EXPECT_EQ(String(server->get_device()), "Default");
    server->set_device("Speakers");
    EXPECT_EQ(String(server->get_device()), "Default");
    EXPECT_EQ(server->capture_get_device_list().size(), 1);
    EXPECT_EQ(String(server->capture_get_device_list()[0]), "Default");
}

} // namespace
