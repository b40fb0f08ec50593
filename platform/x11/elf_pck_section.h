#pragma once

// Finds the resource pack an executable carries in its ELF section named
// "pck", for the X11 OS's get_embedded_pck_offset.

#include <cstdint>

class String;

// The file offset of the section "pck" of the ELF file at p_path, read
// through the file layer; 0 when the file cannot be opened, is not ELF or
// has no such section. Every table offset and count is checked against the
// file's length, so a damaged file answers 0.
uint64_t elf_pck_section_offset(const String& p_path);
