#pragma once

// Installs no signal handlers; keeps only the switch scripts and the
// command line use to turn crash handling off.
class CrashHandler {
    bool disabled = false;

public:
    void initialize() {}
    void disable() { disabled = true; }
    bool is_disabled() const { return disabled; }
};
