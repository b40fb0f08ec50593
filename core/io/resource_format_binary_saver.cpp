// Writing binary resource files: collect the resources to embed, then the
// header, the tables and the bodies, with the body offsets patched in last.

#include "core/class_db.h"
#include "core/io/file_access_compressed.h"
#include "core/io/resource_format_binary.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/quat.h"
#include "core/math/transform.h"
#include "core/math/transform_2d.h"
#include "core/node_path.h"
#include "core/project_settings.h"

ResourceFormatSaverBinary* ResourceFormatSaverBinary::singleton = nullptr;

namespace {

// A stored resource property whose resource its owner generates: saved from
// the value found while collecting.
constexpr uint32_t BINARY_USAGE_RESOURCE_NOT_PERSISTENT = 1 << 24;

void binary_store_real(FileAccess* p_f, real_t p_value) {
    p_f->store_real(p_value);
}

} // namespace

void ResourceFormatSaverBinaryInstance::save_unicode_string(FileAccess* p_f, const String& p_string,
                                                            bool p_bit_on_len) {
    const CharString utf8 = p_string.utf8();
    const uint32_t length = uint32_t(utf8.length()) + 1;
    p_f->store_32(p_bit_on_len ? (length | 0x80000000) : length);
    p_f->store_buffer(reinterpret_cast<const uint8_t*>(utf8.get_data()), length);
}

int ResourceFormatSaverBinaryInstance::get_string_index(const String& p_string) {
    const StringName s = p_string;
    if (const Map<StringName, int>::Element* E = string_map.find(s)) return E->get();
    const int index = strings.size();
    string_map[s] = index;
    strings.push_back(s);
    return index;
}

void ResourceFormatSaverBinaryInstance::write_variant(FileAccess* p_f, const Variant& p_property,
                                                      Set<RES>& p_resource_set, Map<RES, int>& p_external_resources,
                                                      Map<StringName, int>& p_string_map, const PropertyInfo& p_hint) {
    switch (p_property.get_type()) {
        case Variant::NIL: p_f->store_32(BINARY_VARIANT_NIL); break;
        case Variant::BOOL:
            p_f->store_32(BINARY_VARIANT_BOOL);
            p_f->store_32(bool(p_property) ? 1 : 0);
            break;
        case Variant::INT: {
            const int64_t value = p_property;
            if (value >= INT32_MIN && value <= INT32_MAX) {
                p_f->store_32(BINARY_VARIANT_INT);
                p_f->store_32(uint32_t(int32_t(value)));
            } else {
                p_f->store_32(BINARY_VARIANT_INT64);
                p_f->store_64(uint64_t(value));
            }
        } break;
        case Variant::REAL: {
            const double d = p_property;
            const float fl = float(d);
            if (double(fl) == d) {
                p_f->store_32(BINARY_VARIANT_REAL);
                p_f->store_real(fl);
            } else {
                p_f->store_32(BINARY_VARIANT_DOUBLE);
                p_f->store_double(d);
            }
        } break;
        case Variant::STRING:
            p_f->store_32(BINARY_VARIANT_STRING);
            save_unicode_string(p_f, p_property);
            break;
        case Variant::VECTOR2: {
            p_f->store_32(BINARY_VARIANT_VECTOR2);
            const Vector2 v = p_property;
            binary_store_real(p_f, v.x);
            binary_store_real(p_f, v.y);
        } break;
        case Variant::RECT2: {
            p_f->store_32(BINARY_VARIANT_RECT2);
            const Rect2 v = p_property;
            for (real_t x : {v.position.x, v.position.y, v.size.x, v.size.y}) binary_store_real(p_f, x);
        } break;
        case Variant::VECTOR3: {
            p_f->store_32(BINARY_VARIANT_VECTOR3);
            const Vector3 v = p_property;
            for (real_t x : {v.x, v.y, v.z}) binary_store_real(p_f, x);
        } break;
        case Variant::PLANE: {
            p_f->store_32(BINARY_VARIANT_PLANE);
            const Plane v = p_property;
            for (real_t x : {v.normal.x, v.normal.y, v.normal.z, v.d}) binary_store_real(p_f, x);
        } break;
        case Variant::QUAT: {
            p_f->store_32(BINARY_VARIANT_QUAT);
            const Quat v = p_property;
            for (real_t x : {v.x, v.y, v.z, v.w}) binary_store_real(p_f, x);
        } break;
        case Variant::AABB: {
            p_f->store_32(BINARY_VARIANT_AABB);
            const AABB v = p_property;
            for (real_t x : {v.position.x, v.position.y, v.position.z, v.size.x, v.size.y, v.size.z})
                binary_store_real(p_f, x);
        } break;
        case Variant::TRANSFORM2D: {
            p_f->store_32(BINARY_VARIANT_MATRIX32);
            const Transform2D v = p_property;
            for (int i = 0; i < 3; i++) {
                binary_store_real(p_f, v.elements[i].x);
                binary_store_real(p_f, v.elements[i].y);
            }
        } break;
        case Variant::BASIS:
        case Variant::TRANSFORM: {
            const bool transform = p_property.get_type() == Variant::TRANSFORM;
            p_f->store_32(transform ? BINARY_VARIANT_TRANSFORM : BINARY_VARIANT_MATRIX3);
            const Transform t = transform ? Transform(p_property) : Transform(Basis(p_property), Vector3());
            for (int i = 0; i < 3; i++) {
                for (real_t x : {t.basis.elements[i].x, t.basis.elements[i].y, t.basis.elements[i].z})
                    binary_store_real(p_f, x);
            }
            if (transform) {
                for (real_t x : {t.origin.x, t.origin.y, t.origin.z}) binary_store_real(p_f, x);
            }
        } break;
        case Variant::COLOR: {
            p_f->store_32(BINARY_VARIANT_COLOR);
            const Color v = p_property;
            for (real_t x : {v.r, v.g, v.b, v.a}) binary_store_real(p_f, x);
        } break;
        case Variant::NODE_PATH: {
            p_f->store_32(BINARY_VARIANT_NODE_PATH);
            const NodePath np = p_property;
            p_f->store_16(uint16_t(np.get_name_count()));
            uint16_t subnames = uint16_t(np.get_subname_count());
            if (np.is_absolute()) subnames |= 0x8000;
            p_f->store_16(subnames);
            auto write_part = [&](const StringName& p_part) {
                const Map<StringName, int>::Element* E = p_string_map.find(p_part);
                if (E) {
                    p_f->store_32(uint32_t(E->get()));
                } else {
                    save_unicode_string(p_f, p_part, true);
                }
            };
            for (int i = 0; i < np.get_name_count(); i++) write_part(np.get_name(i));
            for (int i = 0; i < np.get_subname_count(); i++) write_part(np.get_subname(i));
        } break;
        case Variant::RID: {
            p_f->store_32(BINARY_VARIANT_RID);
            WARN_PRINT("Can't save RIDs.");
            const RID rid = p_property;
            p_f->store_32(rid.get_id());
        } break;
        case Variant::OBJECT: {
            p_f->store_32(BINARY_VARIANT_OBJECT);
            RES res = p_property;
            if (res.is_null()) {
                p_f->store_32(BINARY_OBJECT_EMPTY);
                return;
            }
            if (!res->get_path().empty() && res->get_path().find("::") == -1) {
                if (const Map<RES, int>::Element* E = p_external_resources.find(res)) {
                    p_f->store_32(BINARY_OBJECT_EXTERNAL_RESOURCE_INDEX);
                    p_f->store_32(uint32_t(E->get()));
                } else {
                    p_f->store_32(BINARY_OBJECT_EMPTY);
                }
                return;
            }
            if (!p_resource_set.has(res)) {
                p_f->store_32(BINARY_OBJECT_EMPTY);
                ERR_FAIL_MSG("Resource was not pre cached for the resource section, most likely due to circular "
                             "reference.");
            }
            p_f->store_32(BINARY_OBJECT_INTERNAL_RESOURCE);
            p_f->store_32(uint32_t(res->get_subindex()));
        } break;
        case Variant::DICTIONARY: {
            p_f->store_32(BINARY_VARIANT_DICTIONARY);
            const Dictionary d = p_property;
            p_f->store_32(uint32_t(d.size()));
            List<Variant> keys;
            d.get_key_list(&keys);
            for (List<Variant>::Element* E = keys.front(); E; E = E->next()) {
                write_variant(p_f, E->get(), p_resource_set, p_external_resources, p_string_map);
                write_variant(p_f, d[E->get()], p_resource_set, p_external_resources, p_string_map);
            }
        } break;
        case Variant::ARRAY: {
            p_f->store_32(BINARY_VARIANT_ARRAY);
            const Array a = p_property;
            p_f->store_32(uint32_t(a.size()));
            for (int i = 0; i < a.size(); i++) {
                write_variant(p_f, a[i], p_resource_set, p_external_resources, p_string_map);
            }
        } break;
        case Variant::POOL_BYTE_ARRAY: {
            p_f->store_32(BINARY_VARIANT_RAW_ARRAY);
            const PoolVector<uint8_t> arr = p_property;
            const int len = arr.size();
            p_f->store_32(uint32_t(len));
            PoolVector<uint8_t>::Read r = arr.read();
            if (len) p_f->store_buffer(r.ptr(), uint64_t(len));
            for (int i = 0; len % 4 && i < 4 - len % 4; i++) p_f->store_8(0);
        } break;
        case Variant::POOL_INT_ARRAY: {
            p_f->store_32(BINARY_VARIANT_INT_ARRAY);
            const PoolVector<int> arr = p_property;
            p_f->store_32(uint32_t(arr.size()));
            PoolVector<int>::Read r = arr.read();
            for (int i = 0; i < arr.size(); i++) p_f->store_32(uint32_t(r[i]));
        } break;
        case Variant::POOL_REAL_ARRAY: {
            p_f->store_32(BINARY_VARIANT_REAL_ARRAY);
            const PoolVector<float> arr = p_property;
            p_f->store_32(uint32_t(arr.size()));
            PoolVector<float>::Read r = arr.read();
            for (int i = 0; i < arr.size(); i++) p_f->store_real(r[i]);
        } break;
        case Variant::POOL_STRING_ARRAY: {
            p_f->store_32(BINARY_VARIANT_STRING_ARRAY);
            const PoolVector<String> arr = p_property;
            p_f->store_32(uint32_t(arr.size()));
            PoolVector<String>::Read r = arr.read();
            for (int i = 0; i < arr.size(); i++) save_unicode_string(p_f, r[i]);
        } break;
        case Variant::POOL_VECTOR3_ARRAY: {
            p_f->store_32(BINARY_VARIANT_VECTOR3_ARRAY);
            const PoolVector<Vector3> arr = p_property;
            p_f->store_32(uint32_t(arr.size()));
            PoolVector<Vector3>::Read r = arr.read();
            for (int i = 0; i < arr.size(); i++) {
                p_f->store_real(r[i].x);
                p_f->store_real(r[i].y);
                p_f->store_real(r[i].z);
            }
        } break;
        case Variant::POOL_VECTOR2_ARRAY: {
            p_f->store_32(BINARY_VARIANT_VECTOR2_ARRAY);
            const PoolVector<Vector2> arr = p_property;
            p_f->store_32(uint32_t(arr.size()));
            PoolVector<Vector2>::Read r = arr.read();
            for (int i = 0; i < arr.size(); i++) {
                p_f->store_real(r[i].x);
                p_f->store_real(r[i].y);
            }
        } break;
        case Variant::POOL_COLOR_ARRAY: {
            p_f->store_32(BINARY_VARIANT_COLOR_ARRAY);
            const PoolVector<Color> arr = p_property;
            p_f->store_32(uint32_t(arr.size()));
            PoolVector<Color>::Read r = arr.read();
            for (int i = 0; i < arr.size(); i++) {
                p_f->store_real(r[i].r);
                p_f->store_real(r[i].g);
                p_f->store_real(r[i].b);
                p_f->store_real(r[i].a);
            }
        } break;
        default: ERR_FAIL_MSG("Invalid variant.");
    }
    (void)p_hint;
}

// --- Collecting ----------------------------------------------------------------------------

void ResourceFormatSaverBinaryInstance::_find_resources(const Variant& p_variant, bool p_main, int p_depth) {
    ERR_FAIL_COND_MSG(p_depth > BINARY_MAX_VALUE_DEPTH, "Values nested too deeply to save.");
    switch (p_variant.get_type()) {
        case Variant::OBJECT: {
            RES res = p_variant;
            if (res.is_null() || external_resources.has(res)) return;
            if (!p_main && !bundle_resources && !res->get_path().empty() && res->get_path().find("::") == -1) {
                if (res->get_path() == path) {
                    ERR_PRINT("Circular reference to resource being saved found: '" + local_path +
                              "' will be null next time it's loaded.");
                    return;
                }
                const int index = external_resources.size();
                external_resources[res] = index;
                return;
            }
            // Embedded resources that refer to each other end here.
            if (resource_set.has(res) || walking.has(res)) return;
            walking.insert(res);

            List<PropertyInfo> property_list;
            res->get_property_list(&property_list);
            for (List<PropertyInfo>::Element* E = property_list.front(); E; E = E->next()) {
                if (!(E->get().usage & PROPERTY_USAGE_STORAGE)) continue;
                const Variant value = res->get(E->get().name);
                if (E->get().usage & BINARY_USAGE_RESOURCE_NOT_PERSISTENT) {
                    RES sres = value;
                    if (sres.is_valid()) {
                        NonPersistentKey key;
                        key.base = res;
                        key.property = E->get().name;
                        non_persistent_map[key] = sres;
                        resource_set.insert(sres);
                        saved_resources.push_back(sres);
                    }
                } else {
                    _find_resources(value, false, p_depth + 1);
                }
            }
            walking.erase(res);
            resource_set.insert(res);
            saved_resources.push_back(res);
        } break;
        case Variant::ARRAY: {
            const Array a = p_variant;
            for (int i = 0; i < a.size(); i++) _find_resources(a[i], false, p_depth + 1);
        } break;
        case Variant::DICTIONARY: {
            const Dictionary d = p_variant;
            List<Variant> keys;
            d.get_key_list(&keys);
            for (List<Variant>::Element* E = keys.front(); E; E = E->next()) {
                _find_resources(E->get(), false, p_depth + 1);
                _find_resources(d[E->get()], false, p_depth + 1);
            }
        } break;
        case Variant::NODE_PATH: {
            const NodePath np = p_variant;
            for (int i = 0; i < np.get_name_count(); i++) get_string_index(np.get_name(i));
            for (int i = 0; i < np.get_subname_count(); i++) get_string_index(np.get_subname(i));
        } break;
        default: break;
    }
}

// --- Saving ------------------------------------------------------------------------------

Error ResourceFormatSaverBinaryInstance::save(const String& p_path, const RES& p_resource, uint32_t p_flags) {
    Error err;
    if (p_flags & ResourceSaver::FLAG_COMPRESS) {
        FileAccessCompressed* fac = memnew(FileAccessCompressed);
        fac->configure("RSCC", Compression::MODE_ZSTD, 4096);
        err = fac->reopen(p_path, FileAccess::WRITE_SAFE);
        if (err != OK) {
            memdelete(fac);
            fac = nullptr;
        }
        f = fac;
    } else {
        f = FileAccess::open(p_path, FileAccess::WRITE_SAFE, &err);
    }
    ERR_FAIL_COND_V_MSG(err != OK || !f, err != OK ? err : ERR_CANT_CREATE, "Cannot create file '" + p_path + "'.");

    relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
    skip_editor = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
    bundle_resources = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
    big_endian = p_flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN;
    takeover_paths = p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS;
    if (!p_path.begins_with("res://")) takeover_paths = false;
    local_path = p_path.get_base_dir();
    const ProjectSettings* settings = ProjectSettings::get_singleton();
    path = settings ? settings->localize_path(p_path) : p_path;

    _find_resources(p_resource, true);

    if (!(p_flags & ResourceSaver::FLAG_COMPRESS)) f->store_buffer(reinterpret_cast<const uint8_t*>("RSRC"), 4);
    f->store_32(big_endian ? 1 : 0);
    f->set_endian_swap(big_endian);
    f->store_32(0); // 64-bit reals
    f->store_32(BINARY_ENGINE_MAJOR);
    f->store_32(BINARY_ENGINE_MINOR);
    f->store_32(BINARY_FORMAT_VERSION);

    auto fail = [this]() {
        f->close();
        memdelete(f);
        f = nullptr;
        return ERR_CANT_CREATE;
    };
    if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) return fail();

    save_unicode_string(f, p_resource->get_class());
    f->store_64(0); // import metadata offset
    for (int i = 0; i < 14; i++) f->store_32(0);

    List<ResourceData> resources;
    for (List<RES>::Element* E = saved_resources.front(); E; E = E->next()) {
        ResourceData rd;
        rd.type = E->get()->get_class();
        List<PropertyInfo> property_list;
        E->get()->get_property_list(&property_list);
        for (List<PropertyInfo>::Element* F = property_list.front(); F; F = F->next()) {
            if (skip_editor && F->get().name.begins_with("__editor")) continue;
            if (!(F->get().usage & PROPERTY_USAGE_STORAGE)) continue;
            Property p;
            p.name_idx = get_string_index(F->get().name);
            if (F->get().usage & BINARY_USAGE_RESOURCE_NOT_PERSISTENT) {
                NonPersistentKey key;
                key.base = E->get();
                key.property = F->get().name;
                if (non_persistent_map.has(key)) p.value = non_persistent_map[key];
            } else {
                p.value = E->get()->get(F->get().name);
            }
            const Variant default_value =
                ClassDB::class_get_default_property_value(E->get()->get_class_name(), F->get().name);
            if (default_value.get_type() != Variant::NIL &&
                bool(Variant::evaluate(Variant::OP_EQUAL, p.value, default_value))) {
                continue;
            }
            p.pi = F->get();
            rd.properties.push_back(p);
        }
        resources.push_back(rd);
    }

    f->store_32(uint32_t(strings.size()));
    for (int i = 0; i < strings.size(); i++) save_unicode_string(f, strings[i]);

    Vector<RES> save_order;
    save_order.resize(external_resources.size());
    for (Map<RES, int>::Element* E = external_resources.front(); E; E = E->next()) {
        save_order.ptrw()[E->get()] = E->key();
    }
    f->store_32(uint32_t(save_order.size()));
    for (int i = 0; i < save_order.size(); i++) {
        save_unicode_string(f, save_order[i]->get_save_class());
        String res_path = save_order[i]->get_path();
        if (relative_paths) res_path = local_path.path_to_file(res_path);
        save_unicode_string(f, res_path);
    }

    // Sub-indices: keep the first holder of each, then number the rest upwards.
    Set<int> used_indices;
    for (List<RES>::Element* E = saved_resources.front(); E; E = E->next()) {
        const RES& r = E->get();
        if (!(r->get_path().empty() || r->get_path().find("::") != -1)) continue;
        if (r->get_subindex() != 0) {
            if (used_indices.has(r->get_subindex())) {
                r->set_subindex(0);
            } else {
                used_indices.insert(r->get_subindex());
            }
        }
    }
    for (List<RES>::Element* E = saved_resources.front(); E; E = E->next()) {
        const RES& r = E->get();
        if (!(r->get_path().empty() || r->get_path().find("::") != -1)) continue;
        if (r->get_subindex() == 0) {
            const int next = used_indices.empty() ? 1 : used_indices.back()->get() + 1;
            r->set_subindex(next);
            used_indices.insert(next);
        }
    }

    f->store_32(uint32_t(saved_resources.size()));
    Vector<uint64_t> ofs_pos;
    for (List<RES>::Element* E = saved_resources.front(); E; E = E->next()) {
        const RES& r = E->get();
        if (r->get_path().empty() || r->get_path().find("::") != -1) {
            save_unicode_string(f, "local://" + itos(r->get_subindex()));
            if (takeover_paths) r->set_path(p_path + "::" + itos(r->get_subindex()), true);
        } else {
            save_unicode_string(f, r->get_path());
        }
        ofs_pos.push_back(f->get_position());
        f->store_64(0);
    }

    Vector<uint64_t> ofs_table;
    for (List<ResourceData>::Element* E = resources.front(); E; E = E->next()) {
        const ResourceData& rd = E->get();
        ofs_table.push_back(f->get_position());
        save_unicode_string(f, rd.type);
        f->store_32(uint32_t(rd.properties.size()));
        for (const List<Property>::Element* F = rd.properties.front(); F; F = F->next()) {
            f->store_32(uint32_t(F->get().name_idx));
            write_variant(f, F->get().value, resource_set, external_resources, string_map, F->get().pi);
        }
    }
    for (int i = 0; i < ofs_table.size(); i++) {
        f->seek(ofs_pos[i]);
        f->store_64(ofs_table[i]);
    }
    f->seek_end();
    f->store_buffer(reinterpret_cast<const uint8_t*>("RSRC"), 4);

    if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) return fail();
    // The close is where a safe save learns whether the new file replaced the old one.
    f->close();
    err = f->get_error();
    memdelete(f);
    f = nullptr;
    return (err == OK || err == ERR_FILE_EOF) ? OK : ERR_CANT_CREATE;
}

Error ResourceFormatSaverBinary::save(const String& p_path, const RES& p_resource, uint32_t p_flags) {
    const ProjectSettings* settings = ProjectSettings::get_singleton();
    const String local = settings ? settings->localize_path(p_path) : p_path;
    ResourceFormatSaverBinaryInstance saver;
    return saver.save(local, p_resource, p_flags);
}

void ResourceFormatSaverBinary::get_recognized_extensions(const RES& p_resource, List<String>* p_extensions) const {
    const String base = p_resource->get_base_extension().to_lower();
    p_extensions->push_back(base);
    if (base != "res") p_extensions->push_back("res");
}
