#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/x11/detect_prime.h"
#include "tests/core/variant_setup.h"

using namespace orvik::test;

namespace {

// Vendor strings the scripted probes answer with, per GPU.
const char* scripted_vendors[2] = {"Unknown", "Unknown"};
bool scripted_failure = false;

GPUProbe scripted_probe(int p_index) {
    GPUProbe probe;
    probe.vendor = scripted_vendors[p_index];
    probe.renderer = String("renderer ") + itos(p_index);
    probe.setup_failed = scripted_failure;
    return probe;
}

} // namespace

TEST(DetectPrime, RanksTheVendorsAndKeepsTheDefaultGPUOnTies) {
    ensure_variant_setup();
    struct Case {
        const char* default_gpu;
        const char* other_gpu;
        int chosen;
    };
    const Case cases[] = {
        {"Intel", "NVIDIA Corporation", 1},
        {"AMD", "NVIDIA Corporation", 0},             // both 30: ties go to the default GPU
        {"Mesa Project", "Some Vendor", 0},           // neither ranks above the default
        {"nouveau", "Advanced Micro Devices, Inc.", 1},
        {"Intel", "Intel", 0},                        // one GPU
        {"Unknown", "Unknown", 0},                    // both probes failed
        {"Unknown", "X.Org", 1},                      // the default one could not be probed
        {"NVIDIA Corporation", "Intel", 0},
        {"Intel ", "NVIDIA", 0},                      // vendors compare whole and exact
    };
    for (const Case& c : cases) {
        scripted_vendors[0] = c.default_gpu;
        scripted_vendors[1] = c.other_gpu;
        EXPECT_EQ(detect_prime(&scripted_probe), c.chosen) << c.default_gpu << " / " << c.other_gpu;
    }
    scripted_vendors[0] = "Intel";
    scripted_vendors[1] = "NVIDIA Corporation";
    scripted_failure = true;
    EXPECT_EQ(detect_prime(&scripted_probe), 0) << "a probe that cannot start means the default GPU";
    scripted_failure = false;
}

TEST(DetectPrime, ProbeMessageIsCutAtTwoHundredBytes) {
    ensure_variant_setup();
    char message[GPU_PROBE_MESSAGE_MAX];
    int length = build_probe_message("AMD", "Radeon", message);
    EXPECT_EQ(length, 11);
    GPUProbe probe;
    parse_probe_message(message, length, probe);
    EXPECT_EQ(probe.vendor, "AMD");
    EXPECT_EQ(probe.renderer, "Radeon");

    std::string vendor(150, 'v');
    std::string renderer(150, 'r');
    length = build_probe_message(vendor.c_str(), renderer.c_str(), message);
    EXPECT_EQ(length, GPU_PROBE_MESSAGE_MAX);
    GPUProbe cut;
    parse_probe_message(message, length, cut);
    EXPECT_EQ(cut.vendor.length(), 150);
    EXPECT_EQ(cut.renderer.length(), GPU_PROBE_MESSAGE_MAX - 151);

    GPUProbe empty;
    parse_probe_message(message, 0, empty);
    EXPECT_EQ(empty.vendor, "Unknown");
}

TEST(DetectPrime, AProbeThatHangsIsKilledAfterTheTimeLimit) {
    ensure_variant_setup();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A driver stuck while it creates its context.
        for (;;) pause();
    }
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(wait_for_probe_child(child, 300));
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(kill(child, 0), -1) << "the hung probe was reaped";

    pid_t quick = fork();
    ASSERT_GE(quick, 0);
    if (quick == 0) _exit(0);
    EXPECT_TRUE(wait_for_probe_child(quick, 2000));
    pid_t failing = fork();
    ASSERT_GE(failing, 0);
    if (failing == 0) _exit(1);
    EXPECT_FALSE(wait_for_probe_child(failing, 2000));
}
