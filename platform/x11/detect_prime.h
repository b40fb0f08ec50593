#pragma once

// Chooses between the default GPU and the one DRI_PRIME=1 selects by
// creating a GL context on each in a child process and ranking the GL
// vendor strings. A driver that crashes or hangs while the context is made
// affects only its own probe.

#include "core/ustring.h"

struct GPUProbe {
    String vendor = "Unknown";
    String renderer = "Unknown";
    // The probe could not even be started (pipe or fork failed).
    bool setup_failed = false;
};

// Runs probe `p_index` (0 the default GPU, 1 the DRI_PRIME=1 one).
typedef GPUProbe (*GPUProbeFunc)(int p_index);

// 1 when the DRI_PRIME=1 GPU should be used, 0 otherwise.
int detect_prime(GPUProbeFunc p_probe = nullptr);

// The probe of the real GPUs: a child process creates the context and
// sends back the vendor and renderer strings.
GPUProbe probe_gpu_in_child(int p_index);

// A hung driver must not hang start-up: a probe child still running after
// this long is killed and its GPU counted "Unknown".
constexpr int GPU_PROBE_TIMEOUT_MS = 5000;

// Waits for a probe child; true when it ended by itself with status 0.
// A child still running after the time limit is killed.
bool wait_for_probe_child(int p_pid, int p_timeout_ms);

// The message a probe child writes: vendor, zero byte, renderer, zero
// byte, cut to 200 bytes.
constexpr int GPU_PROBE_MESSAGE_MAX = 200;
int build_probe_message(const char* p_vendor, const char* p_renderer, char (&r_message)[GPU_PROBE_MESSAGE_MAX]);
void parse_probe_message(const char* p_message, int p_length, GPUProbe& r_probe);
