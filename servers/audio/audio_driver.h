#pragma once

// The audio drivers the platform registers, in the order it registers them.
// Only the registry and the drivers' names live here so far; mixing and
// device handling grow onto these classes with the audio server.

class AudioDriver {
public:
    virtual const char* get_name() const = 0;
    virtual ~AudioDriver() = default;
};

class AudioDriverManager {
public:
    // The platform registers a handful; a fixed table keeps lookups lock-free.
    static constexpr int MAX_DRIVERS = 10;

private:
    static AudioDriver* drivers[MAX_DRIVERS];
    static int driver_count;

public:
    // Appends a driver; the table holds at most MAX_DRIVERS (reported beyond that).
    static void add_driver(AudioDriver* p_driver);
    static int get_driver_count() { return driver_count; }
    // The driver at that index, or null after an index report.
    static AudioDriver* get_driver(int p_driver);
};
