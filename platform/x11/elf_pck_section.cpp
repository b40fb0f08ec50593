#include "platform/x11/elf_pck_section.h"

#include "core/os/file_access.h"

namespace {

constexpr uint32_t ELF_MAGIC = 0x464c457f; // "\x7fELF"
constexpr uint8_t ELF_CLASS_32 = 1;
// Section names are short; a longer string table is not a real one.
constexpr uint64_t ELF_MAX_STRING_TABLE = 1 << 20;

struct ElfLayout {
    bool is_32 = false;
    uint64_t sh_offset = 0;
    uint64_t sh_entry = 0; // 40 or 64 bytes
    uint32_t sh_count = 0;
    uint32_t sh_names = 0;
};

struct ElfSection {
    uint32_t name = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

ElfLayout elf_read_layout(FileAccess* f) {
    ElfLayout l;
    f->seek(4);
    l.is_32 = f->get_8() == ELF_CLASS_32;
    if (l.is_32) {
        f->seek(0x20);
        l.sh_offset = f->get_32();
        f->seek(0x30);
    } else {
        f->seek(0x28);
        l.sh_offset = f->get_64();
        f->seek(0x3c);
    }
    l.sh_count = f->get_16();
    l.sh_names = f->get_16();
    l.sh_entry = l.is_32 ? 40 : 64;
    return l;
}

ElfSection elf_read_section(FileAccess* f, const ElfLayout& p_layout, uint32_t p_index) {
    ElfSection s;
    uint64_t at = p_layout.sh_offset + uint64_t(p_index) * p_layout.sh_entry;
    f->seek(at);
    s.name = f->get_32();
    if (p_layout.is_32) {
        f->seek(at + 0x10);
        s.offset = f->get_32();
        s.size = f->get_32();
    } else {
        f->seek(at + 0x18);
        s.offset = f->get_64();
        s.size = f->get_64();
    }
    return s;
}

bool elf_name_is_pck(const Vector<uint8_t>& p_names, uint32_t p_at) {
    static const char wanted[] = "pck";
    for (uint32_t i = 0; i < sizeof(wanted); i++) {
        if (uint64_t(p_at) + i >= uint64_t(p_names.size())) return false;
        if (p_names[int(p_at + i)] != uint8_t(wanted[i])) return false;
    }
    return true;
}

uint64_t elf_find_pck(FileAccess* f) {
    if (f->get_32() != ELF_MAGIC) return 0;
    uint64_t len = f->get_len();
    ElfLayout l = elf_read_layout(f);
    if (l.sh_offset > len || uint64_t(l.sh_count) > (len - l.sh_offset) / l.sh_entry) return 0;
    if (l.sh_names >= l.sh_count) return 0;

    ElfSection names = elf_read_section(f, l, l.sh_names);
    if (names.offset > len || names.size > len - names.offset || names.size > ELF_MAX_STRING_TABLE) return 0;
    Vector<uint8_t> table;
    table.resize(int(names.size));
    f->seek(names.offset);
    if (f->get_buffer(table.ptrw(), names.size) != names.size) return 0;

    for (uint32_t i = 0; i < l.sh_count; i++) {
        ElfSection s = elf_read_section(f, l, i);
        if (elf_name_is_pck(table, s.name)) return s.offset;
    }
    return 0;
}

} // namespace

uint64_t elf_pck_section_offset(const String& p_path) {
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
    if (!f) return 0;
    uint64_t offset = elf_find_pck(f);
    memdelete(f);
    return offset;
}
