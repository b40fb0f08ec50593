#include "scene/main/resource_preloader.h"

#include "core/class_db.h"

void ResourcePreloader::_set_resources(const Array& p_data) {
    resources.clear();
    ERR_FAIL_COND(p_data.size() != 2);
    PoolVector<String> names = p_data[0];
    Array resdata = p_data[1];
    ERR_FAIL_COND(names.size() != resdata.size());
    for (int i = 0; i < resdata.size(); i++) {
        const String name = names[i];
        RES resource = resdata[i];
        ERR_CONTINUE(!resource.is_valid());
        resources[name] = resource;
    }
}

Array ResourcePreloader::_get_resources() const {
    PoolVector<String> names;
    Array arr;
    arr.resize(resources.size());
    names.resize(resources.size());

    // Stored sorted by text, so that a saved scene does not depend on the
    // order names happened to be interned in.
    Set<String> sorted_names;
    for (const Map<StringName, RES>::Element* E = resources.front(); E; E = E->next()) {
        sorted_names.insert(E->key());
    }
    int i = 0;
    for (const Set<String>::Element* E = sorted_names.front(); E; E = E->next()) {
        names.set(i, E->get());
        arr[i] = resources[E->get()];
        i++;
    }

    Array res;
    res.push_back(names);
    res.push_back(arr);
    return res;
}

void ResourcePreloader::add_resource(const StringName& p_name, const RES& p_resource) {
    ERR_FAIL_COND(p_resource.is_null());
    if (!resources.has(p_name)) {
        resources[p_name] = p_resource;
        return;
    }
    // The names are finite, so a free counter is always found.
    for (int name_idx = 2;; name_idx++) {
        const StringName candidate = String(p_name) + " " + itos(name_idx);
        if (!resources.has(candidate)) {
            add_resource(candidate, p_resource);
            return;
        }
    }
}

void ResourcePreloader::remove_resource(const StringName& p_name) {
    ERR_FAIL_COND(!resources.has(p_name));
    resources.erase(p_name);
}

void ResourcePreloader::rename_resource(const StringName& p_from_name, const StringName& p_to_name) {
    ERR_FAIL_COND(!resources.has(p_from_name));
    RES res = resources[p_from_name];
    resources.erase(p_from_name);
    add_resource(p_to_name, res);
}

RES ResourcePreloader::get_resource(const StringName& p_name) const {
    ERR_FAIL_COND_V(!resources.has(p_name), RES());
    return resources[p_name];
}

PoolVector<String> ResourcePreloader::_get_resource_list() const {
    PoolVector<String> res;
    res.resize(resources.size());
    int i = 0;
    for (const Map<StringName, RES>::Element* E = resources.front(); E; E = E->next()) res.set(i++, E->key());
    return res;
}

void ResourcePreloader::get_resource_list(List<StringName>* p_list) {
    for (const Map<StringName, RES>::Element* E = resources.front(); E; E = E->next()) p_list->push_back(E->key());
}

void ResourcePreloader::_bind_methods() {
    ClassDB::bind_method("_set_resources", &ResourcePreloader::_set_resources);
    ClassDB::bind_method("_get_resources", &ResourcePreloader::_get_resources);
    ClassDB::bind_method("add_resource", &ResourcePreloader::add_resource);
    ClassDB::bind_method("remove_resource", &ResourcePreloader::remove_resource);
    ClassDB::bind_method("rename_resource", &ResourcePreloader::rename_resource);
    ClassDB::bind_method("has_resource", &ResourcePreloader::has_resource);
    ClassDB::bind_method("get_resource", &ResourcePreloader::get_resource);
    ClassDB::bind_method("get_resource_list", &ResourcePreloader::_get_resource_list);
    ClassDB::add_property("ResourcePreloader",
                          PropertyInfo(Variant::ARRAY, "resources", PROPERTY_HINT_NONE, "",
                                       PROPERTY_USAGE_NOEDITOR | (1 << 20)),
                          "_set_resources", "_get_resources");
}
