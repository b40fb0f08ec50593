#include "scene/resources/packed_scene.h"

#include "core/class_db.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/node.h"

int SceneState::add_node(int p_parent, const StringName& p_type, const StringName& p_name) {
    // Only the first record is a root; every other one names an earlier parent.
    ERR_FAIL_COND_V(nodes.size() == 0 ? p_parent != -1 : (p_parent < 0 || p_parent >= nodes.size()), -1);
    NodeRecord record;
    record.parent = p_parent;
    record.type = p_type;
    record.name = p_name;
    nodes.push_back(record);
    return nodes.size() - 1;
}

void SceneState::add_node_property(int p_node, const StringName& p_name, const Variant& p_value) {
    ERR_FAIL_INDEX(p_node, nodes.size());
    nodes.writer[p_node].properties.push_back(Pair<StringName, Variant>(p_name, p_value));
}

void SceneState::add_node_group(int p_node, const StringName& p_group) {
    ERR_FAIL_INDEX(p_node, nodes.size());
    nodes.writer[p_node].groups.push_back(p_group);
}

void SceneState::set_node_instance(int p_node, const Ref<PackedScene>& p_scene, bool p_placeholder) {
    ERR_FAIL_INDEX(p_node, nodes.size());
    nodes.writer[p_node].instance = p_scene;
    nodes.writer[p_node].instance_placeholder = p_placeholder;
}

namespace {

// A node of the record's class, or of the scene it instances; null (reported)
// when neither gives a node.
Node* packed_scene_make_node(const SceneState::NodeRecord& p_record, bool p_disable_placeholders) {
    if (p_record.instance.is_valid() && p_record.instance_placeholder && !p_disable_placeholders) {
        InstancePlaceholder* ip = memnew(InstancePlaceholder);
        ip->set_instance_path(p_record.instance->get_path());
        ip->set_scene_instance_load_placeholder(true);
        return ip;
    }
    if (p_record.instance.is_valid()) {
        Node* node = p_record.instance->instance();
        ERR_FAIL_NULL_V(node, nullptr);
        return node;
    }
    Object* obj = ClassDB::instance(p_record.type);
    Node* node = Object::cast_to<Node>(obj);
    if (!node) {
        if (obj) memdelete(obj);
        ERR_FAIL_V_MSG(nullptr, "Node '" + String(p_record.name) + "' of type '" + String(p_record.type) +
                                    "' cannot be instanced as a node.");
    }
    return node;
}

} // namespace

Node* SceneState::instance(GenEditState p_edit_state) const {
    ERR_FAIL_COND_V(nodes.size() == 0, nullptr);
    (void)p_edit_state;

    Vector<Node*> made;
    made.resize(nodes.size());
    for (int i = 0; i < nodes.size(); i++) {
        const NodeRecord& record = nodes[i];
        Node* node = packed_scene_make_node(record, disable_placeholders);
        if (!node) {
            // The root owns everything built so far.
            if (i > 0) memdelete(made[0]);
            return nullptr;
        }
        made.set(i, node);
        for (int p = 0; p < record.properties.size(); p++) {
            node->set(record.properties[p].first, record.properties[p].second);
        }
        if (record.parent >= 0) {
            Node* parent = made[record.parent];
            parent->_add_child_nocheck(node, record.name);
            node->_set_owner_nocheck(made[0]);
            if (node->is_unique_name_in_owner()) node->_acquire_unique_name_in_owner();
        } else {
            node->_set_name_nocheck(record.name);
        }
        for (int g = 0; g < record.groups.size(); g++) node->add_to_group(record.groups[g], true);
    }
    return made[0];
}

PackedScene::PackedScene() {
    state.instance();
}

Node* PackedScene::instance(GenEditState p_edit_state) const {
    ERR_FAIL_COND_V_MSG(p_edit_state != GEN_EDIT_STATE_DISABLED, nullptr,
                        "Edit state is only for editors, does not work without tools compiled.");
    Node* s = state->instance(SceneState::GEN_EDIT_STATE_DISABLED);
    if (!s) return nullptr;
    if (!get_path().empty() && get_path().find("::") == -1) s->set_filename(get_path());
    s->notification(Node::NOTIFICATION_INSTANCED);
    return s;
}

void PackedScene::_bind_methods() {
    ClassDB::bind_method("can_instance", &PackedScene::can_instance);
    ClassDB::bind_method("instance", &PackedScene::instance, int(GEN_EDIT_STATE_DISABLED));
    BIND_ENUM_CONSTANT(GEN_EDIT_STATE_DISABLED);
    BIND_ENUM_CONSTANT(GEN_EDIT_STATE_INSTANCE);
    BIND_ENUM_CONSTANT(GEN_EDIT_STATE_MAIN);
}
