#pragma once

// ResourcePreloader: a node holding resources under names, saved with its
// scene through the stored property "resources" (names and resources as
// two parallel arrays sorted by name).

#include "core/map.h"
#include "scene/main/node.h"

class ResourcePreloader : public Node {
    ORVCLASS(ResourcePreloader, Node);

    Map<StringName, RES> resources;

    void _set_resources(const Array& p_data);
    Array _get_resources() const;
    PoolVector<String> _get_resource_list() const;

protected:
    static void _bind_methods();

public:
    // A taken name gets " 2", " 3" and so on appended until it is free.
    void add_resource(const StringName& p_name, const RES& p_resource);
    void remove_resource(const StringName& p_name);
    void rename_resource(const StringName& p_from_name, const StringName& p_to_name);
    bool has_resource(const StringName& p_name) const { return resources.has(p_name); }
    RES get_resource(const StringName& p_name) const;
    void get_resource_list(List<StringName>* p_list);

    ResourcePreloader() = default;
};
