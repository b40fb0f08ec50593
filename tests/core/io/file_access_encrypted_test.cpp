#include <gtest/gtest.h>

#include <string>

#include "core/io/file_access_encrypted.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

const char ENC_KEY_HEX[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";

Vector<uint8_t> enc_test_key(uint8_t p_first = 0) {
    Vector<uint8_t> key;
    for (int i = 0; i < 32; i++) key.push_back(uint8_t(i + p_first));
    return key;
}

struct EncryptedFixture : ::testing::Test {
    TempDir dir;
    void SetUp() override { test_os(); }

    String path(const char* p_name) { return String::utf8((dir / p_name).string().c_str()); }

    void write(const char* p_name, const std::string& p_plain, const Vector<uint8_t>& p_key) {
        FileAccess* base = FileAccess::open(path(p_name), FileAccess::WRITE);
        ASSERT_TRUE(base);
        FileAccessEncrypted fae;
        ASSERT_EQ(fae.open_and_parse(base, p_key, FileAccessEncrypted::MODE_WRITE_AES256), OK);
        fae.store_buffer(reinterpret_cast<const uint8_t*>(p_plain.data()), p_plain.size());
        fae.close();
    }

    // The content, or the error of the open.
    Error read(const char* p_name, const Vector<uint8_t>& p_key, std::string* r_plain) {
        FileAccess* base = FileAccess::open(path(p_name), FileAccess::READ);
        if (!base) return ERR_FILE_CANT_OPEN;
        FileAccessEncrypted fae;
        Error err = fae.open_and_parse(base, p_key, FileAccessEncrypted::MODE_READ);
        if (err != OK) {
            memdelete(base); // a failed open leaves the base file with the caller
            return err;
        }
        r_plain->assign(size_t(fae.get_len()), '\0');
        fae.get_buffer(reinterpret_cast<uint8_t*>(r_plain->data()), r_plain->size());
        return OK;
    }
};

} // namespace

TEST_F(EncryptedFixture, ContentRoundTripsWithoutItsPadding) {
    struct {
        size_t plain;
        size_t file;
    } cases[] = {{0, 32}, {16, 48}, {17, 64}, {1000, 32 + 1008}};
    for (const auto& c : cases) {
        std::string plain(c.plain, '\0');
        for (size_t i = 0; i < c.plain; i++) plain[i] = char('A' + i % 26);
        write("f.bin", plain, enc_test_key());
        EXPECT_EQ(read_file(dir / "f.bin").size(), c.file) << c.plain;
        std::string back;
        ASSERT_EQ(read("f.bin", enc_test_key(), &back), OK) << c.plain;
        EXPECT_EQ(back, plain);
    }
}

TEST_F(EncryptedFixture, AgreesWithOpensslAndPython) {
    std::string plain = "Seventeen bytes!!and then some more text to cross blocks";
    dir.write("plain", plain);
    std::string d = dir.path().string();
    // A file made without the engine: header by Python, ciphertext by openssl.
    std::string make = "cd " + d + " && python3 -c \"import hashlib,struct; p=open('plain','rb').read(); "
                       "open('padded','wb').write(p + bytes(-len(p) % 16)); "
                       "open('theirs','wb').write(b'OVEC' + struct.pack('<I', 1) + hashlib.md5(p).digest() + "
                       "struct.pack('<Q', len(p)))\" && openssl enc -aes-256-ecb -nopad -K " +
                       std::string(ENC_KEY_HEX) + " -in padded >> theirs";
    ASSERT_EQ(run_command(make), 0);
    std::string back;
    ASSERT_EQ(read("theirs", enc_test_key(), &back), OK);
    EXPECT_EQ(back, plain);

    write("ours", plain, enc_test_key());
    EXPECT_EQ(read_file(dir / "ours"), read_file(dir / "theirs"));
}

TEST_F(EncryptedFixture, PasswordIsTheKeyOfItsMD5Text) {
    String password = "s3cret";
    CharString hex = password.md5_text().ascii();
    Vector<uint8_t> key;
    for (int i = 0; i < 32; i++) key.push_back(uint8_t(hex.get_data()[i]));

    FileAccess* base = FileAccess::open(path("p.bin"), FileAccess::WRITE);
    FileAccessEncrypted fae;
    ASSERT_EQ(fae.open_and_parse_password(base, password, FileAccessEncrypted::MODE_WRITE_AES256), OK);
    fae.store_string("by password");
    fae.close();
    std::string back;
    ASSERT_EQ(read("p.bin", key, &back), OK);
    EXPECT_EQ(back, "by password");

    write("k.bin", "by key", key);
    base = FileAccess::open(path("k.bin"), FileAccess::READ);
    ASSERT_EQ(fae.open_and_parse_password(base, password, FileAccessEncrypted::MODE_READ), OK);
    EXPECT_EQ(fae.get_len(), 6u);
}

TEST_F(EncryptedFixture, BadKeysAndHeadersAreRefused) {
    write("good.bin", "some content here", enc_test_key());
    std::string good = read_file(dir / "good.bin");
    auto patched = [&](size_t p_at, const std::string& p_bytes) {
        std::string s = good;
        s.replace(p_at, p_bytes.size(), p_bytes);
        return s;
    };
    const std::string u64max(8, '\xFF');
    struct {
        const char* name;
        std::string bytes;
        Error want;
    } cases[] = {
            {"magic", patched(0, "OVEX"), ERR_FILE_UNRECOGNIZED},
            {"mode 0", patched(4, std::string("\0\0\0\0", 4)), ERR_FILE_CORRUPT},
            {"mode 2", patched(4, std::string("\2\0\0\0", 4)), ERR_FILE_CORRUPT},
            {"huge length", patched(24, u64max), ERR_FILE_CORRUPT},
            {"length past end", patched(24, std::string("\x40\0\0\0\0\0\0\0", 8)), ERR_FILE_CORRUPT},
            {"short ciphertext", good.substr(0, good.size() - 1), ERR_FILE_CORRUPT},
            {"damaged ciphertext", patched(40, "\x01"), ERR_FILE_CORRUPT},
    };
    ReportCatcher catcher;
    for (const auto& c : cases) {
        dir.write("bad.bin", c.bytes);
        std::string back;
        EXPECT_EQ(read("bad.bin", enc_test_key(), &back), c.want) << c.name;
    }

    catcher.clear();
    std::string back;
    EXPECT_EQ(read("good.bin", enc_test_key(1), &back), ERR_FILE_CORRUPT);
    EXPECT_TRUE(catcher.mentions("The MD5 sum of the decrypted file does not match"));

    for (int size : {31, 33}) {
        Vector<uint8_t> key = enc_test_key();
        key.resize(size);
        EXPECT_EQ(read("good.bin", key, &back), ERR_INVALID_PARAMETER) << size;
    }

    FileAccess* base = FileAccess::open(path("good.bin"), FileAccess::READ);
    FileAccessEncrypted fae;
    EXPECT_EQ(fae.open_and_parse(base, enc_test_key(), FileAccessEncrypted::MODE_MAX), ERR_INVALID_PARAMETER);
    EXPECT_FALSE(fae.is_open());
    ASSERT_EQ(fae.open_and_parse(base, enc_test_key(), FileAccessEncrypted::MODE_READ), OK);
    EXPECT_EQ(fae.open_and_parse(base, enc_test_key(), FileAccessEncrypted::MODE_READ), ERR_ALREADY_IN_USE);
    EXPECT_TRUE(catcher.mentions("Can't open file while another file from path '"));
}

TEST_F(EncryptedFixture, PositionsAndOverwritesWorkOnTheContent) {
    FileAccess* base = FileAccess::open(path("w.bin"), FileAccess::WRITE);
    FileAccessEncrypted fae;
    ASSERT_EQ(fae.open_and_parse(base, enc_test_key(), FileAccessEncrypted::MODE_WRITE_AES256), OK);
    fae.store_string("0123456789");
    fae.seek(4);
    fae.store_string("abc");
    EXPECT_EQ(fae.get_len(), 10u);
    ReportCatcher catcher;
    EXPECT_EQ(fae.get_8(), 0);
    EXPECT_TRUE(catcher.mentions("File has not been opened in read mode."));
    fae.close();

    std::string back;
    ASSERT_EQ(read("w.bin", enc_test_key(), &back), OK);
    EXPECT_EQ(back, "0123abc789");

    base = FileAccess::open(path("w.bin"), FileAccess::READ);
    ASSERT_EQ(fae.open_and_parse(base, enc_test_key(), FileAccessEncrypted::MODE_READ), OK);
    fae.seek(50);
    EXPECT_EQ(fae.get_position(), 10u);
    EXPECT_FALSE(fae.eof_reached());
    EXPECT_EQ(fae.get_8(), 0);
    EXPECT_TRUE(fae.eof_reached());
    EXPECT_EQ(fae.get_error(), ERR_FILE_EOF);
    fae.seek_end(-3);
    EXPECT_EQ(fae.get_8(), '7');
    catcher.clear();
    fae.store_8(1);
    EXPECT_TRUE(catcher.mentions("File has not been opened in write mode."));
    EXPECT_EQ(fae._set_unix_permissions("x", 0644), ERR_UNAVAILABLE);
}
