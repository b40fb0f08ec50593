#pragma once

// The ALSA output driver's place in the driver registry (index 1, between
// PulseAudio and the dummy driver). Its output is not built yet: init
// fails, so the manager moves on to the next driver.

#include "servers/audio/audio_driver.h"

class AudioDriverALSA : public AudioDriver {
public:
    const char* get_name() const override { return "ALSA"; }
    Error init() override;
    void start() override {}
    int get_mix_rate() const override { return 44100; }
    SpeakerMode get_speaker_mode() const override { return SPEAKER_MODE_STEREO; }
    void lock() override {}
    void unlock() override {}
    void finish() override {}
};
