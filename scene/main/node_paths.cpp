// Node paths: resolving paths to nodes (with %Unique names), building paths
// between nodes, walking subnames through properties to a resource, and
// searching nodes by wildcard name.

#include "core/array.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

namespace {

const StringName& node_paths_dot() {
    static const StringName* name = new StringName(".");
    return *name;
}

const StringName& node_paths_dot_dot() {
    static const StringName* name = new StringName("..");
    return *name;
}

// The unique-name table to search from a node: its own when it holds
// entries, else its owner's.
Node* node_paths_unique(const StringName& p_name, const HashMap<StringName, Node*, StringName::Hasher>* p_own,
                        const Node* p_owner, const HashMap<StringName, Node*, StringName::Hasher>* p_owner_table) {
    const HashMap<StringName, Node*, StringName::Hasher>* table = nullptr;
    if (p_own->size()) {
        table = p_own;
    } else if (p_owner) {
        table = p_owner_table;
    }
    if (!table) return nullptr;
    Node* const* found = table->getptr(p_name);
    return found ? *found : nullptr;
}

} // namespace

Node* Node::_get_child_by_name(const StringName& p_name) const {
    for (int i = 0; i < data.children.size(); i++) {
        if (data.children[i]->data.name == p_name) return data.children[i];
    }
    return nullptr;
}

Node* Node::get_node_or_null(const NodePath& p_path) const {
    if (p_path.is_empty()) return nullptr;
    ERR_FAIL_COND_V_MSG(!data.inside_tree && p_path.is_absolute(), nullptr,
                        "Can't use get_node() with absolute paths from outside the active scene tree.");

    Node* current = nullptr;
    Node* root = nullptr;
    if (!p_path.is_absolute()) {
        current = const_cast<Node*>(this);
    } else {
        root = const_cast<Node*>(this);
        while (root->data.parent) root = root->data.parent;
    }

    for (int i = 0; i < p_path.get_name_count(); i++) {
        const StringName name = p_path.get_name(i);
        Node* next = nullptr;
        if (name == node_paths_dot()) {
            next = current;
        } else if (name == node_paths_dot_dot()) {
            if (!current || !current->data.parent) return nullptr;
            next = current->data.parent;
        } else if (!current) {
            if (name == root->get_name()) next = root;
        } else if (String(name).begins_with("%")) {
            const Node* owner = current->data.owner;
            next = node_paths_unique(name, &current->data.owned_unique_nodes, owner,
                                     owner ? &owner->data.owned_unique_nodes : nullptr);
        } else {
            next = current->_get_child_by_name(name);
        }
        if (!next) return nullptr;
        current = next;
    }
    return current;
}

Node* Node::get_node(const NodePath& p_path) const {
    Node* node = get_node_or_null(p_path);
    if (unlikely(!node)) {
        const String desc = is_inside_tree()                ? String(get_path())
                            : String(get_name()).empty() ? get_class()
                                                            : String(get_name());
        if (p_path.is_absolute()) {
            ERR_FAIL_V_MSG(nullptr, "(Node not found: \"" + String(p_path) + "\" (absolute path attempted from \"" +
                                        desc + "\").)");
        } else {
            ERR_FAIL_V_MSG(nullptr, "(Node not found: \"" + String(p_path) + "\" (relative to \"" + desc + "\").)");
        }
    }
    return node;
}

bool Node::has_node(const NodePath& p_path) const {
    return get_node_or_null(p_path) != nullptr;
}

NodePath Node::get_path() const {
    ERR_FAIL_COND_V_MSG(!is_inside_tree(), NodePath(), "Cannot get path of node as it is not in a scene tree.");
    if (data.path_cache) return *data.path_cache;

    Vector<StringName> path;
    int depth = 0;
    for (const Node* n = this; n; n = n->data.parent) depth++;
    path.resize(depth);
    for (const Node* n = this; n; n = n->data.parent) path.set(--depth, n->get_name());
    // The cache fills lazily inside this read-only query.
    NodePath* cache = memnew(NodePath(path, true));
    const_cast<Node*>(this)->data.path_cache = cache;
    return *cache;
}

Node* Node::find_common_parent_with(const Node* p_node) const {
    if (this == p_node) return const_cast<Node*>(p_node);
    if (!p_node) return nullptr;
    Set<const Node*> visited;
    for (const Node* n = this; n; n = n->data.parent) visited.insert(n);
    for (const Node* common = p_node; common; common = common->data.parent) {
        if (visited.has(common)) return const_cast<Node*>(common);
    }
    return nullptr;
}

NodePath Node::get_path_to(const Node* p_node) const {
    ERR_FAIL_NULL_V(p_node, NodePath());
    if (this == p_node) return NodePath(".");

    const Node* common_parent = find_common_parent_with(p_node);
    ERR_FAIL_COND_V(!common_parent, NodePath());

    // The ".." steps up from this node, then the names down to the node.
    Vector<StringName> path;
    for (const Node* n = this; n != common_parent; n = n->data.parent) path.push_back(node_paths_dot_dot());
    for (const Node* n = p_node; n != common_parent; n = n->data.parent) path.push_back(StringName());
    int idx = path.size();
    for (const Node* n = p_node; n != common_parent; n = n->data.parent) path.set(--idx, n->get_name());
    return NodePath(path, false);
}

Node* Node::get_node_and_resource(const NodePath& p_path, RES& r_res, Vector<StringName>& r_leftover_subpath,
                                  bool p_last_is_property) const {
    Node* node = get_node(p_path);
    r_res = RES();
    r_leftover_subpath = Vector<StringName>();
    if (!node) return nullptr;

    if (p_path.get_subname_count()) {
        const int limit = p_last_is_property ? p_path.get_subname_count() - 1 : p_path.get_subname_count();
        int j = 0;
        for (; j < limit; j++) {
            const Variant new_res_v = j == 0 ? node->get(p_path.get_subname(j)) : r_res->get(p_path.get_subname(j));
            if (new_res_v.get_type() == Variant::NIL) return nullptr; // leads nowhere
            RES new_res = new_res_v;
            if (new_res.is_null()) break;
            r_res = new_res;
        }
        for (; j < p_path.get_subname_count(); j++) r_leftover_subpath.push_back(p_path.get_subname(j));
    }
    return node;
}

bool Node::has_node_and_resource(const NodePath& p_path) const {
    if (!get_node_or_null(p_path)) return false;
    RES res;
    Vector<StringName> leftover_path;
    return get_node_and_resource(p_path, res, leftover_path, false) != nullptr;
}

Array Node::_get_node_and_resource(const NodePath& p_path) {
    RES res;
    Vector<StringName> leftover_path;
    Node* node = get_node_and_resource(p_path, res, leftover_path, false);
    Array result;
    result.push_back(node ? Variant(node) : Variant());
    result.push_back(res.is_valid() ? Variant(res) : Variant());
    result.push_back(NodePath(Vector<StringName>(), leftover_path, false));
    return result;
}

Node* Node::find_node(const String& p_mask, bool p_recursive, bool p_owned) const {
    for (int i = 0; i < data.children.size(); i++) {
        Node* child = data.children[i];
        if (p_owned && !child->data.owner) continue;
        if (String(child->data.name).match(p_mask)) return child;
        if (!p_recursive) continue;
        if (Node* found = child->find_node(p_mask, true, p_owned)) return found;
    }
    return nullptr;
}

Node* Node::find_parent(const String& p_mask) const {
    for (Node* p = data.parent; p; p = p->data.parent) {
        if (String(p->data.name).match(p_mask)) return p;
    }
    return nullptr;
}

namespace {

void node_paths_options(const Node* p_from, const Node* p_node, List<String>* r_options) {
    if (p_node != p_from && !p_node->get_owner()) return;
    r_options->push_back("\"" + String(p_from->get_path_to(p_node)) + "\"");
    for (int i = 0; i < p_node->get_child_count(); i++) node_paths_options(p_from, p_node->get_child(i), r_options);
}

} // namespace

void Node::get_argument_options(const StringName& p_function, int p_idx, List<String>* r_options) const {
    const String pf = p_function;
    if ((pf == "has_node" || pf == "get_node") && p_idx == 0) node_paths_options(this, this, r_options);
    Object::get_argument_options(p_function, p_idx, r_options);
}
