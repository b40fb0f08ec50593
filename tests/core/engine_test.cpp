#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/array.h"
#include "core/dictionary.h"
#include "core/engine.h"
#include "core/print_string.h"
#include "core/variant.h"
#include "core/version.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;

// The registry never touches the objects, so distinct addresses will do.
Object* fake_object(uintptr_t p_n) {
    return reinterpret_cast<Object*>(p_n * 16);
}

std::string U(const String& s) {
    return std::string(s.utf8().get_data());
}

std::vector<std::string> keys_of(const Dictionary& p_dict) {
    std::vector<std::string> keys;
    for (int i = 0; i < p_dict.size(); i++) keys.push_back(U(p_dict.get_key_at_index(i)));
    return keys;
}

std::string run_python(const std::string& p_code) {
    std::string command = "python3 -c \"" + p_code + "\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe)) out += buffer;
    pclose(pipe);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

struct EngineTest : orvik::test::VariantTestBase {};

} // namespace

TEST_F(EngineTest, FreshInstanceDefaults) {
    Engine engine;
    EXPECT_EQ(Engine::get_singleton(), &engine);
    EXPECT_EQ(engine.get_iterations_per_second(), 60);
    EXPECT_EQ(engine.get_target_fps(), 0);
    EXPECT_EQ(engine.get_time_scale(), 1.0f);
    EXPECT_EQ(engine.get_physics_jitter_fix(), 0.5f);
    EXPECT_EQ(engine.get_frames_per_second(), 1.0f);
    EXPECT_EQ(engine.get_frame_delay(), 0u);
    EXPECT_EQ(engine.get_frames_drawn(), 0u);
    EXPECT_EQ(engine.get_physics_frames(), 0u);
    EXPECT_EQ(engine.get_idle_frames(), 0u);
    EXPECT_EQ(engine.get_frame_step(), 0.0f);
    EXPECT_EQ(engine.get_physics_interpolation_fraction(), 0.0f);
    EXPECT_FALSE(engine.is_in_physics_frame());
    EXPECT_FALSE(engine.get_gpu_pixel_snap());
    List<Engine::Singleton> list;
    engine.get_singletons(&list);
    EXPECT_EQ(list.size(), 0);
}

TEST_F(EngineTest, SettersClampOrRefuse) {
    Engine engine;
    for (int bad : {0, -5, INT32_MIN}) {
        ReportCatcher catcher;
        engine.set_iterations_per_second(bad);
        EXPECT_EQ(engine.get_iterations_per_second(), 60) << bad;
        ASSERT_EQ(catcher.count(), 1u) << bad;
        EXPECT_EQ(catcher.last().function, "set_iterations_per_second");
        EXPECT_EQ(catcher.last().file, "core/engine.cpp");
        EXPECT_EQ(catcher.last().error, "Condition \"p_ips <= 0\" is true.");
        EXPECT_EQ(catcher.last().message, "Engine iterations per second must be greater than 0.");
    }
    ReportCatcher silent;
    engine.set_iterations_per_second(1);
    EXPECT_EQ(engine.get_iterations_per_second(), 1);
    engine.set_target_fps(-1);
    EXPECT_EQ(engine.get_target_fps(), 0);
    engine.set_target_fps(144);
    EXPECT_EQ(engine.get_target_fps(), 144);
    engine.set_physics_jitter_fix(-0.25f);
    EXPECT_EQ(engine.get_physics_jitter_fix(), 0.0f);
    engine.set_time_scale(-2.0f);
    EXPECT_EQ(engine.get_time_scale(), -2.0f);
    engine.set_time_scale(0.0f);
    EXPECT_EQ(engine.get_time_scale(), 0.0f);
    engine.set_frame_delay(UINT32_MAX);
    EXPECT_EQ(engine.get_frame_delay(), UINT32_MAX);
    EXPECT_EQ(silent.count(), 0u);
}

TEST_F(EngineTest, PerFrameValuesReadWhatTheMainLoopWrote) {
    Engine engine;
    engine._frames_drawn = UINT64_C(1) << 40;
    engine._physics_frames.increment();
    engine._idle_frames.increment();
    engine._idle_frames.increment();
    engine._in_physics = true;
    engine._fps = 59.5f;
    engine._frame_step = 0.016f;
    engine._physics_interpolation_fraction = 0.25f;
    engine._gpu_pixel_snap = true;
    EXPECT_EQ(engine.get_frames_drawn(), UINT64_C(1) << 40);
    EXPECT_EQ(engine.get_physics_frames(), 1u);
    EXPECT_EQ(engine.get_idle_frames(), 2u);
    EXPECT_TRUE(engine.is_in_physics_frame());
    EXPECT_EQ(engine.get_frames_per_second(), 59.5f);
    EXPECT_EQ(engine.get_frame_step(), 0.016f);
    EXPECT_EQ(engine.get_physics_interpolation_fraction(), 0.25f);
    EXPECT_TRUE(engine.get_gpu_pixel_snap());
}

TEST_F(EngineTest, PrintErrorMessagesSwitchesTheProcessFlag) {
    Engine engine;
    EXPECT_TRUE(engine.is_printing_error_messages());
    engine.set_print_error_messages(false);
    EXPECT_FALSE(_print_error_enabled);
    EXPECT_FALSE(engine.is_printing_error_messages());
    engine.set_print_error_messages(true);
    EXPECT_TRUE(_print_error_enabled);
}

TEST_F(EngineTest, RepeatedNamesListBothAndTheLastWins) {
    Engine engine;
    ReportCatcher catcher;
    engine.add_singleton(Engine::Singleton("A", fake_object(1)));
    engine.add_singleton(Engine::Singleton("B", fake_object(2)));
    engine.add_singleton(Engine::Singleton("A", fake_object(3)));
    EXPECT_EQ(engine.get_singleton_object("A"), fake_object(3));
    EXPECT_EQ(engine.get_singleton_object("B"), fake_object(2));
    EXPECT_TRUE(engine.has_singleton("A"));

    // Appended after what the list already holds, in registration order.
    List<Engine::Singleton> list;
    list.push_back(Engine::Singleton("before", nullptr));
    engine.get_singletons(&list);
    std::vector<std::pair<std::string, Object*>> seen;
    for (const List<Engine::Singleton>::Element* E = list.front(); E; E = E->next())
        seen.emplace_back(U(E->get().name), E->get().ptr);
    const std::vector<std::pair<std::string, Object*>> expected = {
        {"before", nullptr}, {"A", fake_object(1)}, {"B", fake_object(2)}, {"A", fake_object(3)}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(EngineTest, NullObjectCountsAsRegistered) {
    Engine engine;
    ReportCatcher catcher;
    engine.add_singleton(Engine::Singleton("Nothing", nullptr));
    EXPECT_TRUE(engine.has_singleton("Nothing"));
    EXPECT_EQ(engine.get_singleton_object("Nothing"), nullptr);
    // An empty name is a name like any other.
    EXPECT_FALSE(engine.has_singleton(""));
    engine.add_singleton(Engine::Singleton(StringName(), fake_object(4)));
    EXPECT_TRUE(engine.has_singleton(""));
    EXPECT_EQ(engine.get_singleton_object(""), fake_object(4));
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(EngineTest, UnknownNameIsReportedOnceAndGivesNull) {
    Engine engine;
    engine.add_singleton(Engine::Singleton(StringName(), fake_object(5)));
    const StringName interned("InternedButNotRegistered");
    for (const char* name : {"InternedButNotRegistered", "NeverInterned-7f3a"}) {
        ReportCatcher catcher;
        EXPECT_FALSE(engine.has_singleton(name)) << name;
        EXPECT_EQ(catcher.count(), 0u) << name;
        EXPECT_EQ(engine.get_singleton_object(name), nullptr) << name;
        ASSERT_EQ(catcher.count(), 1u) << name;
        EXPECT_EQ(catcher.last().error, "Condition \"!E\" is true. Returned: nullptr");
        EXPECT_EQ(catcher.last().message,
                  std::string("Failed to retrieve non-existent singleton '") + name + "'.");
        EXPECT_EQ(catcher.last().function, "get_singleton_object");
    }
    // Asking did not intern the unknown name.
    EXPECT_TRUE(StringName::search(String("NeverInterned-7f3a")).empty());
}

TEST_F(EngineTest, VersionDictionary) {
    Engine engine;
    const Dictionary v = engine.get_version_info();
    const std::vector<std::string> keys = {"major", "minor", "patch", "hex",   "status",
                                           "build", "year",  "hash",  "string"};
    EXPECT_EQ(keys_of(v), keys);
    EXPECT_EQ(int(v["major"]), 3);
    EXPECT_EQ(int(v["minor"]), 5);
    EXPECT_EQ(int(v["patch"]), 2);
    EXPECT_EQ(int(v["hex"]), 197890);
    EXPECT_EQ(v["hex"].get_type(), Variant::INT);
    EXPECT_EQ(U(v["status"]), "stable");
    EXPECT_EQ(U(v["build"]), "custom_build");
    EXPECT_EQ(int(v["year"]), 2023);
    const std::string hash = orvik_version_hash();
    EXPECT_EQ(U(v["hash"]), hash.empty() ? "unknown" : hash);

    const std::string formatted =
        run_python("d=dict(major=3, minor=5, patch=2, status='stable', build='custom_build'); "
                   "print('{major}.{minor}{p}-{status} ({build})'.format(p='.%d' % d['patch'] if d['patch'] "
                   "else '', **d))");
    EXPECT_EQ(formatted, "3.5.2-stable (custom_build)");
    EXPECT_EQ(U(v["string"]), formatted);
}

TEST_F(EngineTest, CreditAndLicenceDictionariesKeepTheirShapes) {
    Engine engine;
    const Dictionary authors = engine.get_author_info();
    EXPECT_EQ(keys_of(authors),
              (std::vector<std::string>{"lead_developers", "project_managers", "founders", "developers"}));
    const Dictionary donors = engine.get_donor_info();
    EXPECT_EQ(keys_of(donors), (std::vector<std::string>{
                                   "platinum_sponsors", "gold_sponsors", "silver_sponsors", "bronze_sponsors",
                                   "mini_sponsors", "gold_donors", "silver_donors", "bronze_donors"}));
    for (const Dictionary* d : {&authors, &donors}) {
        for (int i = 0; i < d->size(); i++) EXPECT_EQ(d->get_value_at_index(i).get_type(), Variant::ARRAY);
    }

    const Array components = engine.get_copyright_info();
    const Dictionary licenses = engine.get_license_info();
    ASSERT_GT(components.size(), 0);
    for (int i = 0; i < components.size(); i++) {
        const Dictionary component = components[i];
        EXPECT_EQ(keys_of(component), (std::vector<std::string>{"name", "parts"}));
        const Array parts = component["parts"];
        ASSERT_GT(parts.size(), 0);
        for (int j = 0; j < parts.size(); j++) {
            const Dictionary part = parts[j];
            EXPECT_EQ(keys_of(part), (std::vector<std::string>{"files", "copyright", "license"}));
            // Every licence a component names has its text in the licence table.
            EXPECT_TRUE(licenses.has(part["license"])) << U(part["license"]);
        }
    }
    EXPECT_FALSE(engine.get_license_text().empty());
}
