// Making a node by class name through the class database against making it
// directly (memnew, which runs the same post-initialisation), and the time
// one registration of the server, scene and module types takes.

#include <benchmark/benchmark.h>

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/engine.h"
#include "core/project_settings.h"
#include "modules/register_module_types.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "servers/register_server_types.h"
#include "tests/core/os/test_os.h"
#include "tests/core/variant_setup.h"

namespace {

struct RegistrationBenchWorld {
    Engine engine;
    ProjectSettings* settings = nullptr;

    RegistrationBenchWorld() {
        orvik::test::ensure_variant_setup();
        if (!CoreStringNames::get_singleton()) CoreStringNames::create();
        orvik::test::test_os();
        settings = memnew(ProjectSettings);
    }
    ~RegistrationBenchWorld() { memdelete(settings); }
};

void BM_InstanceNodeByName(benchmark::State& state) {
    RegistrationBenchWorld world;
    register_scene_types();
    const StringName name("Node");
    for (auto _ : state) {
        Object* node = ClassDB::instance(name);
        benchmark::DoNotOptimize(node);
        memdelete(node);
    }
    unregister_scene_types();
}
BENCHMARK(BM_InstanceNodeByName);

// The peer: memnew runs the constructor and postinitialize_handler.
void BM_PeerMemnewNode(benchmark::State& state) {
    RegistrationBenchWorld world;
    for (auto _ : state) {
        Node* node = memnew(Node);
        benchmark::DoNotOptimize(node);
        memdelete(node);
    }
}
BENCHMARK(BM_PeerMemnewNode);

// Server, scene and module registration with their unregistration; the
// class records stay, as at start-up after the first run.
void BM_RegisterServerSceneModuleTypes(benchmark::State& state) {
    RegistrationBenchWorld world;
    for (auto _ : state) {
        register_server_types();
        register_scene_types();
        register_module_types();
        unregister_module_types();
        unregister_scene_types();
        unregister_server_types();
    }
}
BENCHMARK(BM_RegisterServerSceneModuleTypes)->Unit(benchmark::kMillisecond);

} // namespace
