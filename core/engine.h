#pragma once

// The engine registry as the core foundation needs it: the frame settings
// that the OS object's frame pacing reads, and the named singletons that
// scripts reach by name ("Time", "TranslationServer", ...).

#include <cstdint>

#include "core/list.h"
#include "core/string_name.h"

class Object;

class Engine {
public:
    struct Singleton {
        StringName name;
        Object* ptr = nullptr; // not owned
        Singleton(const StringName& p_name = StringName(), Object* p_ptr = nullptr) : name(p_name), ptr(p_ptr) {}
    };

private:
    inline static Engine* singleton = nullptr;

    List<Singleton> singletons;

protected:
    int _target_fps = 0;
    uint32_t _frame_delay = 0;

public:
    static Engine* get_singleton() { return singleton; }

    // Frames per second to aim for; 0 draws as fast as the platform allows.
    void set_target_fps(int p_fps) { _target_fps = p_fps > 0 ? p_fps : 0; }
    virtual int get_target_fps() const { return _target_fps; }

    // A fixed sleep after every frame, in milliseconds.
    void set_frame_delay(uint32_t p_msec) { _frame_delay = p_msec; }
    uint32_t get_frame_delay() const { return _frame_delay; }

    // Singletons in the order added; lookups find the first of a name.
    void add_singleton(const Singleton& p_singleton);
    bool has_singleton(const String& p_name) const;
    Object* get_singleton_object(const String& p_name) const;
    void get_singletons(List<Singleton>* p_singletons) const;
    // Drops every entry; start-up's clean-up calls it before the objects go.
    void clear_singletons() { singletons.clear(); }

    Engine() {
        if (!singleton) singleton = this;
    }
    virtual ~Engine() {
        if (singleton == this) singleton = nullptr;
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};
