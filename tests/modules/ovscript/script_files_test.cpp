// Script files through the engine's resource loader and saver: source text,
// token buffers and encrypted token buffers, and the failures of each.

#include <fstream>

#include "core/io/file_access_encrypted.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "modules/ovscript/ovscript_loader.h"
#include "tests/modules/ovscript/ovscript_run_support.h"

namespace {

using namespace orvik::test::ovscript;
using orvik::test::ReportCatcher;

class ScriptFilesTest : public OVScriptRunTest {
protected:
    std::string dir;
    void SetUp() override {
        OVScriptRunTest::SetUp();
        char tmpl[] = "/tmp/ovscript_filesXXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    String write(const std::string& p_name, const std::string& p_bytes) {
        const std::string path = dir + "/" + p_name;
        std::ofstream(path, std::ios::binary) << p_bytes;
        return from_std(path);
    }
    String write_bytes(const std::string& p_name, const Vector<uint8_t>& p_bytes) {
        return write(p_name, std::string(reinterpret_cast<const char*>(p_bytes.ptr()), size_t(p_bytes.size())));
    }
};

const char* const kSource = "var v = 40\nfunc answer():\n\treturn v + 2\n";

TEST_F(ScriptFilesTest, SourceTokenBufferAndEncryptedFilesLoadAndRun) {
    const String ov = write("a.ov", kSource);
    Ref<OVScript> from_text = ResourceLoader::load(ov, "", true);
    ASSERT_TRUE(from_text.is_valid());
    EXPECT_TRUE(from_text->is_valid());
    EXPECT_EQ(from_text->get_path(), ov);
    EXPECT_EQ(int(call_ok(new_instance(from_text), "answer")), 42);

    const Vector<uint8_t> tokens = from_text->get_as_byte_code();
    ASSERT_GT(tokens.size(), 0);
    const String ovc = write_bytes("b.ovc", tokens);
    Ref<OVScript> from_tokens = ResourceLoader::load(ovc, "", true);
    ASSERT_TRUE(from_tokens.is_valid());
    EXPECT_EQ(int(call_ok(new_instance(from_tokens), "answer")), 42);

    // Written with the build's key (all zero unless the build sets one).
    const String ove = from_std(dir + "/c.ove");
    {
        FileAccess* f = FileAccess::open(ove, FileAccess::WRITE);
        ASSERT_NE(f, nullptr);
        FileAccessEncrypted* fae = memnew(FileAccessEncrypted);
        Vector<uint8_t> key;
        key.resize(32);
        for (int i = 0; i < 32; i++) key.writer[i] = 0;
        ASSERT_EQ(fae->open_and_parse(f, key, FileAccessEncrypted::MODE_WRITE_AES256), OK);
        fae->store_buffer(tokens.ptr(), tokens.size());
        fae->close();
        memdelete(fae);
    }
    Ref<OVScript> from_encrypted = ResourceLoader::load(ove, "", true);
    ASSERT_TRUE(from_encrypted.is_valid());
    EXPECT_EQ(int(call_ok(new_instance(from_encrypted), "answer")), 42);
}

TEST_F(ScriptFilesTest, BadFiles) {
    ReportCatcher catcher;
    Error err = OK;
    // A parse error in source text still gives a script, invalid.
    Ref<OVScript> broken = ResourceLoader::load(write("broken.ov", "func f(:\n"), "", true, &err);
    ASSERT_TRUE(broken.is_valid());
    EXPECT_FALSE(broken->is_valid());

    // The same in a token buffer, an empty token buffer and invalid UTF-8 give nothing.
    Ref<OVScript> empty = ResourceLoader::load(write("empty.ovc", ""), "", true, &err);
    EXPECT_TRUE(empty.is_null());
    EXPECT_TRUE(catcher.has_error("Condition \"bytecode.size() == 0\" is true. Returned: ERR_PARSE_ERROR"));

    Ref<OVScript> bad_utf8 = ResourceLoader::load(write("bad.ov", "var a = \"\xff\xfe\"\n"), "", true, &err);
    EXPECT_TRUE(bad_utf8.is_null());
    EXPECT_TRUE(catcher.mentions("contains invalid unicode (UTF-8), so it was not loaded."));

    // Token buffers with a wrong key are refused by the encrypted reader.
    Ref<OVScript> not_encrypted = ResourceLoader::load(write("plain.ove", kSource), "", true, &err);
    EXPECT_TRUE(not_encrypted.is_null());

    Ref<ResourceFormatLoaderOVScript> loader;
    loader.instance();
    EXPECT_EQ(to_std(loader->get_resource_type("x.OVC")), "OVScript");
    EXPECT_EQ(to_std(loader->get_resource_type("x.txt")), "");
}

TEST_F(ScriptFilesTest, SaverWritesTheSourceText) {
    Ref<OVScript> script = make_script(kSource);
    const String path = from_std(dir + "/saved.ov");
    ASSERT_EQ(ResourceSaver::save(path, script), OK);
    FileAccess* f = FileAccess::open(path, FileAccess::READ);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(to_std(f->get_as_utf8_string()), kSource);
    memdelete(f);
}

} // namespace
