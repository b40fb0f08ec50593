#include "core/io/file_access_pack.h"

#include "core/crypto/crypto_core.h"
#include "core/error_macros.h"

// --- Keys ---------------------------------------------------------------------------

PackedData::PathMD5::PathMD5(const String& p_path) {
    CharString cs = p_path.utf8();
    uint8_t digest[16] = {};
    CryptoCore::md5(reinterpret_cast<const uint8_t*>(cs.get_data()), cs.length(), digest);
    for (int i = 7; i >= 0; i--) first_half = (first_half << 8) | digest[i];
    for (int i = 15; i >= 8; i--) second_half = (second_half << 8) | digest[i];
}

// --- The table --------------------------------------------------------------------

PackedData::PackedData() {
    singleton = this;
    root_dir = memnew(PackedDir);
    // The own format is always tried first.
    add_pack_source(memnew(PackedSourcePCK));
}

PackedData::~PackedData() {
    for (int i = 0; i < pack_sources.size(); i++) memdelete(pack_sources[i]);
    _free_packed_dirs(root_dir);
    if (singleton == this) singleton = nullptr;
}

// Frees without recursion: a path of many thousand levels builds a tree as
// deep, and each level would otherwise cost a stack frame.
void PackedData::_free_packed_dirs(PackedDir* p_root) {
    Vector<PackedDir*> pending;
    if (p_root) pending.push_back(p_root);
    while (!pending.empty()) {
        PackedDir* d = pending[pending.size() - 1];
        pending.remove(pending.size() - 1);
        for (Map<String, PackedDir*>::Element* E = d->subdirectories.front(); E; E = E->next()) {
            pending.push_back(E->get());
        }
        memdelete(d);
    }
}

void PackedData::add_pack_source(PackSource* p_source) {
    if (p_source) pack_sources.push_back(p_source);
}

Error PackedData::add_pack(const String& p_path, bool p_replace_files, uint64_t p_offset) {
    for (int i = 0; i < pack_sources.size(); i++) {
        if (pack_sources[i]->try_open_pack(p_path, p_replace_files, p_offset)) return OK;
    }
    return ERR_FILE_UNRECOGNIZED;
}

void PackedData::add_path(const String& p_pack_path, const String& p_path, uint64_t p_offset, uint64_t p_size,
                          const uint8_t* p_md5, PackSource* p_source, bool p_replace_files) {
    PathMD5 key(p_path);
    bool exists = file_table.has(key);

    PackedFile pf;
    pf.pack_path = p_pack_path;
    pf.offset = p_offset;
    pf.size = p_size;
    if (p_md5) {
        for (int i = 0; i < 16; i++) pf.md5[i] = p_md5[i];
    }
    pf.source = p_source;
    if (!exists || p_replace_files) file_table[key] = pf;
    if (exists) return;

    // A new path names its directories in the tree.
    PackedDir* cd = root_dir;
    String p = p_path.replace_first("res://", "");
    if (p.find("/") != -1) {
        Vector<String> ds = p.get_base_dir().split("/");
        for (int j = 0; j < ds.size(); j++) {
            Map<String, PackedDir*>::Element* E = cd->subdirectories.find(ds[j]);
            if (E) {
                cd = E->get();
                continue;
            }
            PackedDir* pd = memnew(PackedDir);
            pd->name = ds[j];
            pd->parent = cd;
            cd->subdirectories[pd->name] = pd;
            cd = pd;
        }
    }
    String filename = p_path.get_file();
    if (!filename.empty()) cd->file_names.insert(filename);
}

FileAccess* PackedData::open_packed_file(const String& p_path) {
    Map<PathMD5, PackedFile>::Element* E = file_table.find(PathMD5(p_path));
    if (!E || E->get().offset == 0) return nullptr;
    PackSource* source = E->get().source;
    if (!source) return nullptr;
    return source->get_file(p_path, &E->get());
}

bool PackedData::has_packed_path(const String& p_path) const {
    return file_table.has(PathMD5(p_path));
}

bool PackedData::has_packed_directory(const String& p_path) const {
    DirAccessPack da;
    return da.change_dir(p_path) == OK;
}

// --- One packed file ----------------------------------------------------------------

// How deep packs are being opened through packs on this thread right now.
static thread_local int pack_nesting = 0;

FileAccessPack::FileAccessPack(const String& p_path, const PackedData::PackedFile& p_file) : pf(p_file) {
    (void)p_path;
    ERR_FAIL_COND_MSG(pack_nesting >= MAX_PACK_NESTING,
                      "Packs nest too deeply to open '" + pf.pack_path + "'.");
    pack_nesting++;
    f = FileAccess::open(pf.pack_path, FileAccess::READ);
    pack_nesting--;
    ERR_FAIL_COND_MSG(!f, "Can't open pack-referenced file '" + pf.pack_path + "'.");
    f->seek(pf.offset);
    pos = 0;
    eof = false;
}

FileAccessPack::~FileAccessPack() {
    if (f) memdelete(f);
}

Error FileAccessPack::_open(const String& p_path, int p_mode_flags) {
    (void)p_path, (void)p_mode_flags;
    ERR_FAIL_V(ERR_UNAVAILABLE);
}

void FileAccessPack::close() {
    if (f) f->close();
}

bool FileAccessPack::is_open() const {
    return f && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
    eof = p_position > pf.size;
    if (f) f->seek(pf.offset + p_position);
    pos = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
    seek(pf.size + uint64_t(p_position));
}

uint8_t FileAccessPack::get_8() const {
    if (pos >= pf.size || !f) {
        eof = true;
        return 0;
    }
    pos++;
    return f->get_8();
}

uint64_t FileAccessPack::get_buffer(uint8_t* p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V(!p_dst && p_length > 0, uint64_t(-1));
    if (eof) return 0;

    int64_t to_read = int64_t(p_length);
    if (pos + p_length > pf.size) {
        eof = true;
        to_read = int64_t(pf.size - pos);
    }
    pos += p_length;
    if (to_read <= 0 || !f) return 0;
    // The pack may deliver less than its table promised (a cut pack file):
    // only what arrived counts, and the end is reached.
    uint64_t got = f->get_buffer(p_dst, uint64_t(to_read));
    if (got == uint64_t(-1)) got = 0;
    if (got < uint64_t(to_read)) eof = true;
    return got;
}

void FileAccessPack::set_endian_swap(bool p_swap) {
    FileAccess::set_endian_swap(p_swap);
    if (f) f->set_endian_swap(p_swap);
}

void FileAccessPack::flush() {
    ERR_FAIL();
}

void FileAccessPack::store_8(uint8_t p_dest) {
    (void)p_dest;
    ERR_FAIL();
}

void FileAccessPack::store_buffer(const uint8_t* p_src, uint64_t p_length) {
    (void)p_src, (void)p_length;
    ERR_FAIL();
}

// --- The packed directory tree --------------------------------------------------------

DirAccessPack::DirAccessPack() {
    PackedData* pd = PackedData::get_singleton();
    current = pd ? pd->root_dir : nullptr;
}

Error DirAccessPack::list_dir_begin() {
    list_dirs.clear();
    list_files.clear();
    if (!current) return OK;
    for (Map<String, PackedData::PackedDir*>::Element* E = current->subdirectories.front(); E; E = E->next()) {
        list_dirs.push_back(E->key());
    }
    for (Set<String>::Element* E = current->file_names.front(); E; E = E->next()) list_files.push_back(E->get());
    return OK;
}

String DirAccessPack::get_next() {
    if (list_dirs.size()) {
        cdir = true;
        String d = list_dirs.front()->get();
        list_dirs.pop_front();
        return d;
    }
    if (list_files.size()) {
        cdir = false;
        String f = list_files.front()->get();
        list_files.pop_front();
        return f;
    }
    return String();
}

void DirAccessPack::list_dir_end() {
    list_dirs.clear();
    list_files.clear();
}

PackedData::PackedDir* DirAccessPack::_find_dir(String p_dir) const {
    PackedData* pd = PackedData::get_singleton();
    if (!pd || !current) return nullptr;

    String nd = p_dir.replace("\\", "/");
    if (p_dir == "..") return current->parent;

    bool absolute = false;
    if (nd.begins_with("res://")) {
        nd = nd.replace_first("res://", "");
        absolute = true;
    }
    nd = nd.simplify_path();
    if (nd.empty()) nd = ".";
    if (nd.begins_with("/")) {
        nd = nd.replace_first("/", "");
        absolute = true;
    }

    Vector<String> paths = nd.split("/");
    PackedData::PackedDir* pd_dir = absolute ? pd->root_dir : current;
    for (int i = 0; i < paths.size(); i++) {
        const String& p = paths[i];
        if (p == ".") continue;
        if (p == "..") {
            if (pd_dir->parent) pd_dir = pd_dir->parent;
            continue;
        }
        Map<String, PackedData::PackedDir*>::Element* E = pd_dir->subdirectories.find(p);
        if (!E) return nullptr;
        pd_dir = E->get();
    }
    return pd_dir;
}

Error DirAccessPack::change_dir(String p_dir) {
    PackedData::PackedDir* d = _find_dir(p_dir);
    if (!d) return ERR_INVALID_PARAMETER;
    current = d;
    return OK;
}

String DirAccessPack::get_current_dir() {
    Vector<String> names;
    for (PackedData::PackedDir* d = current; d && d->parent; d = d->parent) names.push_back(d->name);
    String p = "res://";
    for (int i = names.size() - 1; i >= 0; i--) {
        p += names[i];
        if (i > 0) p += "/";
    }
    return p;
}

bool DirAccessPack::file_exists(String p_file) {
    p_file = fix_path(p_file);
    PackedData::PackedDir* d = _find_dir(p_file.get_base_dir());
    if (!d) return false;
    return d->file_names.has(p_file.get_file());
}

bool DirAccessPack::dir_exists(String p_dir) {
    p_dir = fix_path(p_dir);
    return _find_dir(p_dir) != nullptr;
}
