// Reading binary resource files: the header and tables at open, then one
// stage per poll (a dependency, or an embedded resource with its properties).

#include <cstring>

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
#include "core/version.h"

namespace {

String binary_localize(const String& p_path) {
    const ProjectSettings* settings = ProjectSettings::get_singleton();
    return settings ? settings->localize_path(p_path) : p_path;
}

// Swaps the bytes of each 4-byte number in place: the numeric arrays of a
// big-endian file are stored number by number in that order.
void binary_swap_words(uint8_t* p_data, uint64_t p_words) {
    for (uint64_t i = 0; i < p_words; i++) {
        uint8_t* w = p_data + 4 * i;
        std::swap(w[0], w[3]);
        std::swap(w[1], w[2]);
    }
}

} // namespace

// --- Reading primitives ------------------------------------------------------------------

uint64_t ResourceInteractiveLoaderBinary::_remaining() const {
    const uint64_t len = f->get_len();
    const uint64_t pos = f->get_position();
    return pos < len ? len - pos : 0;
}

String ResourceInteractiveLoaderBinary::get_unicode_string() {
    const uint32_t len = f->get_32();
    if (len == 0) return String();
    // Bit 31 is no plain length, and no string runs past the file.
    if (len > 0x7FFFFFFF || len > _remaining()) {
        error = ERR_FILE_CORRUPT;
        return String();
    }
    if (str_buf.size() < int(len)) str_buf.resize(int(len));
    f->get_buffer(reinterpret_cast<uint8_t*>(str_buf.ptrw()), len);
    String s;
    s.parse_utf8(str_buf.ptr(), int(strnlen(str_buf.ptr(), len)));
    return s;
}

bool ResourceInteractiveLoaderBinary::_get_string_reference(String& r_string) {
    const uint32_t word = f->get_32();
    if (word & 0x80000000) {
        const uint32_t len = word & 0x7FFFFFFF;
        if (len == 0) {
            r_string = String();
            return true;
        }
        if (len > _remaining()) return false;
        if (str_buf.size() < int(len)) str_buf.resize(int(len));
        f->get_buffer(reinterpret_cast<uint8_t*>(str_buf.ptrw()), len);
        r_string.parse_utf8(str_buf.ptr(), int(strnlen(str_buf.ptr(), len)));
        return true;
    }
    if (word >= uint32_t(string_map.size())) return false;
    r_string = string_map[int(word)];
    return true;
}

String ResourceInteractiveLoaderBinary::_resolve(const String& p_path) const {
    if (p_path.find("://") == -1 && p_path.is_rel_path()) {
        return binary_localize(res_path.get_base_dir().plus_file(p_path));
    }
    return p_path;
}

void ResourceInteractiveLoaderBinary::_close_file() {
    if (!f) return;
    memdelete(f);
    f = nullptr;
}

Error ResourceInteractiveLoaderBinary::_fail(Error p_error) {
    error = p_error;
    return error;
}

// --- Values ------------------------------------------------------------------------------

namespace {

// Reads a numeric pool array of p_count elements of p_element_size bytes in
// one block; false when the file holds fewer bytes.
template <class T>
bool binary_read_pool(FileAccess* p_f, uint64_t p_remaining, uint32_t p_count, bool p_swap, PoolVector<T>& r_array) {
    const uint64_t bytes = uint64_t(p_count) * sizeof(T);
    if (p_count > 0x7FFFFFFF || bytes > p_remaining) return false;
    if (r_array.resize(int(p_count)) != OK) return false;
    if (p_count == 0) return true;
    typename PoolVector<T>::Write w = r_array.write();
    uint8_t* raw = reinterpret_cast<uint8_t*>(w.ptr());
    if (p_f->get_buffer(raw, bytes) != bytes) return false;
    if (p_swap) binary_swap_words(raw, bytes / 4);
    return true;
}

} // namespace

Error ResourceInteractiveLoaderBinary::parse_variant(Variant& r_v, int p_depth) {
    ERR_FAIL_COND_V_MSG(p_depth > BINARY_MAX_VALUE_DEPTH, ERR_FILE_CORRUPT, "Values nested too deeply in the file.");
    const uint32_t type = f->get_32();
    const bool swap = f->get_endian_swap();
    switch (type) {
        case BINARY_VARIANT_NIL: break;
        case BINARY_VARIANT_BOOL: r_v = bool(f->get_32()); break;
        case BINARY_VARIANT_INT: r_v = int(int32_t(f->get_32())); break;
        case BINARY_VARIANT_INT64: r_v = int64_t(f->get_64()); break;
        case BINARY_VARIANT_REAL: r_v = f->get_real(); break;
        case BINARY_VARIANT_DOUBLE: r_v = f->get_double(); break;
        case BINARY_VARIANT_STRING: r_v = get_unicode_string(); break;
        case BINARY_VARIANT_VECTOR2: {
            Vector2 v;
            v.x = f->get_real();
            v.y = f->get_real();
            r_v = v;
        } break;
        case BINARY_VARIANT_RECT2: {
            Rect2 v;
            v.position.x = f->get_real();
            v.position.y = f->get_real();
            v.size.x = f->get_real();
            v.size.y = f->get_real();
            r_v = v;
        } break;
        case BINARY_VARIANT_VECTOR3: {
            Vector3 v;
            v.x = f->get_real();
            v.y = f->get_real();
            v.z = f->get_real();
            r_v = v;
        } break;
        case BINARY_VARIANT_PLANE: {
            Plane v;
            v.normal.x = f->get_real();
            v.normal.y = f->get_real();
            v.normal.z = f->get_real();
            v.d = f->get_real();
            r_v = v;
        } break;
        case BINARY_VARIANT_QUAT: {
            Quat v;
            v.x = f->get_real();
            v.y = f->get_real();
            v.z = f->get_real();
            v.w = f->get_real();
            r_v = v;
        } break;
        case BINARY_VARIANT_AABB: {
            AABB v;
            v.position.x = f->get_real();
            v.position.y = f->get_real();
            v.position.z = f->get_real();
            v.size.x = f->get_real();
            v.size.y = f->get_real();
            v.size.z = f->get_real();
            r_v = v;
        } break;
        case BINARY_VARIANT_MATRIX32: {
            Transform2D v;
            for (int i = 0; i < 3; i++) {
                v.elements[i].x = f->get_real();
                v.elements[i].y = f->get_real();
            }
            r_v = v;
        } break;
        case BINARY_VARIANT_MATRIX3:
        case BINARY_VARIANT_TRANSFORM: {
            Basis b;
            for (int i = 0; i < 3; i++) {
                b.elements[i].x = f->get_real();
                b.elements[i].y = f->get_real();
                b.elements[i].z = f->get_real();
            }
            if (type == BINARY_VARIANT_MATRIX3) {
                r_v = b;
                break;
            }
            Transform t;
            t.basis = b;
            t.origin.x = f->get_real();
            t.origin.y = f->get_real();
            t.origin.z = f->get_real();
            r_v = t;
        } break;
        case BINARY_VARIANT_COLOR: {
            Color v;
            v.r = f->get_real();
            v.g = f->get_real();
            v.b = f->get_real();
            v.a = f->get_real();
            r_v = v;
        } break;
        case BINARY_VARIANT_NODE_PATH: {
            Vector<StringName> names;
            Vector<StringName> subnames;
            const int name_count = f->get_16();
            uint32_t subname_count = f->get_16();
            const bool absolute = subname_count & 0x8000;
            subname_count &= 0x7FFF;
            // Older files kept a property name after the subnames.
            if (ver_format < 3) subname_count++;
            for (int i = 0; i < name_count; i++) {
                String part;
                ERR_FAIL_COND_V(!_get_string_reference(part), ERR_FILE_CORRUPT);
                names.push_back(part);
            }
            for (uint32_t i = 0; i < subname_count; i++) {
                String part;
                ERR_FAIL_COND_V(!_get_string_reference(part), ERR_FILE_CORRUPT);
                subnames.push_back(part);
            }
            r_v = NodePath(names, subnames, absolute);
        } break;
        case BINARY_VARIANT_RID: r_v = int(f->get_32()); break;
        case BINARY_VARIANT_OBJECT: {
            const uint32_t code = f->get_32();
            switch (code) {
                case BINARY_OBJECT_EMPTY: break;
                case BINARY_OBJECT_INTERNAL_RESOURCE: {
                    const uint32_t index = f->get_32();
                    const String path = res_path + "::" + itos(index);
                    RES res = ResourceLoader::load(path);
                    if (res.is_null()) WARN_PRINT("Couldn't load resource: " + path);
                    r_v = res;
                } break;
                case BINARY_OBJECT_EXTERNAL_RESOURCE: {
                    const String ext_type = get_unicode_string();
                    String path = _resolve(get_unicode_string());
                    if (remaps.has(path)) path = remaps[path];
                    RES res = ResourceLoader::load(path, ext_type);
                    if (res.is_null()) WARN_PRINT("Couldn't load resource: " + path);
                    r_v = res;
                } break;
                case BINARY_OBJECT_EXTERNAL_RESOURCE_INDEX: {
                    const int index = int32_t(f->get_32());
                    if (index < 0 || index >= external_resources.size()) {
                        WARN_PRINT("Broken external resource! (index out of size)");
                        r_v = Variant();
                        break;
                    }
                    const String path = _resolve(external_resources[index].path);
                    RES res = ResourceLoader::load(path, external_resources[index].type);
                    if (res.is_null()) WARN_PRINT("Couldn't load resource: " + path);
                    r_v = res;
                } break;
                default: ERR_FAIL_V(ERR_FILE_CORRUPT);
            }
        } break;
        case BINARY_VARIANT_DICTIONARY: {
            const uint32_t count = f->get_32() & 0x7FFFFFFF;
            // Every entry takes at least two type words.
            ERR_FAIL_COND_V(uint64_t(count) * 8 > _remaining(), ERR_FILE_CORRUPT);
            Dictionary d;
            for (uint32_t i = 0; i < count; i++) {
                Variant key, value;
                ERR_FAIL_COND_V_MSG(parse_variant(key, p_depth + 1) != OK, ERR_FILE_CORRUPT,
                                    "Error when trying to parse Variant.");
                ERR_FAIL_COND_V_MSG(parse_variant(value, p_depth + 1) != OK, ERR_FILE_CORRUPT,
                                    "Error when trying to parse Variant.");
                d[key] = value;
            }
            r_v = d;
        } break;
        case BINARY_VARIANT_ARRAY: {
            const uint32_t count = f->get_32() & 0x7FFFFFFF;
            ERR_FAIL_COND_V(uint64_t(count) * 4 > _remaining(), ERR_FILE_CORRUPT);
            Array a;
            a.resize(int(count));
            for (uint32_t i = 0; i < count; i++) {
                Variant value;
                ERR_FAIL_COND_V_MSG(parse_variant(value, p_depth + 1) != OK, ERR_FILE_CORRUPT,
                                    "Error when trying to parse Variant.");
                a[int(i)] = value;
            }
            r_v = a;
        } break;
        case BINARY_VARIANT_RAW_ARRAY: {
            const uint32_t count = f->get_32();
            PoolVector<uint8_t> array;
            ERR_FAIL_COND_V(!binary_read_pool(f, _remaining(), count, false, array), ERR_FILE_CORRUPT);
            if (count % 4) f->seek(f->get_position() + 4 - count % 4);
            r_v = array;
        } break;
        case BINARY_VARIANT_INT_ARRAY: {
            PoolVector<int> array;
            ERR_FAIL_COND_V(!binary_read_pool(f, _remaining(), f->get_32(), swap, array), ERR_FILE_CORRUPT);
            r_v = array;
        } break;
        case BINARY_VARIANT_REAL_ARRAY: {
            PoolVector<float> array;
            ERR_FAIL_COND_V(!binary_read_pool(f, _remaining(), f->get_32(), swap, array), ERR_FILE_CORRUPT);
            r_v = array;
        } break;
        case BINARY_VARIANT_VECTOR2_ARRAY: {
            PoolVector<Vector2> array;
            ERR_FAIL_COND_V(!binary_read_pool(f, _remaining(), f->get_32(), swap, array), ERR_FILE_CORRUPT);
            r_v = array;
        } break;
        case BINARY_VARIANT_VECTOR3_ARRAY: {
            PoolVector<Vector3> array;
            ERR_FAIL_COND_V(!binary_read_pool(f, _remaining(), f->get_32(), swap, array), ERR_FILE_CORRUPT);
            r_v = array;
        } break;
        case BINARY_VARIANT_COLOR_ARRAY: {
            PoolVector<Color> array;
            ERR_FAIL_COND_V(!binary_read_pool(f, _remaining(), f->get_32(), swap, array), ERR_FILE_CORRUPT);
            r_v = array;
        } break;
        case BINARY_VARIANT_STRING_ARRAY: {
            const uint32_t count = f->get_32();
            ERR_FAIL_COND_V(uint64_t(count) * 4 > _remaining(), ERR_FILE_CORRUPT);
            PoolVector<String> array;
            array.resize(int(count));
            {
                PoolVector<String>::Write w = array.write();
                for (uint32_t i = 0; i < count; i++) w[int(i)] = get_unicode_string();
            }
            ERR_FAIL_COND_V(error != OK, ERR_FILE_CORRUPT);
            r_v = array;
        } break;
        case BINARY_VARIANT_IMAGE: {
            // Embedded images of old files: checked and passed over; no
            // image decoder is installed in the core, so the value is empty.
            const uint32_t encoding = f->get_32();
            if (encoding == 0) break;
            if (encoding == 1) {
                f->get_32(); // width
                f->get_32(); // height
                f->get_32(); // mipmaps
                const uint32_t format = f->get_32();
                ERR_FAIL_COND_V_MSG(format >> 24, ERR_PARSE_ERROR,
                                    "Format version for encoded binary image is too new.");
            }
            const uint32_t length = f->get_32();
            const uint64_t padded = uint64_t(length) + (length % 4 ? 4 - length % 4 : 0);
            ERR_FAIL_COND_V(padded > _remaining(), ERR_FILE_CORRUPT);
            f->seek(f->get_position() + padded);
        } break;
        default: ERR_FAIL_V(ERR_FILE_CORRUPT);
    }
    if (error != OK) return ERR_FILE_CORRUPT;
    return f->eof_reached() ? ERR_FILE_CORRUPT : OK;
}

// --- Opening -----------------------------------------------------------------------------

namespace {

String binary_version_message(const String& p_path, uint32_t p_format, uint32_t p_major, uint32_t p_minor) {
    return vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which "
                   "are not supported by your engine version (%s).",
                   p_path, p_format, p_major, p_minor, String("3.5"));
}

} // namespace

void ResourceInteractiveLoaderBinary::open(FileAccess* p_f) {
    error = OK;
    f = p_f;
    uint8_t header[4];
    f->get_buffer(header, 4);
    if (memcmp(header, "RSCC", 4) == 0) {
        FileAccessCompressed* fac = memnew(FileAccessCompressed);
        error = fac->open_after_magic(f);
        if (error != OK) {
            memdelete(fac);
            _close_file();
            ERR_FAIL_MSG("Failed to open binary resource file: " + local_path + ".");
        }
        f = fac;
    } else if (memcmp(header, "RSRC", 4) != 0) {
        error = ERR_FILE_UNRECOGNIZED;
        _close_file();
        ERR_FAIL_MSG("Unrecognized binary resource file: " + local_path + ".");
    }

    const bool big_endian = f->get_32();
    f->get_32(); // 64-bit reals: never written
    f->set_endian_swap(big_endian);
    const uint32_t ver_major = f->get_32();
    const uint32_t ver_minor = f->get_32();
    ver_format = f->get_32();
    if (ver_format > BINARY_FORMAT_VERSION || ver_major > BINARY_ENGINE_MAJOR) {
        error = ERR_FILE_UNRECOGNIZED;
        _close_file();
        ERR_FAIL_MSG(binary_version_message(local_path, ver_format, ver_major, ver_minor));
    }

    type = get_unicode_string();
    importmd_ofs = f->get_64();
    for (int i = 0; i < 14; i++) f->get_32();

    // Each table entry takes at least four bytes: larger counts cannot be in the file.
    const uint32_t string_count = f->get_32();
    if (uint64_t(string_count) * 4 > _remaining()) error = ERR_FILE_CORRUPT;
    for (uint32_t i = 0; i < string_count && error == OK; i++) string_map.push_back(get_unicode_string());

    const uint32_t ext_count = error == OK ? f->get_32() : 0;
    if (uint64_t(ext_count) * 8 > _remaining()) error = ERR_FILE_CORRUPT;
    for (uint32_t i = 0; i < ext_count && error == OK; i++) {
        ExtResource er;
        er.type = get_unicode_string();
        er.path = get_unicode_string();
        external_resources.push_back(er);
    }

    const uint32_t int_count = error == OK ? f->get_32() : 0;
    if (uint64_t(int_count) * 12 > _remaining()) error = ERR_FILE_CORRUPT;
    for (uint32_t i = 0; i < int_count && error == OK; i++) {
        IntResource ir;
        ir.path = get_unicode_string();
        ir.offset = f->get_64();
        internal_resources.push_back(ir);
    }

    if (error != OK || f->eof_reached()) {
        error = ERR_FILE_CORRUPT;
        _close_file();
        ERR_FAIL_MSG("Premature end of file (EOF): " + local_path + ".");
    }
}

String ResourceInteractiveLoaderBinary::recognize(FileAccess* p_f) {
    error = OK;
    f = p_f;
    uint8_t header[4];
    f->get_buffer(header, 4);
    if (memcmp(header, "RSCC", 4) == 0) {
        FileAccessCompressed* fac = memnew(FileAccessCompressed);
        error = fac->open_after_magic(f);
        if (error != OK) {
            memdelete(fac);
            _close_file();
            return String();
        }
        f = fac;
    } else if (memcmp(header, "RSRC", 4) != 0) {
        error = ERR_FILE_UNRECOGNIZED;
        _close_file();
        return String();
    }
    const bool big_endian = f->get_32();
    f->get_32();
    f->set_endian_swap(big_endian);
    const uint32_t ver_major = f->get_32();
    f->get_32();
    const uint32_t ver_fmt = f->get_32();
    if (ver_fmt > BINARY_FORMAT_VERSION || ver_major > BINARY_ENGINE_MAJOR) {
        _close_file();
        return String();
    }
    return get_unicode_string();
}

void ResourceInteractiveLoaderBinary::get_dependencies(FileAccess* p_f, List<String>* p_dependencies,
                                                       bool p_add_types) {
    open(p_f);
    if (error != OK) return;
    for (int i = 0; i < external_resources.size(); i++) {
        String dep = external_resources[i].path;
        if (p_add_types && !external_resources[i].type.empty()) dep += "::" + external_resources[i].type;
        p_dependencies->push_back(dep);
    }
}

ResourceInteractiveLoaderBinary::~ResourceInteractiveLoaderBinary() {
    _close_file();
}

// --- Stages ------------------------------------------------------------------------------

Error ResourceInteractiveLoaderBinary::poll() {
    if (error != OK) return error;

    const int ext_count = external_resources.size();
    if (stage < ext_count) {
        String path = _resolve(external_resources[stage].path);
        if (remaps.has(path)) path = remaps[path];
        RES res = ResourceLoader::load(path, external_resources[stage].type);
        if (res.is_null()) {
            if (ResourceLoader::get_abort_on_missing_resources()) {
                error = ERR_FILE_MISSING_DEPENDENCIES;
                ERR_FAIL_V_MSG(error, "Can't load dependency: " + path + ".");
            }
            ResourceLoader::notify_dependency_error(local_path, path, external_resources[stage].type);
        } else {
            resource_cache.push_back(res);
        }
        stage++;
        return error;
    }

    const int s = stage - ext_count;
    if (s >= internal_resources.size()) {
        error = ERR_BUG;
        ERR_FAIL_COND_V(s >= internal_resources.size(), error);
    }

    const bool main = s == internal_resources.size() - 1;
    String path;
    int subindex = 0;
    if (!main) {
        path = internal_resources[s].path;
        if (path.begins_with("local://")) {
            path = path.replace_first("local://", "");
            subindex = path.to_int();
            path = res_path + "::" + path;
        }
        if (ResourceCache::has(path)) {
            stage++;
            return error;
        }
    } else {
        path = ResourceCache::has(res_path) ? String() : res_path;
    }

    const uint64_t offset = internal_resources[s].offset;
    if (offset >= f->get_len()) return _fail(ERR_FILE_CORRUPT);
    f->seek(offset);
    const String t = get_unicode_string();
    if (error != OK) return error;

    Object* obj = ClassDB::instance(t);
    if (!obj) {
        error = ERR_FILE_CORRUPT;
        ERR_FAIL_V_MSG(error, local_path + ":Resource of unrecognized type in file: " + t + ".");
    }
    Resource* r = Object::cast_to<Resource>(obj);
    if (!r) {
        const String obj_class = obj->get_class();
        error = ERR_FILE_CORRUPT;
        memdelete(obj);
        ERR_FAIL_V_MSG(error, local_path + ":Resource type in resource field not a resource, type is: " +
                                  obj_class + ".");
    }

    RES res(r);
    r->set_path(path);
    r->set_subindex(subindex);

    const int property_count = int32_t(f->get_32());
    for (int i = 0; i < property_count; i++) {
        String name;
        if (!_get_string_reference(name)) return _fail(ERR_FILE_CORRUPT);
        if (name.empty()) {
            error = ERR_FILE_CORRUPT;
            ERR_FAIL_V(error);
        }
        Variant value;
        const Error err = parse_variant(value);
        if (err != OK) return _fail(err);
        res->set(name, value);
    }
    stage++;
    resource_cache.push_back(res);

    if (main) {
        _close_file();
        resource = res;
        resource->set_as_translation_remapped(translation_remapped);
        error = ERR_FILE_EOF;
        return OK;
    }
    return OK;
}

// --- Format loader -----------------------------------------------------------------------

Ref<ResourceInteractiveLoader> ResourceFormatLoaderBinary::load_interactive(const String& p_path,
                                                                            const String& p_original_path,
                                                                            Error* r_error) {
    if (r_error) *r_error = ERR_FILE_CANT_OPEN;
    Error err;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ, &err);
    ERR_FAIL_COND_V_MSG(!f, Ref<ResourceInteractiveLoader>(), "Cannot open file '" + p_path + "'.");

    Ref<ResourceInteractiveLoaderBinary> ria;
    ria.instance();
    ria->local_path = binary_localize(p_original_path.empty() ? p_path : p_original_path);
    ria->res_path = ria->local_path;
    ria->open(f);
    return ria;
}

void ResourceFormatLoaderBinary::get_recognized_extensions_for_type(const String& p_type,
                                                                    List<String>* p_extensions) const {
    if (p_type.empty()) {
        get_recognized_extensions(p_extensions);
        return;
    }
    List<String> extensions;
    ClassDB::get_extensions_for_type(p_type, &extensions);
    extensions.sort();
    for (List<String>::Element* E = extensions.front(); E; E = E->next()) p_extensions->push_back(E->get().to_lower());
}

void ResourceFormatLoaderBinary::get_recognized_extensions(List<String>* p_extensions) const {
    List<String> extensions;
    ClassDB::get_resource_base_extensions(&extensions);
    extensions.sort();
    for (List<String>::Element* E = extensions.front(); E; E = E->next()) p_extensions->push_back(E->get().to_lower());
}

void ResourceFormatLoaderBinary::get_dependencies(const String& p_path, List<String>* p_dependencies,
                                                  bool p_add_types) {
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
    ERR_FAIL_COND_MSG(!f, "Cannot open file '" + p_path + "'.");
    Ref<ResourceInteractiveLoaderBinary> ria;
    ria.instance();
    ria->local_path = binary_localize(p_path);
    ria->res_path = ria->local_path;
    ria->get_dependencies(f, p_dependencies, p_add_types);
}

String ResourceFormatLoaderBinary::get_resource_type(const String& p_path) const {
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
    if (!f) return String();
    Ref<ResourceInteractiveLoaderBinary> ria;
    ria.instance();
    ria->local_path = binary_localize(p_path);
    ria->res_path = ria->local_path;
    return ria->recognize(f);
}
