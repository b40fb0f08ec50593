// Copies of a resource: plain duplicates, and the copies made once per scene
// instance for resources that are local to their scene.

#include "core/class_db.h"
#include "core/resource.h"

namespace {

// The resources being deep-copied on this thread, innermost last, with
// their copies under way. A sub-resource that is met again on its own path
// (a cycle) takes the copy under way instead of being copied forever.
struct ResourceDuplicatePath {
    const Resource* source;
    Resource* copy;
    ResourceDuplicatePath* outer;
};
thread_local ResourceDuplicatePath* resource_duplicate_path = nullptr;

Resource* copy_on_duplicate_path(const Resource* p_source) {
    for (ResourceDuplicatePath* p = resource_duplicate_path; p; p = p->outer) {
        if (p->source == p_source) return p->copy;
    }
    return nullptr;
}

struct ResourceDuplicatePathScope {
    ResourceDuplicatePath entry;
    ResourceDuplicatePathScope(const Resource* p_source, Resource* p_copy)
        : entry{p_source, p_copy, resource_duplicate_path} {
        resource_duplicate_path = &entry;
    }
    ~ResourceDuplicatePathScope() { resource_duplicate_path = entry.outer; }
    ResourceDuplicatePathScope(const ResourceDuplicatePathScope&) = delete;
    ResourceDuplicatePathScope& operator=(const ResourceDuplicatePathScope&) = delete;
};

// The value a stored object property takes in a copy, or Nil with
// r_set false when the property keeps the copy's default.
Variant duplicated_object_value(const Variant& p_value, bool p_subresources, bool& r_set) {
    Resource* sub = Object::cast_to<Resource>(p_value.operator Object*());
    r_set = sub != nullptr;
    if (!sub) return Variant();
    if (Resource* under_way = copy_on_duplicate_path(sub)) return Variant(RES(under_way));
    return Variant(sub->duplicate(p_subresources));
}

} // namespace

Ref<Resource> Resource::duplicate(bool p_subresources) const {
    List<PropertyInfo> props;
    get_property_list(&props);

    Ref<Resource> r = Object::cast_to<Resource>(ClassDB::instance(get_class()));
    ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());
    ResourceDuplicatePathScope on_path(this, r.ptr());

    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next()) {
        const PropertyInfo& prop = E->get();
        if (!(prop.usage & PROPERTY_USAGE_STORAGE)) continue;
        const Variant value = get(prop.name);
        const Variant::Type type = value.get_type();
        if (type == Variant::DICTIONARY || type == Variant::ARRAY) {
            r->set(prop.name, value.duplicate(p_subresources));
        } else if (type == Variant::OBJECT &&
                   (p_subresources || (prop.usage & PROPERTY_USAGE_COPY_ON_DUPLICATE))) {
            bool set = false;
            const Variant copy = duplicated_object_value(value, p_subresources, set);
            if (set) r->set(prop.name, copy);
        } else {
            r->set(prop.name, value);
        }
    }
    return r;
}

Ref<Resource> Resource::duplicate_for_local_scene(Object* p_for_scene, LocalSceneRemap& p_remap_cache) {
    List<PropertyInfo> props;
    get_property_list(&props);

    Ref<Resource> r = Object::cast_to<Resource>(ClassDB::instance(get_class()));
    ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());
    r->local_scene = p_for_scene;
    // Entered before the copy is filled, so a sub-resource that leads back
    // here (a cycle) finds this copy instead of starting another.
    p_remap_cache[RES(this)] = r;

    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next()) {
        const PropertyInfo& prop = E->get();
        if (!(prop.usage & PROPERTY_USAGE_STORAGE)) continue;
        Variant value = get(prop.name);
        Resource* sub = Object::cast_to<Resource>(value.operator Object*());
        if (sub && sub->is_local_to_scene()) {
            const RES key(sub);
            if (p_remap_cache.has(key)) {
                value = p_remap_cache[key];
            } else {
                const RES copy = sub->duplicate_for_local_scene(p_for_scene, p_remap_cache);
                value = copy;
                p_remap_cache[key] = copy;
            }
        }
        r->set(prop.name, value);
    }
    return r;
}

void Resource::configure_for_local_scene(Object* p_for_scene, LocalSceneRemap& p_remap_cache) {
    List<PropertyInfo> props;
    get_property_list(&props);
    local_scene = p_for_scene;

    for (const List<PropertyInfo>::Element* E = props.front(); E; E = E->next()) {
        const PropertyInfo& prop = E->get();
        if (!(prop.usage & PROPERTY_USAGE_STORAGE)) continue;
        const Variant value = get(prop.name);
        Resource* sub = Object::cast_to<Resource>(value.operator Object*());
        if (!sub || !sub->is_local_to_scene()) continue;
        const RES key(sub);
        if (p_remap_cache.has(key)) continue;
        // Entered before the recursion, so a cycle of sub-resources ends.
        p_remap_cache[key] = key;
        sub->configure_for_local_scene(p_for_scene, p_remap_cache);
    }
}
