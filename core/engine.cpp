#include "core/engine.h"

#include "core/error_macros.h"

void Engine::add_singleton(const Singleton& p_singleton) {
    ERR_FAIL_COND_MSG(p_singleton.name == StringName(), "An engine singleton needs a name.");
    singletons.push_back(p_singleton);
}

bool Engine::has_singleton(const String& p_name) const {
    return get_singleton_object(p_name) != nullptr;
}

Object* Engine::get_singleton_object(const String& p_name) const {
    for (const List<Singleton>::Element* E = singletons.front(); E; E = E->next()) {
        if (E->get().name == p_name) return E->get().ptr;
    }
    return nullptr;
}

void Engine::get_singletons(List<Singleton>* p_singletons) const {
    for (const List<Singleton>::Element* E = singletons.front(); E; E = E->next()) p_singletons->push_back(E->get());
}
