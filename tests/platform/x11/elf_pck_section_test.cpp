#include <gtest/gtest.h>

#include <string>

#include "core/io/file_access_memory.h"
#include "platform/x11/elf_pck_section.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

// The probe reads through the file layer; here plain paths are served from
// memory, filled with real ELF files made by the toolchain.
struct ElfProbe : ::testing::Test {
    TempDir dir;
    void SetUp() override { FileAccess::make_default<FileAccessMemory>(FileAccess::ACCESS_FILESYSTEM); }
    void TearDown() override { FileAccessMemory::cleanup(); }

    void sh(const std::string& p_cmd) { ASSERT_EQ(run_command("cd " + dir.path().string() + " && " + p_cmd), 0) << p_cmd; }

    uint64_t objdump_offset(const char* p_file) {
        sh(std::string("objdump -h ") + p_file + " | awk '$2==\"pck\" {print $6}' > off");
        std::string text = read_file(dir / "off");
        return text.empty() ? 0 : std::stoull(text, nullptr, 16);
    }

    uint64_t probe(const std::string& p_bytes) {
        Vector<uint8_t> bytes;
        for (char c : p_bytes) bytes.push_back(uint8_t(c));
        FileAccessMemory::register_file("/elf/probe", bytes);
        return elf_pck_section_offset("/elf/probe");
    }
    uint64_t probe_file(const char* p_file) { return probe(read_file(dir / p_file)); }
};

} // namespace

TEST_F(ElfProbe, FindsTheSectionOfALinkedProgram) {
    dir.write("main.cpp", "int main() { return 0; }\n");
    dir.write("pack", "OVPC and the rest of a pack");
    sh("g++ -o prog main.cpp && objcopy --add-section pck=pack prog prog_pck");
    uint64_t expected = objdump_offset("prog_pck");
    ASSERT_GT(expected, 0u);
    EXPECT_EQ(probe_file("prog_pck"), expected);
    std::string bytes = read_file(dir / "prog_pck");
    EXPECT_EQ(bytes.substr(size_t(expected), 4), "OVPC");
    EXPECT_EQ(probe_file("prog"), 0u);
}

TEST_F(ElfProbe, ReadsBothClasses) {
    dir.write("data", "OVPC");
    sh("objcopy -I binary -O elf32-i386 -B i386 --rename-section .data=pck data d32.o");
    sh("objcopy -I binary -O elf64-x86-64 -B i386:x86-64 --rename-section .data=pck data d64.o");
    for (const char* f : {"d32.o", "d64.o"}) {
        uint64_t expected = objdump_offset(f);
        ASSERT_GT(expected, 0u) << f;
        EXPECT_EQ(probe_file(f), expected) << f;
    }
}

TEST_F(ElfProbe, AnythingElseAnswersZero) {
    dir.write("data", "OVPC");
    sh("objcopy -I binary -O elf64-x86-64 -B i386:x86-64 --rename-section .data=pck data d64.o");
    std::string good = read_file(dir / "d64.o");
    std::string far = good;
    far.replace(0x28, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8)); // section table past the end
    std::string many = good;
    many.replace(0x3c, 2, std::string("\xff\xff", 2)); // more sections than the file holds
    std::string names = good;
    names.replace(0x3e, 2, std::string("\xfe\xff", 2)); // name table index out of range
    EXPECT_EQ(probe("not an elf file at all"), 0u);
    EXPECT_EQ(probe(""), 0u);
    EXPECT_EQ(probe(good.substr(0, 70)), 0u);
    EXPECT_EQ(probe(far), 0u);
    EXPECT_EQ(probe(many), 0u);
    EXPECT_EQ(probe(names), 0u);
    EXPECT_EQ(elf_pck_section_offset("/no/such/file"), 0u);
}
