#pragma once

// The MIDI input driver the platform installs, if any. This base reads no
// device: it opens and closes nothing and lists no inputs.

#include "core/error_list.h"
#include "core/variant.h"

#include <cstdint>

class MIDIDriver {
    static MIDIDriver* singleton;
    // Running status: the last status byte received, for packets that start
    // with a data byte.
    static uint8_t last_received_message;

public:
    // The installed driver, or null when the platform has none.
    static MIDIDriver* get_singleton() { return singleton; }
    static void set_singleton(MIDIDriver* p_driver) { singleton = p_driver; }

    virtual Error open() { return OK; }
    virtual void close() {}
    virtual PoolStringArray get_connected_inputs();

    // Turns one MIDI message into an InputEventMIDI and hands it to the input
    // singleton. Short packets leave the data fields 0; with no input
    // singleton the message is dropped. Called from one reader thread.
    static void receive_input_packet(uint64_t p_timestamp, const uint8_t* p_data, uint32_t p_data_len);

    MIDIDriver() = default;
    virtual ~MIDIDriver();
};
