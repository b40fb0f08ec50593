#pragma once

// The engine-wide frame settings that the OS object's frame pacing reads.
// The engine registry builds on this class.

#include <cstdint>

class Engine {
    inline static Engine* singleton = nullptr;

protected:
    int _target_fps = 0;
    uint32_t _frame_delay = 0;

public:
    static Engine* get_singleton() { return singleton; }

    // Frames per second to aim for; 0 draws as fast as the platform allows.
    void set_target_fps(int p_fps) { _target_fps = p_fps > 0 ? p_fps : 0; }
    int get_target_fps() const { return _target_fps; }

    // A fixed sleep after every frame, in milliseconds.
    void set_frame_delay(uint32_t p_msec) { _frame_delay = p_msec; }
    uint32_t get_frame_delay() const { return _frame_delay; }

    Engine() {
        if (!singleton) singleton = this;
    }
    virtual ~Engine() {
        if (singleton == this) singleton = nullptr;
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};
