#include "core/bind/core_bind_engine.h"

#include "core/class_db.h"
#include "core/engine.h"
#include "core/os/os.h"
#include "core/singleton_slot.h"

namespace {

Engine* engine_singleton() {
    return Engine::get_singleton();
}

} // namespace

_Engine::_Engine() {
    singleton_claim(singleton, this);
}

_Engine::~_Engine() {
    singleton_release(singleton, this);
}

void _Engine::set_iterations_per_second(int p_ips) {
    engine_singleton()->set_iterations_per_second(p_ips);
}
int _Engine::get_iterations_per_second() const {
    return engine_singleton()->get_iterations_per_second();
}
void _Engine::set_physics_jitter_fix(float p_threshold) {
    engine_singleton()->set_physics_jitter_fix(p_threshold);
}
float _Engine::get_physics_jitter_fix() const {
    return engine_singleton()->get_physics_jitter_fix();
}
float _Engine::get_physics_interpolation_fraction() const {
    return engine_singleton()->get_physics_interpolation_fraction();
}
void _Engine::set_target_fps(int p_fps) {
    engine_singleton()->set_target_fps(p_fps);
}
int _Engine::get_target_fps() const {
    return engine_singleton()->get_target_fps();
}
void _Engine::set_time_scale(float p_scale) {
    engine_singleton()->set_time_scale(p_scale);
}
float _Engine::get_time_scale() {
    return engine_singleton()->get_time_scale();
}
int _Engine::get_frames_drawn() {
    return int(uint32_t(engine_singleton()->get_frames_drawn()));
}
float _Engine::get_frames_per_second() const {
    return engine_singleton()->get_frames_per_second();
}
uint64_t _Engine::get_physics_frames() const {
    return engine_singleton()->get_physics_frames();
}
uint64_t _Engine::get_idle_frames() const {
    return engine_singleton()->get_idle_frames();
}
MainLoop* _Engine::get_main_loop() const {
    return OS::get_singleton()->get_main_loop();
}

Dictionary _Engine::get_version_info() const {
    return engine_singleton()->get_version_info();
}
Dictionary _Engine::get_author_info() const {
    return engine_singleton()->get_author_info();
}
Array _Engine::get_copyright_info() const {
    return engine_singleton()->get_copyright_info();
}
Dictionary _Engine::get_donor_info() const {
    return engine_singleton()->get_donor_info();
}
Dictionary _Engine::get_license_info() const {
    return engine_singleton()->get_license_info();
}
String _Engine::get_license_text() const {
    return engine_singleton()->get_license_text();
}

bool _Engine::is_in_physics_frame() const {
    return engine_singleton()->is_in_physics_frame();
}
bool _Engine::has_singleton(const String& p_name) const {
    return engine_singleton()->has_singleton(p_name);
}
Object* _Engine::get_singleton_object(const String& p_name) const {
    return engine_singleton()->get_singleton_object(p_name);
}

void _Engine::set_editor_hint(bool p_enabled) {
    (void)p_enabled;
}
bool _Engine::is_editor_hint() const {
    return false;
}
void _Engine::set_print_error_messages(bool p_enabled) {
    engine_singleton()->set_print_error_messages(p_enabled);
}
bool _Engine::is_printing_error_messages() const {
    return engine_singleton()->is_printing_error_messages();
}

void _Engine::_bind_methods() {
    typedef _Engine C;
    ClassDB::bind_method("set_iterations_per_second", &C::set_iterations_per_second);
    ClassDB::bind_method("get_iterations_per_second", &C::get_iterations_per_second);
    ClassDB::bind_method("set_physics_jitter_fix", &C::set_physics_jitter_fix);
    ClassDB::bind_method("get_physics_jitter_fix", &C::get_physics_jitter_fix);
    ClassDB::bind_method("get_physics_interpolation_fraction", &C::get_physics_interpolation_fraction);
    ClassDB::bind_method("set_target_fps", &C::set_target_fps);
    ClassDB::bind_method("get_target_fps", &C::get_target_fps);
    ClassDB::bind_method("set_time_scale", &C::set_time_scale);
    ClassDB::bind_method("get_time_scale", &C::get_time_scale);
    ClassDB::bind_method("get_frames_drawn", &C::get_frames_drawn);
    ClassDB::bind_method("get_frames_per_second", &C::get_frames_per_second);
    ClassDB::bind_method("get_physics_frames", &C::get_physics_frames);
    ClassDB::bind_method("get_idle_frames", &C::get_idle_frames);
    ClassDB::bind_method("get_main_loop", &C::get_main_loop);
    ClassDB::bind_method("get_version_info", &C::get_version_info);
    ClassDB::bind_method("get_author_info", &C::get_author_info);
    ClassDB::bind_method("get_copyright_info", &C::get_copyright_info);
    ClassDB::bind_method("get_donor_info", &C::get_donor_info);
    ClassDB::bind_method("get_license_info", &C::get_license_info);
    ClassDB::bind_method("get_license_text", &C::get_license_text);
    ClassDB::bind_method("is_in_physics_frame", &C::is_in_physics_frame);
    ClassDB::bind_method("has_singleton", &C::has_singleton);
    ClassDB::bind_method("get_singleton", &C::get_singleton_object);
    ClassDB::bind_method("set_editor_hint", &C::set_editor_hint);
    ClassDB::bind_method("is_editor_hint", &C::is_editor_hint);
    ClassDB::bind_method("set_print_error_messages", &C::set_print_error_messages);
    ClassDB::bind_method("is_printing_error_messages", &C::is_printing_error_messages);

    const StringName cls = get_class_static();
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "editor_hint"), "set_editor_hint",
                          "is_editor_hint");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "print_error_messages"),
                          "set_print_error_messages", "is_printing_error_messages");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "iterations_per_second"),
                          "set_iterations_per_second", "get_iterations_per_second");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "target_fps"), "set_target_fps", "get_target_fps");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "time_scale"), "set_time_scale", "get_time_scale");
    ClassDB::add_property(cls, PropertyInfo(Variant::REAL, "physics_jitter_fix"), "set_physics_jitter_fix",
                          "get_physics_jitter_fix");
}
