#include "core/packed_data_container.h"

#include "core/class_db.h"

void PackedDataContainer::_set_data(const PoolVector<uint8_t>& p_data) {
    data = p_data;
    data_length = p_data.size();
}

Variant PackedDataContainer::getvar(const Variant& p_key, bool* r_valid) const {
    bool err = false;
    Variant ret = _key_at_ofs(0, p_key, err);
    if (r_valid) *r_valid = !err;
    return ret;
}

Variant PackedDataContainerRef::getvar(const Variant& p_key, bool* r_valid) const {
    bool err = false;
    Variant ret = container->_key_at_ofs(offset, p_key, err);
    if (r_valid) *r_valid = !err;
    return ret;
}

void PackedDataContainer::_bind_methods() {
    ClassDB::bind_method("_set_data", &PackedDataContainer::_set_data);
    ClassDB::bind_method("_get_data", &PackedDataContainer::_get_data);
    ClassDB::bind_method("_iter_init", &PackedDataContainer::_iter_init);
    ClassDB::bind_method("_iter_get", &PackedDataContainer::_iter_get);
    ClassDB::bind_method("_iter_next", &PackedDataContainer::_iter_next);
    ClassDB::bind_method("pack", &PackedDataContainer::pack);
    ClassDB::bind_method("size", &PackedDataContainer::size);
    ClassDB::add_property("PackedDataContainer", PropertyInfo(Variant::POOL_BYTE_ARRAY, "__data__"), "_set_data",
                          "_get_data");
}

void PackedDataContainerRef::_bind_methods() {
    ClassDB::bind_method("size", &PackedDataContainerRef::size);
    ClassDB::bind_method("_iter_init", &PackedDataContainerRef::_iter_init);
    ClassDB::bind_method("_iter_get", &PackedDataContainerRef::_iter_get);
    ClassDB::bind_method("_iter_next", &PackedDataContainerRef::_iter_next);
    ClassDB::bind_method("_is_dictionary", &PackedDataContainerRef::_is_dictionary);
}
