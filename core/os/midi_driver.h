#pragma once

// The MIDI input driver the platform installs, if any. This base reads no
// device: it opens and closes nothing and lists no inputs.

#include "core/error_list.h"
#include "core/variant.h"

class MIDIDriver {
    static MIDIDriver* singleton;

public:
    // The installed driver, or null when the platform has none.
    static MIDIDriver* get_singleton() { return singleton; }
    static void set_singleton(MIDIDriver* p_driver) { singleton = p_driver; }

    virtual Error open() { return OK; }
    virtual void close() {}
    virtual PoolStringArray get_connected_inputs();

    MIDIDriver() = default;
    virtual ~MIDIDriver();
};
