// Duplication and replacement: copying a branch through the object model
// (class by name, stored properties, groups, persistent connections),
// copying with new owners, putting another node in a node's place, and
// removing a node while its owned children move up.

#include "core/class_db.h"
#include "core/core_string_names.h"
#include "core/io/resource_loader.h"
#include "core/script_language.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"

namespace {

bool node_dup_in(const List<const Node*>& p_list, const Node* p_node) {
    for (const List<const Node*>::Element* E = p_list.front(); E; E = E->next()) {
        if (E->get() == p_node) return true;
    }
    return false;
}

// Copies the stored properties of one node onto its counterpart.
void node_dup_properties(const Node* p_from, Node* p_to, bool p_scripts) {
    if (p_scripts) {
        bool is_valid = false;
        const Variant script = p_from->get(CoreStringNames::get_singleton()->_script, &is_valid);
        if (is_valid) p_to->set(CoreStringNames::get_singleton()->_script, script);
    }
    List<PropertyInfo> plist;
    p_from->get_property_list(&plist);
    for (const List<PropertyInfo>::Element* E = plist.front(); E; E = E->next()) {
        const PropertyInfo& pi = E->get();
        if (!(pi.usage & PROPERTY_USAGE_STORAGE)) continue;
        if (pi.name == "script") continue;
        const Variant value = p_from->get(pi.name).duplicate(true);
        if (pi.usage & PROPERTY_USAGE_COPY_ON_DUPLICATE) {
            Resource* res = Object::cast_to<Resource>(value.operator Object*());
            if (res) p_to->set(pi.name, res->duplicate());
        } else {
            p_to->set(pi.name, value);
        }
    }
}

void node_dup_groups(const Node* p_from, Node* p_to) {
    List<Node::GroupInfo> gi;
    p_from->get_groups(&gi);
    for (const List<Node::GroupInfo>::Element* E = gi.front(); E; E = E->next()) {
        p_to->add_to_group(E->get().name, E->get().persistent);
    }
}

// Every node below p_node (depth first) owned by p_owner.
void node_dup_find_owned_by(Node* p_owner, Node* p_node, List<Node*>* r_owned) {
    if (p_node->get_owner() == p_owner) r_owned->push_back(p_node);
    for (int i = 0; i < p_node->get_child_count(); i++) node_dup_find_owned_by(p_owner, p_node->get_child(i), r_owned);
}

} // namespace

Node* Node::duplicate(int p_flags) const {
    Node* dupe = _duplicate(p_flags);
    if (dupe && (p_flags & DUPLICATE_SIGNALS)) _duplicate_signals(this, dupe);
    return dupe;
}

Node* Node::_duplicate(int p_flags) const {
    Node* node = nullptr;
    bool instanced = false;

    if (const InstancePlaceholder* ip = Object::cast_to<const InstancePlaceholder>(this)) {
        InstancePlaceholder* nip = memnew(InstancePlaceholder);
        nip->set_instance_path(ip->get_instance_path());
        node = nip;
    } else if ((p_flags & DUPLICATE_USE_INSTANCING) && !get_filename().empty()) {
        Ref<PackedScene> res = ResourceLoader::load(get_filename());
        ERR_FAIL_COND_V(res.is_null(), nullptr);
        node = res->instance();
        ERR_FAIL_COND_V(!node, nullptr);
        node->set_scene_instance_load_placeholder(get_scene_instance_load_placeholder());
        instanced = true;
    } else {
        Object* obj = ClassDB::instance(get_class());
        ERR_FAIL_COND_V(!obj, nullptr);
        node = Object::cast_to<Node>(obj);
        if (!node) memdelete(obj);
        ERR_FAIL_COND_V(!node, nullptr);
    }

    if (!get_filename().empty()) {
        node->set_filename(get_filename());
        node->data.editable_instance = data.editable_instance;
    }

    List<const Node*> node_tree;
    node_tree.push_back(this);
    List<const Node*> hidden_roots;
    if (instanced) {
        List<const Node*> instance_roots;
        instance_roots.push_back(this);
        // The list grows while it is walked.
        for (const List<const Node*>::Element* N = node_tree.front(); N; N = N->next()) {
            for (int i = 0; i < N->get()->get_child_count(); i++) {
                const Node* descendant = N->get()->get_child(i);
                if (node_dup_in(instance_roots, descendant->get_owner())) {
                    node_tree.push_back(descendant);
                    if (!descendant->get_filename().empty()) instance_roots.push_back(descendant);
                } else if (descendant->get_parent() != this && descendant->get_owner() != descendant->get_parent()) {
                    hidden_roots.push_back(descendant);
                }
            }
        }
    }

    for (const List<const Node*>::Element* N = node_tree.front(); N; N = N->next()) {
        Node* current_node = node->get_node(get_path_to(N->get()));
        ERR_CONTINUE(!current_node);
        node_dup_properties(N->get(), current_node, p_flags & DUPLICATE_SCRIPTS);
    }

    if (!String(get_name()).empty()) node->set_name(get_name());
    if (p_flags & DUPLICATE_GROUPS) node_dup_groups(this, node);

    for (int i = 0; i < get_child_count(); i++) {
        const Node* child = get_child(i);
        if (child->data.parent_owned) continue;
        if (instanced && child->data.owner == this) continue; // the instance made it

        Node* dup = child->_duplicate(p_flags);
        if (!dup) {
            memdelete(node);
            return nullptr;
        }
        node->add_child(dup);
        if (i < node->get_child_count() - 1) node->move_child(dup, i);
    }

    for (const List<const Node*>::Element* E = hidden_roots.front(); E; E = E->next()) {
        Node* parent = node->get_node(get_path_to(E->get()->data.parent));
        if (!parent) {
            memdelete(node);
            return nullptr;
        }
        Node* dup = E->get()->_duplicate(p_flags);
        if (!dup) {
            memdelete(node);
            return nullptr;
        }
        parent->add_child(dup);
        const int pos = E->get()->get_position_in_parent();
        if (pos < parent->get_child_count() - 1) parent->move_child(dup, pos);
    }

    return node;
}

void Node::_duplicate_signals(const Node* p_original, Node* p_copy) const {
    if (this != p_original && !p_original->is_a_parent_of(this)) return;

    List<const Node*> process_list;
    process_list.push_back(this);
    while (!process_list.empty()) {
        const Node* n = process_list.front()->get();
        process_list.pop_front();

        List<Connection> conns;
        n->get_all_signal_connections(&conns);
        for (const List<Connection>::Element* E = conns.front(); E; E = E->next()) {
            const Connection& c = E->get();
            if (!(c.flags & CONNECT_PERSIST)) continue;
            Node* copy = p_copy->get_node(p_original->get_path_to(n));
            Node* target = Object::cast_to<Node>(c.target);
            if (!target) continue;
            // A target outside the copied branch stays the same node.
            const NodePath ptarget = p_original->get_path_to(target);
            Node* copytarget = p_copy->has_node(ptarget) ? p_copy->get_node(ptarget) : target;
            if (copy && copytarget && !copy->is_connected(c.signal, copytarget, c.method)) {
                copy->connect(c.signal, copytarget, c.method, c.binds, c.flags);
            }
        }
        for (int i = 0; i < n->get_child_count(); i++) process_list.push_back(n->get_child(i));
    }
}

Node* Node::duplicate_and_reown(const Map<Node*, Node*>& p_reown_map) const {
    ERR_FAIL_COND_V(get_filename() != "", nullptr);
    Object* obj = ClassDB::instance(get_class());
    ERR_FAIL_COND_V_MSG(!obj, nullptr, "Node: Could not duplicate: " + String(get_class()) + ".");
    Node* node = Object::cast_to<Node>(obj);
    if (!node) {
        memdelete(obj);
        ERR_FAIL_V_MSG(nullptr, "Node: Could not duplicate: " + String(get_class()) + ".");
    }
    node->set_name(get_name());

    List<PropertyInfo> plist;
    get_property_list(&plist);
    for (const List<PropertyInfo>::Element* E = plist.front(); E; E = E->next()) {
        if (!(E->get().usage & PROPERTY_USAGE_STORAGE)) continue;
        node->set(E->get().name, get(E->get().name));
    }
    node_dup_groups(this, node);
    for (int i = 0; i < get_child_count(); i++) get_child(i)->_duplicate_and_reown(node, p_reown_map);
    _duplicate_signals(this, node);
    return node;
}

void Node::_duplicate_and_reown(Node* p_new_parent, const Map<Node*, Node*>& p_reown_map) const {
    if (get_owner() != get_parent()->get_owner()) return;

    Node* node = nullptr;
    if (!get_filename().empty()) {
        Ref<PackedScene> res = ResourceLoader::load(get_filename());
        ERR_FAIL_COND_MSG(res.is_null(), "Cannot load scene: " + get_filename());
        node = res->instance();
        ERR_FAIL_COND(!node);
    } else {
        Object* obj = ClassDB::instance(get_class());
        ERR_FAIL_COND_MSG(!obj, "Node: Could not duplicate: " + String(get_class()) + ".");
        node = Object::cast_to<Node>(obj);
        if (!node) {
            memdelete(obj);
            ERR_FAIL_MSG("Node: Could not duplicate: " + String(get_class()) + ".");
        }
    }

    List<PropertyInfo> plist;
    get_property_list(&plist);
    for (const List<PropertyInfo>::Element* E = plist.front(); E; E = E->next()) {
        if (!(E->get().usage & PROPERTY_USAGE_STORAGE)) continue;
        node->set(E->get().name, get(E->get().name).duplicate(true));
    }
    node_dup_groups(this, node);

    node->set_name(get_name());
    p_new_parent->add_child(node);

    Node* owner = get_owner();
    if (const Map<Node*, Node*>::Element* M = p_reown_map.find(owner)) owner = M->get();
    if (owner) {
        const NodePath p = get_path_to(owner);
        if (owner != this) {
            Node* new_owner = node->get_node(p);
            if (new_owner) node->set_owner(new_owner);
        }
    }

    for (int i = 0; i < get_child_count(); i++) get_child(i)->_duplicate_and_reown(node, p_reown_map);
}

void Node::replace_by(Node* p_node, bool p_keep_data) {
    ERR_FAIL_NULL(p_node);
    ERR_FAIL_COND(p_node->data.parent);

    List<Node*> owned = data.owned;
    List<Node*> owned_by_owner;
    Node* owner = data.owner;

    if (p_keep_data) node_dup_groups(this, p_node);

    _replace_connections_target(p_node);

    if (data.owner) {
        for (int i = 0; i < get_child_count(); i++) node_dup_find_owned_by(data.owner, get_child(i), &owned_by_owner);
    }

    Node* parent = data.parent;
    const int pos_in_parent = data.index;
    if (data.parent) {
        parent->remove_child(this);
        parent->add_child(p_node);
        parent->move_child(p_node, pos_in_parent);
    }

    // The internal children stay on this node, which frees them with
    // itself; taken off and put nowhere they would leak.
    for (int i = 0; i < data.children.size();) {
        Node* child = data.children[i];
        if (child->data.parent_owned) {
            i++;
            continue;
        }
        remove_child(child);
        p_node->add_child(child);
    }

    p_node->set_owner(owner);
    for (List<Node*>::Element* E = owned.front(); E; E = E->next()) E->get()->set_owner(p_node);
    for (List<Node*>::Element* E = owned_by_owner.front(); E; E = E->next()) E->get()->set_owner(owner);

    p_node->set_filename(get_filename());
}

void Node::_replace_connections_target(Node* p_new_target) {
    List<Connection> cl;
    get_signals_connected_to_this(&cl);
    for (const List<Connection>::Element* E = cl.front(); E; E = E->next()) {
        const Connection& c = E->get();
        if (!(c.flags & CONNECT_PERSIST)) continue;
        c.source->disconnect(c.signal, this, c.method);

        RefPtr script_ref = p_new_target->get_script();
        Ref<Script> script = script_ref;
        const bool valid = p_new_target->has_method(c.method) || script.is_null() || script->has_method(c.method);
        ERR_CONTINUE_MSG(!valid, "Attempt to connect signal '" + c.source->get_class() + "." + String(c.signal) +
                                     "' to nonexistent method '" + get_class() + "." + String(c.method) + "'.");
        c.source->connect(c.signal, p_new_target, c.method, c.binds, c.flags);
    }
}

void Node::remove_and_skip() {
    ERR_FAIL_COND(!data.parent);

    Node* new_owner = get_owner();
    List<Node*> children;
    for (;;) {
        bool clear = true;
        for (int i = 0; i < data.children.size(); i++) {
            Node* c_node = data.children[i];
            if (!c_node->get_owner()) continue;
            remove_child(c_node);
            c_node->_propagate_replace_owner(this, nullptr);
            children.push_back(c_node);
            clear = false;
            break;
        }
        if (clear) break;
    }

    while (!children.empty()) {
        Node* c_node = children.front()->get();
        data.parent->add_child(c_node);
        c_node->_propagate_replace_owner(nullptr, new_owner);
        children.pop_front();
    }

    data.parent->remove_child(this);
}
