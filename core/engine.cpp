#include "core/engine.h"

#include "core/error_macros.h"
#include "core/print_string.h"

void Engine::set_iterations_per_second(int p_ips) {
    ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
    _ips = p_ips;
}

void Engine::set_print_error_messages(bool p_enabled) {
    _print_error_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
    return _print_error_enabled;
}

void Engine::add_singleton(const Singleton& p_singleton) {
    singletons.push_back(p_singleton);
    singleton_ptrs.set(String(p_singleton.name), p_singleton.ptr);
}

void Engine::get_singletons(List<Singleton>* p_singletons) const {
    for (const List<Singleton>::Element* E = singletons.front(); E; E = E->next())
        p_singletons->push_back(E->get());
}

bool Engine::has_singleton(const String& p_name) const {
    return singleton_ptrs.has(p_name);
}

Object* Engine::get_singleton_object(const String& p_name) const {
    Object* const* E = singleton_ptrs.getptr(p_name);
    ERR_FAIL_COND_V_MSG(!E, nullptr, "Failed to retrieve non-existent singleton '" + p_name + "'.");
    return *E;
}
