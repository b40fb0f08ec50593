#pragma once

// A bus effect is a pair: the shareable settings resource (AudioEffect) and
// the running state for one channel pair of one bus (AudioEffectInstance).
// The audio server asks the resource for a fresh instance per channel pair
// whenever a bus's chain changes and runs the instances in its mix step.

#include "core/reference.h"
#include "core/resource.h"
#include "servers/audio/audio_frame.h"

class AudioEffectInstance : public Reference {
    ORVCLASS(AudioEffectInstance, Reference);

public:
    // Reads p_frames frames of p_src and writes every frame of p_dst; the two
    // never overlap.
    virtual void process(const AudioFrame* p_src, AudioFrame* p_dst, int p_frames) = 0;
    // True for instances that must see every mix step, even of a silent channel.
    virtual bool process_silence() const { return false; }
};

class AudioEffect : public Resource {
    ORVCLASS(AudioEffect, Resource);

public:
    // A new, independent instance; null when none can be prepared.
    virtual Ref<AudioEffectInstance> instance() = 0;
};
