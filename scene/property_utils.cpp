#include "scene/property_utils.h"

#include <cmath>

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/local_vector.h"
#include "core/script_language.h"
#include "scene/main/node.h"

namespace {

// A stack entry while the stack is collected: the state stays alive through
// the node that refers to it or the derived state whose base it is.
struct _FastPackState {
    SceneState* state = nullptr;
    int node = -1;
};

// A freed or null object stands for nothing.
Variant property_value_or_nil(const Variant& p_value) {
    if (p_value.get_type() == Variant::OBJECT && !static_cast<Object*>(p_value)) return Variant();
    return p_value;
}

// The name of an indexed entry: its last "/" is followed by digits only.
bool property_is_indexed(const String& p_name) {
    const int slash = p_name.rfind("/");
    if (slash < 0 || slash + 1 >= p_name.length()) return false;
    for (int i = slash + 1; i < p_name.length(); i++) {
        if (p_name[i] < '0' || p_name[i] > '9') return false;
    }
    return true;
}

// The state and its bases that know the path, deepest base first. A chain
// of bases that comes back to a state already walked (a broken or hostile
// file) is reported and ends there, instead of walking forever.
bool _collect_inheritance_chain(const Ref<SceneState>& p_state, const NodePath& p_path,
                                LocalVector<_FastPackState>& r_states_stack) {
    bool found = false;
    LocalVector<_FastPackState> inheritance_states;
    LocalVector<const SceneState*> visited;
    Ref<SceneState> state = p_state;
    while (state.is_valid()) {
        bool seen = false;
        for (uint32_t i = 0; i < visited.size() && !seen; i++) seen = visited[i] == state.ptr();
        if (seen) {
            ERR_PRINT("The base scenes of a scene inherit from each other in a cycle; the walk stops there.");
            break;
        }
        visited.push_back(state.ptr());
        const int node = state->find_node_by_path(p_path);
        if (node >= 0) {
            inheritance_states.push_back({state.ptr(), node});
            found = true;
        }
        state = state->get_base_scene_state();
    }
    for (int i = int(inheritance_states.size()) - 1; i >= 0; i--) r_states_stack.push_back(inheritance_states[i]);
    return found;
}

} // namespace

bool PropertyUtils::is_property_value_different(const Variant& p_a, const Variant& p_b) {
    if (p_a.get_type() == Variant::REAL && p_b.get_type() == Variant::REAL) {
        const float a = float(double(p_a));
        const float b = float(double(p_b));
        if (a == b) return false;
        // NaN compares false here, so it is always different.
        const float tolerance = std::fmax(1e-5f, 1e-5f * std::fabs(a));
        return !(std::fabs(a - b) < tolerance);
    }
    return !property_value_or_nil(p_a).deep_equal(property_value_or_nil(p_b), 0);
}

Vector<SceneState::PackState> PropertyUtils::get_node_states_stack(const Node* p_node, const Node* p_owner,
                                                                    bool* r_instanced_by_owner) {
    if (r_instanced_by_owner) *r_instanced_by_owner = true;
    LocalVector<_FastPackState> collected;
    for (const Node* n = p_node; n; n = n->get_owner()) {
        const NodePath path = n == p_node ? NodePath(".") : n->get_path_to(p_node);
        if (n == p_owner) {
            const bool found = _collect_inheritance_chain(n->get_scene_inherited_state(), path, collected);
            if (found && r_instanced_by_owner) *r_instanced_by_owner = false;
            break;
        }
        if (!n->get_filename().empty()) _collect_inheritance_chain(n->get_scene_instance_state(), path, collected);
    }
    Vector<SceneState::PackState> stack;
    if (collected.size() == 0) return stack;
    stack.resize(int(collected.size()));
    SceneState::PackState* w = stack.ptrw();
    for (uint32_t i = 0; i < collected.size(); i++) {
        const _FastPackState& from = collected[collected.size() - 1 - i];
        w[i].state = Ref<SceneState>(from.state);
        w[i].node = from.node;
    }
    return stack;
}

Variant PropertyUtils::get_property_default_value(const Object* p_object, const StringName& p_property,
                                                  bool* r_is_valid,
                                                  const Vector<SceneState::PackState>* p_states_stack_cache,
                                                  bool p_update_exports, const Node* p_owner,
                                                  bool* r_is_class_default) {
    (void)p_update_exports;
    if (r_is_valid) *r_is_valid = false;
    if (r_is_class_default) *r_is_class_default = false;
    ERR_FAIL_NULL_V(p_object, Variant());

    Ref<Script> chosen_script;
    if (const Node* node = Object::cast_to<Node>(p_object)) {
        const Vector<SceneState::PackState> stack =
            p_states_stack_cache ? *p_states_stack_cache : get_node_states_stack(node, p_owner);
        for (int i = 0; i < stack.size(); i++) {
            const SceneState::PackState& entry = stack[i];
            bool found = false;
            const Variant value = entry.state->get_property_value(entry.node, p_property, found);
            if (found) {
                if (r_is_valid) *r_is_valid = true;
                return value;
            }
            const Variant script = entry.state->get_property_value(entry.node, CoreStringNames::get_singleton()->_script,
                                                                   found);
            Ref<Script> stored = script;
            if (found && stored.is_valid()) chosen_script = stored;
        }
    }

    Ref<Script> script = chosen_script;
    if (script.is_null()) script = p_object->get_script();
    if (script.is_valid()) {
        Variant value;
        if (script->get_property_default_value(p_property, value)) {
            if (r_is_valid) *r_is_valid = true;
            return value;
        }
    }

    if (r_is_class_default) *r_is_class_default = true;
    bool found = false;
    const Variant value = ClassDB::class_get_default_property_value(p_object->get_class_name(), p_property, &found);
    if (found) {
        if (r_is_valid) *r_is_valid = true;
        return value;
    }
    if (r_is_valid) *r_is_valid = property_is_indexed(p_property);
    return Variant();
}
