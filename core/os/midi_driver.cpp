#include "core/os/midi_driver.h"

MIDIDriver* MIDIDriver::singleton = nullptr;

PoolStringArray MIDIDriver::get_connected_inputs() {
    return PoolStringArray();
}

MIDIDriver::~MIDIDriver() {
    if (singleton == this) singleton = nullptr;
}
