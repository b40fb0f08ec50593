// Node groups: the node's own membership map, mirrored in the tree's group
// table while the node is inside a tree.

#include "core/array.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"

void Node::add_to_group(const StringName& p_identifier, bool p_persistent) {
    ERR_FAIL_COND(!p_identifier.operator String().length());
    if (data.grouped.has(p_identifier)) return;

    // The membership exists before the tree hears of it, so the tree knows
    // the node is not in its list yet without searching it.
    GroupData& gd = data.grouped[p_identifier];
    gd.persistent = p_persistent;
    // On `tree`, not on `inside_tree`: a node joining while it leaves is
    // still registered, and the leaving walk removes it again.
    if (data.tree) gd.group = data.tree->add_to_group(p_identifier, this);
}

void Node::remove_from_group(const StringName& p_identifier) {
    ERR_FAIL_COND(!data.grouped.has(p_identifier));
    if (data.tree) data.tree->remove_from_group(p_identifier, this);
    data.grouped.erase(p_identifier);
}

void Node::get_groups(List<GroupInfo>* p_groups) const {
    for (const Map<StringName, GroupData>::Element* E = data.grouped.front(); E; E = E->next()) {
        GroupInfo gi;
        gi.name = E->key();
        gi.persistent = E->get().persistent;
        p_groups->push_back(gi);
    }
}

Array Node::_get_groups() const {
    Array groups;
    List<GroupInfo> gi;
    get_groups(&gi);
    for (const List<GroupInfo>::Element* E = gi.front(); E; E = E->next()) groups.push_back(String(E->get().name));
    return groups;
}

int Node::get_persistent_group_count() const {
    int count = 0;
    for (const Map<StringName, GroupData>::Element* E = data.grouped.front(); E; E = E->next()) {
        if (E->get().persistent) count++;
    }
    return count;
}
