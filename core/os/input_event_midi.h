#pragma once

// One MIDI message as an input event. The message kind is the upper four
// bits of a channel status byte (8 to 14) or a whole system status byte.

#include "core/os/input_event.h"

enum MidiMessageList {
    MIDI_MESSAGE_NOTE_OFF = 0x8,
    MIDI_MESSAGE_NOTE_ON = 0x9,
    MIDI_MESSAGE_AFTERTOUCH = 0xA,
    MIDI_MESSAGE_CONTROL_CHANGE = 0xB,
    MIDI_MESSAGE_PROGRAM_CHANGE = 0xC,
    MIDI_MESSAGE_CHANNEL_PRESSURE = 0xD,
    MIDI_MESSAGE_PITCH_BEND = 0xE,
    MIDI_MESSAGE_SYSTEM_EXCLUSIVE = 0xF0,
    MIDI_MESSAGE_QUARTER_FRAME = 0xF1,
    MIDI_MESSAGE_SONG_POSITION_POINTER = 0xF2,
    MIDI_MESSAGE_SONG_SELECT = 0xF3,
    MIDI_MESSAGE_TUNE_REQUEST = 0xF6,
    MIDI_MESSAGE_TIMING_CLOCK = 0xF8,
    MIDI_MESSAGE_START = 0xFA,
    MIDI_MESSAGE_CONTINUE = 0xFB,
    MIDI_MESSAGE_STOP = 0xFC,
    MIDI_MESSAGE_ACTIVE_SENSING = 0xFE,
    MIDI_MESSAGE_SYSTEM_RESET = 0xFF,
};

class InputEventMIDI : public InputEvent {
    ORVCLASS(InputEventMIDI, InputEvent)

    int channel = 0;
    int message = 0;
    int pitch = 0;
    int velocity = 0;
    int instrument = 0;
    int pressure = 0;
    int controller_number = 0;
    int controller_value = 0;

protected:
    static void _bind_methods();

public:
    void set_channel(int p_value) { channel = p_value; }
    int get_channel() const { return channel; }
    void set_message(int p_value) { message = p_value; }
    int get_message() const { return message; }
    void set_pitch(int p_value) { pitch = p_value; }
    int get_pitch() const { return pitch; }
    void set_velocity(int p_value) { velocity = p_value; }
    int get_velocity() const { return velocity; }
    void set_instrument(int p_value) { instrument = p_value; }
    int get_instrument() const { return instrument; }
    void set_pressure(int p_value) { pressure = p_value; }
    int get_pressure() const { return pressure; }
    void set_controller_number(int p_value) { controller_number = p_value; }
    int get_controller_number() const { return controller_number; }
    void set_controller_value(int p_value) { controller_value = p_value; }
    int get_controller_value() const { return controller_value; }

    // Names the channel and the message kind only.
    String as_text() const override;
};
