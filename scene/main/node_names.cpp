// Node names: renaming, the uniqueness check among siblings and the two
// automatic naming schemes (the short at-sign form and the readable serial
// form).

#include "core/project_settings.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

bool Node::node_hrcr = false;
std::atomic<uint32_t> Node::node_hrcr_count{0};

void Node::init_node_hrcr() {
    node_hrcr_count.store(1);
}

// Increments the serial unless it was never initialised; the new value, or
// 0 when refused. Nodes built on other threads may take names at once.
uint32_t Node::_hrcr_count_ref() {
    uint32_t value = node_hrcr_count.load();
    while (value != 0) {
        if (node_hrcr_count.compare_exchange_weak(value, value + 1)) return value + 1;
    }
    return 0;
}

void Node::set_name(const String& p_name) {
    const String name = p_name.validate_node_name();
    ERR_FAIL_COND(name == "");

    if (data.unique_name_in_owner && data.owner) _release_unique_name_in_owner();
    data.name = name;
    if (data.parent) data.parent->_validate_child_name(this);
    if (data.unique_name_in_owner && data.owner) _acquire_unique_name_in_owner();

    propagate_notification(NOTIFICATION_PATH_CHANGED);

    if (is_inside_tree()) {
        emit_signal("renamed");
        get_tree()->node_renamed(this);
        get_tree()->tree_changed();
    }
}

void Node::_validate_child_name(Node* p_child, bool p_force_human_readable) {
    if (node_hrcr || p_force_human_readable) {
        StringName name = p_child->data.name;
        _generate_serial_child_name(p_child, name);
        p_child->data.name = name;
        return;
    }

    bool unique = !String(p_child->data.name).empty();
    if (unique) {
        for (int i = 0; i < data.children.size(); i++) {
            const Node* other = data.children[i];
            if (other != p_child && other->data.name == p_child->data.name) {
                unique = false;
                break;
            }
        }
    }
    if (unique) return;

    const uint32_t serial = _hrcr_count_ref();
    if (serial == 0) {
        _err_print_error(__FUNCTION__, __FILE__, __LINE__, "Condition \"!node_hrcr_count.ref()\" is true.");
        return;
    }
    p_child->data.name = "@" + String(p_child->get_name()) + "@" + itos(int64_t(serial));
}

String Node::increase_numeric_string(const String& p_string) {
    String res = p_string;
    bool carry = res.length() > 0;
    for (int i = res.length() - 1; i >= 0; i--) {
        if (!carry) break;
        const CharType n = res[i];
        if (n == '9') {
            res.set(i, '0');
        } else {
            res.set(i, CharType(n + 1));
            carry = false;
        }
    }
    if (carry) res = "1" + res;
    return res;
}

namespace {

// A naming setting; 0 (the default) when the settings do not hold it.
int node_names_setting(const char* p_key) {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    return settings && settings->has_setting(p_key) ? int(settings->get(p_key)) : 0;
}

} // namespace

String Node::_get_name_num_separator() {
    const int separator = node_names_setting("node/name_num_separator");
    switch (separator) {
        case 0:
            return "";
        case 2:
            return "_";
        case 3:
            return "-";
        default:
            return " ";
    }
}

namespace {

bool node_names_taken(const Vector<Node*>& p_children, const Node* p_except, const StringName& p_name) {
    for (int i = 0; i < p_children.size(); i++) {
        if (p_children[i] != p_except && p_children[i]->get_name() == p_name) return true;
    }
    return false;
}

String node_names_cased_class(const String& p_class) {
    const int casing = node_names_setting("node/name_casing");
    switch (casing) {
        case 1: // camelCase
            if (p_class.empty()) return p_class;
            return p_class.to_lower().substr(0, 1) + p_class.substr(1, p_class.length() - 1);
        case 2: // snake_case
            return p_class.camelcase_to_underscore(true);
        default:
            return p_class;
    }
}

} // namespace

void Node::_generate_serial_child_name(const Node* p_child, StringName& r_name) const {
    if (String(r_name).empty()) r_name = node_names_cased_class(p_child->get_class());

    // The list is taken once: every try below is a new candidate, so the
    // loop ends after at most one more try than there are children.
    const Vector<Node*> children = data.children;
    if (!node_names_taken(children, p_child, r_name)) return;

    const String name_string = r_name;
    String nums;
    for (int i = name_string.length() - 1; i >= 0; i--) {
        const CharType n = name_string[i];
        if (n < '0' || n > '9') break;
        nums = String::chr(n) + nums;
    }

    String nnsep = _get_name_num_separator();
    const int name_last_index = name_string.length() - nnsep.length() - nums.length();
    String name_base;
    if (nums.length() > 0 && name_last_index >= 0 && name_string.substr(name_last_index, nnsep.length()) == nnsep) {
        name_base = name_string.substr(0, name_string.length() - nums.length());
    } else {
        nums = "";
        name_base = name_string;
    }

    for (;;) {
        const StringName attempt = name_base + nums;
        if (!node_names_taken(children, p_child, attempt)) {
            r_name = attempt;
            return;
        }
        if (nums.length() == 0) {
            // An undecorated name goes on with 2, not 1.
            nums = "2";
            name_base += nnsep;
        } else {
            nums = increase_numeric_string(nums);
        }
    }
}
