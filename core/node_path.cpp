#include "core/node_path.h"

#include "core/error_macros.h"
#include "core/os/memory.h"

bool NodePath::try_ref(Data* p_data) {
    uint32_t count = p_data->refcount.load();
    while (count != 0) {
        if (count + 1 == 0) return false;
        if (p_data->refcount.compare_exchange_weak(count, count + 1)) return true;
    }
    return false;
}

void NodePath::_update_hash_cache() const {
    // Exclusive or ignores order: paths with the same names in another order
    // hash alike.
    uint32_t h = data->absolute ? 1 : 0;
    for (int i = 0; i < data->path.size(); i++) h = h ^ data->path[i].hash();
    for (int i = 0; i < data->subpath.size(); i++) h = h ^ data->subpath[i].hash();
    data->hash_cache.store(h, std::memory_order_relaxed);
    data->hash_cache_valid.store(true, std::memory_order_release);
}

NodePath::Data::~Data() {
    if (StringName* joined = concatenated_subpath.load()) memdelete(joined);
}

void NodePath::unref() {
    if (data && data->refcount.fetch_sub(1) == 1) memdelete(data);
    data = nullptr;
}

void NodePath::_make_unique() {
    if (data->refcount.load() == 1) return;
    Data* copy = memnew(Data);
    copy->path = data->path;
    copy->subpath = data->subpath;
    if (const StringName* joined = data->concatenated_subpath.load(std::memory_order_acquire)) {
        copy->concatenated_subpath.store(memnew(StringName(*joined)));
    }
    copy->absolute = data->absolute;
    unref();
    data = copy;
}

void NodePath::prepend_period() {
    if (data && data->path.size() && data->path[0].operator String() != ".") {
        _make_unique();
        data->path.insert(0, StringName("."));
        data->hash_cache_valid = false;
    }
}

bool NodePath::is_absolute() const {
    return data && data->absolute;
}

int NodePath::get_name_count() const {
    return data ? data->path.size() : 0;
}

StringName NodePath::get_name(int p_idx) const {
    ERR_FAIL_COND_V(!data, StringName());
    ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
    return data->path[p_idx];
}

int NodePath::get_subname_count() const {
    return data ? data->subpath.size() : 0;
}

StringName NodePath::get_subname(int p_idx) const {
    ERR_FAIL_COND_V(!data, StringName());
    ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
    return data->subpath[p_idx];
}

Vector<StringName> NodePath::get_names() const {
    return data ? data->path : Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
    return data ? data->subpath : Vector<StringName>();
}

StringName NodePath::get_concatenated_subnames() const {
    ERR_FAIL_COND_V(!data, StringName());
    if (const StringName* joined = data->concatenated_subpath.load(std::memory_order_acquire)) return *joined;
    if (data->subpath.size() == 0) return StringName();
    String concatenated;
    for (int i = 0; i < data->subpath.size(); i++) {
        if (i > 0) concatenated += ":";
        concatenated += data->subpath[i].operator String();
    }
    StringName* made = memnew(StringName(concatenated));
    StringName* expected = nullptr;
    // Of two threads that joined at once, the first to publish wins; the
    // other drops its own copy and answers with the published one.
    if (!data->concatenated_subpath.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        memdelete(made);
        return *expected;
    }
    return *made;
}

NodePath::operator String() const {
    if (!data) return String();
    String ret;
    if (data->absolute) ret = "/";
    for (int i = 0; i < data->path.size(); i++) {
        if (i > 0) ret += "/";
        ret += data->path[i].operator String();
    }
    for (int i = 0; i < data->subpath.size(); i++) ret += ":" + data->subpath[i].operator String();
    return ret;
}

bool NodePath::operator==(const NodePath& p_path) const {
    if (data == p_path.data) return true;
    if (!data || !p_path.data) return false;
    if (data->absolute != p_path.data->absolute) return false;
    if (data->path.size() != p_path.data->path.size()) return false;
    if (data->subpath.size() != p_path.data->subpath.size()) return false;
    for (int i = 0; i < data->path.size(); i++) {
        if (data->path[i] != p_path.data->path[i]) return false;
    }
    for (int i = 0; i < data->subpath.size(); i++) {
        if (data->subpath[i] != p_path.data->subpath[i]) return false;
    }
    return true;
}

bool NodePath::operator!=(const NodePath& p_path) const {
    return !(*this == p_path);
}

void NodePath::operator=(const NodePath& p_path) {
    if (this == &p_path) return;
    unref();
    if (p_path.data && try_ref(p_path.data)) data = p_path.data;
}

NodePath::NodePath(const NodePath& p_path) {
    if (p_path.data && try_ref(p_path.data)) data = p_path.data;
}

NodePath::NodePath(const Vector<StringName>& p_path, bool p_absolute) {
    if (p_path.size() == 0) return;
    data = memnew(Data);
    data->path = p_path;
    data->absolute = p_absolute;
}

NodePath::NodePath(const Vector<StringName>& p_path, const Vector<StringName>& p_subpath, bool p_absolute) {
    if (p_path.size() == 0 && p_subpath.size() == 0) return;
    data = memnew(Data);
    data->path = p_path;
    data->subpath = p_subpath;
    data->absolute = p_absolute;
}

NodePath NodePath::rel_path_to(const NodePath& p_np) const {
    ERR_FAIL_COND_V(!is_absolute(), NodePath());
    ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

    Vector<StringName> src_dirs = get_names();
    Vector<StringName> dst_dirs = p_np.get_names();

    int common_parent = 0;
    while (common_parent < src_dirs.size() && common_parent < dst_dirs.size() &&
           src_dirs[common_parent] == dst_dirs[common_parent]) {
        common_parent++;
    }

    Vector<StringName> relpath;
    StringName up("..");
    for (int i = src_dirs.size() - 1; i >= common_parent; i--) relpath.push_back(up);
    for (int i = common_parent; i < dst_dirs.size(); i++) relpath.push_back(dst_dirs[i]);
    if (relpath.size() == 0) relpath.push_back(StringName("."));

    return NodePath(relpath, p_np.get_subnames(), false);
}

NodePath NodePath::get_as_property_path() const {
    if (!data || !data->path.size()) return *this;

    String initial_subname = data->path[0];
    for (int i = 1; i < data->path.size(); i++) initial_subname += "/" + data->path[i].operator String();
    Vector<StringName> new_path = data->subpath;
    new_path.insert(0, StringName(initial_subname));
    return NodePath(Vector<StringName>(), new_path, false);
}

NodePath::~NodePath() {
    unref();
}

void NodePath::simplify() {
    if (!data) return;
    _make_unique();
    for (int i = 0; i < data->path.size(); i++) {
        if (data->path.size() == 1) break; // a lone "." or ".." stays
        String name = data->path[i];
        if (name == ".") {
            data->path.remove(i);
            i--;
        } else if (name == ".." && i > 0) {
            String before = data->path[i - 1];
            if (before == "." || before == "..") continue;
            data->path.remove(i - 1);
            data->path.remove(i - 1);
            i -= 2;
            if (data->path.size() == 0) {
                data->path.push_back(StringName("."));
                break;
            }
        }
    }
    data->hash_cache_valid = false;
}

NodePath NodePath::simplified() const {
    NodePath np = *this;
    np.simplify();
    return np;
}

NodePath::NodePath(const String& p_path) {
    if (p_path.length() == 0) return;

    String path = p_path;
    Vector<StringName> subpath;
    const bool absolute = path[0] == '/';

    int subpath_pos = path.find(":");
    if (subpath_pos != -1) {
        int from = subpath_pos + 1;
        // The end of the text separates like a ":".
        for (int i = from; i <= path.length(); i++) {
            if (i < path.length() && path[i] != ':') continue;
            String str = path.substr(from, i - from);
            if (str.empty()) {
                if (i == path.length()) continue; // a trailing ":" is allowed
                ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
            }
            subpath.push_back(StringName(str));
            from = i + 1;
        }
        path = path.substr(0, subpath_pos);
    }

    // Runs of "/" only separate, so doubled and trailing slashes add nothing.
    int slices = 0;
    bool last_is_slash = true;
    for (int i = absolute ? 1 : 0; i < path.length(); i++) {
        if (path[i] == '/') {
            last_is_slash = true;
        } else {
            if (last_is_slash) slices++;
            last_is_slash = false;
        }
    }

    if (slices == 0 && !absolute && !subpath.size()) return;

    data = memnew(Data);
    data->absolute = absolute;
    data->subpath = subpath;
    if (slices == 0) return;

    if (data->path.resize(slices) != OK) return;
    StringName* names = data->path.writable_ptr();
    last_is_slash = true;
    int from = absolute ? 1 : 0;
    int slice = 0;
    for (int i = from; i <= path.length(); i++) {
        if (i == path.length() || path[i] == '/') {
            if (!last_is_slash && slice < slices) names[slice++] = StringName(path.substr(from, i - from));
            from = i + 1;
            last_is_slash = true;
        } else {
            last_is_slash = false;
        }
    }
}
