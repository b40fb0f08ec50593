#include <gtest/gtest.h>

#include <vector>

#include "core/os/input_event_midi.h"
#include "core/os/midi_driver.h"
#include "tests/core/fake_input.h"
#include "tests/core/object/object_names_setup.h"

namespace {

// Keeps every event the driver delivers.
class MidiRecordingInput : public orvik::test::FakeInput {
public:
    std::vector<Ref<InputEvent>> parsed;
    void parse_input_event(const Ref<InputEvent>& p_event) override { parsed.push_back(p_event); }
};

struct MidiCase {
    std::vector<uint8_t> bytes;
    int channel, message, pitch, velocity, instrument, pressure, controller_number, controller_value;
};

class MidiDriverTest : public orvik::test::ObjectNamesTestBase {};

void midi_expect(const Ref<InputEvent>& p_event, const MidiCase& p_case, size_t p_row) {
    const InputEventMIDI* m = input_event_as<InputEventMIDI>(p_event);
    ASSERT_NE(m, nullptr) << p_row;
    EXPECT_EQ(m->get_channel(), p_case.channel) << p_row;
    EXPECT_EQ(m->get_message(), p_case.message) << p_row;
    EXPECT_EQ(m->get_pitch(), p_case.pitch) << p_row;
    EXPECT_EQ(m->get_velocity(), p_case.velocity) << p_row;
    EXPECT_EQ(m->get_instrument(), p_case.instrument) << p_row;
    EXPECT_EQ(m->get_pressure(), p_case.pressure) << p_row;
    EXPECT_EQ(m->get_controller_number(), p_case.controller_number) << p_row;
    EXPECT_EQ(m->get_controller_value(), p_case.controller_value) << p_row;
    EXPECT_EQ(m->get_device(), 0) << p_row;
}

} // namespace

// One stream, in order: the running status carries from packet to packet.
TEST_F(MidiDriverTest, PacketsBecomeOneEventEachWithRunningStatus) {
    MidiRecordingInput input;
    // ch msg pitch vel instr press ctl_n ctl_v
    const std::vector<MidiCase> cases = {
        {{0x90, 60, 100}, 0, 9, 60, 100, 0, 0, 0, 0},
        {{0x93, 60, 0}, 3, 8, 60, 0, 0, 0, 0, 0},    // note on at velocity 0 is a note off
        {{62, 90}, 3, 9, 62, 90, 0, 0, 0, 0},        // running status: the kind of the last status byte
        {{0xE0, 0x00, 0x40}, 0, 14, 8192, 0, 0, 0, 0, 0},
        {{0xE0, 0x7F, 0x7F}, 0, 14, 16383, 0, 0, 0, 0, 0},
        {{0xB1, 7, 127}, 1, 11, 0, 0, 0, 0, 7, 127},
        {{0xC5, 7}, 5, 12, 0, 0, 7, 0, 0, 0},
        {{0xD2, 50}, 2, 13, 0, 0, 0, 50, 0, 0},
        {{0xA0, 60, 30}, 0, 10, 60, 0, 0, 30, 0, 0},
        {{0x90, 60}, 0, 9, 0, 0, 0, 0, 0, 0},        // too short: delivered without data
        {{0xC5}, 5, 12, 0, 0, 0, 0, 0, 0},
        {{}, 0, 0, 0, 0, 0, 0, 0, 0},                // empty: running status unchanged
        {{0x91, 1, 2, 3, 4}, 1, 9, 1, 2, 0, 0, 0, 0}, // bytes beyond the message are ignored
        {{0xF8}, 0, 248, 0, 0, 0, 0, 0, 0},
        {{5, 6}, 8, 15, 0, 0, 0, 0, 0, 0},           // running status after a system byte
    };
    for (const MidiCase& c : cases) {
        MIDIDriver::receive_input_packet(0, c.bytes.data(), uint32_t(c.bytes.size()));
    }
    ASSERT_EQ(input.parsed.size(), cases.size());
    for (size_t i = 0; i < cases.size(); i++) midi_expect(input.parsed[i], cases[i], i);
}

TEST_F(MidiDriverTest, PacketWithoutInputSingletonIsDropped) {
    ASSERT_EQ(Input::get_singleton(), nullptr);
    const uint8_t note[] = {0x90, 60, 100};
    MIDIDriver::receive_input_packet(0, note, 3);
    MidiRecordingInput input;
    EXPECT_EQ(Input::get_singleton(), &input);
    MIDIDriver::receive_input_packet(0, note, 3);
    EXPECT_EQ(input.parsed.size(), 1u);
}

TEST_F(MidiDriverTest, InputSingletonIsClearedWhenItsObjectGoes) {
    {
        MidiRecordingInput input;
        EXPECT_EQ(Input::get_singleton(), &input);
    }
    EXPECT_EQ(Input::get_singleton(), nullptr);
}
