#include "core/os/midi_driver.h"

#include "core/os/input.h"
#include "core/os/input_event_midi.h"

MIDIDriver* MIDIDriver::singleton = nullptr;
uint8_t MIDIDriver::last_received_message = 0;

PoolStringArray MIDIDriver::get_connected_inputs() {
    return PoolStringArray();
}

MIDIDriver::~MIDIDriver() {
    if (singleton == this) singleton = nullptr;
}

// The data fields a message kind carries, read from the bytes after the
// status (or from the first byte under running status).
static void midi_driver_fill_data(InputEventMIDI& r_event, const uint8_t* p_data, uint32_t p_len, uint32_t p_ofs) {
    const bool has_one = p_len >= p_ofs + 1;
    const bool has_two = p_len >= p_ofs + 2;
    switch (r_event.get_message()) {
        case MIDI_MESSAGE_NOTE_OFF:
        case MIDI_MESSAGE_NOTE_ON:
            if (!has_two) return;
            r_event.set_pitch(p_data[p_ofs]);
            r_event.set_velocity(p_data[p_ofs + 1]);
            if (r_event.get_message() == MIDI_MESSAGE_NOTE_ON && r_event.get_velocity() == 0) {
                r_event.set_message(MIDI_MESSAGE_NOTE_OFF);
            }
            return;
        case MIDI_MESSAGE_AFTERTOUCH:
            if (!has_two) return;
            r_event.set_pitch(p_data[p_ofs]);
            r_event.set_pressure(p_data[p_ofs + 1]);
            return;
        case MIDI_MESSAGE_CONTROL_CHANGE:
            if (!has_two) return;
            r_event.set_controller_number(p_data[p_ofs]);
            r_event.set_controller_value(p_data[p_ofs + 1]);
            return;
        case MIDI_MESSAGE_PROGRAM_CHANGE:
            if (has_one) r_event.set_instrument(p_data[p_ofs]);
            return;
        case MIDI_MESSAGE_CHANNEL_PRESSURE:
            if (has_one) r_event.set_pressure(p_data[p_ofs]);
            return;
        case MIDI_MESSAGE_PITCH_BEND:
            if (has_two) r_event.set_pitch((int(p_data[p_ofs + 1]) << 7) | int(p_data[p_ofs]));
            return;
        default:
            return;
    }
}

void MIDIDriver::receive_input_packet(uint64_t p_timestamp, const uint8_t* p_data, uint32_t p_data_len) {
    (void)p_timestamp;
    Ref<InputEventMIDI> event;
    event.instance();
    uint32_t data_ofs = 1;
    if (p_data_len > 0 && p_data) {
        const uint8_t status = p_data[0];
        if (status >= 0xF0) {
            event->set_channel(0);
            event->set_message(status);
            last_received_message = status;
        } else if (status >= 0x80) {
            event->set_channel(status & 0x0F);
            event->set_message(status >> 4);
            last_received_message = status;
        } else {
            event->set_channel(last_received_message & 0x0F);
            event->set_message(last_received_message >> 4);
            data_ofs = 0;
        }
        midi_driver_fill_data(*event.ptr(), p_data, p_data_len, data_ofs);
    }
    // Nothing can take the message before the input singleton exists.
    Input* input = Input::get_singleton();
    if (!input) return;
    input->parse_input_event(event);
}
