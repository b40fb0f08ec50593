#include "core/io/translation_loader_po.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/os/file_access.h"
#include "core/translation.h"
#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::run_command;
using orvik::test::s8;
using orvik::test::u8;

// A catalogue with a header, contexts, continued strings, escapes, a
// fuzzy entry and comments: what msgfmt compiles must read the same.
const char* const SAMPLE_PO = R"PO(# Translator comment
msgid ""
msgstr ""
"Project-Id-Version: sample\n"
"Language: de\n"
"Content-Type: text/plain; charset=UTF-8\n"

#: src/main.c:10
msgid "Open"
msgstr "Öffnen"

msgctxt "menu"
msgid "File"
msgstr "Datei"

msgctxt "verb"
msgid "File"
msgstr "Ablegen"

msgid ""
"Two "
"lines"
msgstr "Zwei\t\"Zeilen\""

#, fuzzy
msgid "Unsure"
msgstr "Unsicher"

#, c-format
msgid "%d files"
msgstr "%d Dateien"
)PO";

class TranslationLoaderPOTest : public orvik::test::ResourceFilesTestBase {
protected:
    Ref<TranslationLoaderPO> loader;
    void SetUp() override {
        ResourceFilesTestBase::SetUp();
        loader.instance();
    }
    Ref<Translation> load_text(const std::string& p_name, const std::string& p_bytes, Error* r_error = nullptr) {
        return loader->load(put(p_name, p_bytes), "", r_error);
    }
    Ref<Translation> load_context(const String& p_path) {
        FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
        EXPECT_NE(f, nullptr);
        return TranslationLoaderPO::load_translation(f, true);
    }
    std::string msg(const Ref<Translation>& p_t, const char* p_id, const char* p_ctx = "") {
        return u8(String(p_t->get_context_message(s8(p_id), s8(p_ctx))));
    }
};

TEST_F(TranslationLoaderPOTest, ReadsTextAndItsCompiledFormAlike) {
    const String po = put("sample.po", SAMPLE_PO);
    const std::string mo = (project / "sample.mo").string();
    ASSERT_EQ(run_command("msgfmt -o '" + mo + "' '" + (project / "sample.po").string() + "'"), 0);

    for (const String& path : {po, String("res://sample.mo")}) {
        SCOPED_TRACE(u8(path));
        Ref<Translation> t = load_context(path);
        ASSERT_TRUE(t.is_valid());
        EXPECT_EQ(u8(t->get_locale()), "de");
        EXPECT_EQ(msg(t, "Open"), "Öffnen");
        EXPECT_EQ(msg(t, "File", "menu"), "Datei");
        EXPECT_EQ(msg(t, "File", "verb"), "Ablegen");
        EXPECT_EQ(msg(t, "Two lines"), "Zwei\t\"Zeilen\"");
        EXPECT_EQ(msg(t, "%d files"), "%d Dateien");
        EXPECT_EQ(msg(t, "Unsure"), ""); // fuzzy: left out
    }

    // Through the resource loader, into a plain translation, which warns of contexts.
    Error err = FAILED;
    ReportCatcher catcher;
    Ref<Translation> plain = loader->load(po, "", &err);
    ASSERT_TRUE(plain.is_valid());
    EXPECT_EQ(err, OK);
    EXPECT_TRUE(catcher.mentions("Translation class doesn't handle context."));
    EXPECT_EQ(u8(String(plain->get_message("File"))), "Ablegen"); // the later context replaced the earlier
}

TEST_F(TranslationLoaderPOTest, SystemCataloguesMatchPythonsReader) {
    // Every message of a real catalogue, as Python's gettext reads it:
    // context, msgid and first translation, each ended by a zero byte.
    const char* candidates[] = {"/usr/share/locale/de/LC_MESSAGES/coreutils.mo",
                                "/usr/share/locale/de/LC_MESSAGES/apt.mo",
                                "/usr/share/locale/de/LC_MESSAGES/bash.mo"};
    std::string source;
    for (const char* c : candidates) {
        if (std::filesystem::exists(c)) {
            source = c;
            break;
        }
    }
    if (source.empty()) GTEST_SKIP() << "no German catalogue installed";
    const std::string dump = (project / "dump.bin").string();
    const std::string script =
        "import gettext,sys\n"
        "t=gettext.GNUTranslations(open(sys.argv[1],'rb'))\n"
        "out=open(sys.argv[2],'wb')\n"
        "for k,v in t._catalog.items():\n"
        "  if isinstance(k,tuple):\n"
        "    if k[1]!=0: continue\n"
        "    k=k[0]\n"
        "  if k=='': continue\n"
        "  c,_,i=k.rpartition('\\x04')\n"
        "  out.write((c+'\\0'+i+'\\0'+v+'\\0').encode())\n";
    project.write("dump.py", script);
    ASSERT_EQ(run_command("python3 '" + (project / "dump.py").string() + "' '" + source + "' '" + dump + "'"), 0);

    FileAccess* f = FileAccess::open(s8(source), FileAccess::READ);
    ASSERT_NE(f, nullptr);
    Ref<Translation> t = TranslationLoaderPO::load_translation(f, true);
    ASSERT_TRUE(t.is_valid());

    const std::string bytes = orvik::test::read_file(dump);
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] != 0) continue;
        fields.push_back(bytes.substr(start, i - start));
        start = i + 1;
    }
    ASSERT_GT(fields.size(), 30u);
    int mismatches = 0;
    for (size_t i = 0; i + 2 < fields.size(); i += 3) {
        if (msg(t, fields[i + 1].c_str(), fields[i].c_str()) != fields[i + 2]) mismatches++;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(TranslationLoaderPOTest, SyntaxErrorsNameTheFileAndLine) {
    const std::string header = "msgid \"\"\nmsgstr \"Language: fr\\n\"\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {header + "msgid \"a\"\n", "Unexpected EOF while reading PO file at: res://bad.po:4"},
        {header + "msgid \"a\"\nmsgid_plural \"as\"\n", "Unexpected 'msgid', was expecting 'msgstr' while parsing: res://bad.po:4"},
        {header + "msgid \"a\"\nmsgstr[0] \"x\"\n", "Invalid line '[0] \"x\"' while parsing: res://bad.po:4"},
        {"msgctxt \"c\"\n" + header, "Unexpected 'msgctxt', was expecting 'msgstr' before 'msgctxt' while parsing: res://bad.po:1"},
        {header + "msgidx \"a\"\n", "Invalid line 'x \"a\"' while parsing: res://bad.po:3"},
        {header + "msgid \"a\nmsgstr \"b\"\n", "Expected '\"' at end of message while parsing: res://bad.po:3"},
        {"\"loose\"\n" + header, "Invalid line '\"loose\"' while parsing: res://bad.po:1"},
        {header + "msgstr \"x\"\n", "Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: res://bad.po:3"},
        {"msgid \"a\"\nmsgstr \"b\"\n", "No config found in file: res://bad.po."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ReportCatcher catcher;
        Error err = OK;
        EXPECT_TRUE(load_text("bad.po", c.text, &err).is_null());
        EXPECT_EQ(err, ERR_FILE_CORRUPT);
        EXPECT_TRUE(catcher.mentions(c.message));
    }
}

TEST_F(TranslationLoaderPOTest, ForgivingCornersOfTheTextForm) {
    // No final line break after a msgid: the unfinished entry is dropped quietly.
    ReportCatcher catcher;
    Ref<Translation> t = load_text("a.po", "msgid \"\"\nmsgstr \"Language: fr\\n\"\nmsgid \"a\"");
    ASSERT_TRUE(t.is_valid());
    EXPECT_EQ(t->get_message_count(), 0);

    // A byte-order mark, a keyword glued to its quote, an empty msgstr, text after
    // the closing quote, a fuzzy header and the later language line winning.
    t = load_text("b.po", "\xEF\xBB\xBF#, fuzzy\nmsgid \"\"\nmsgstr \"Language: fr\\nX-Language: de\\n\"\n"
                          "msgid\"k\"\nmsgstr \"v\" trailing\n#  a remark about fuzzy things\n"
                          "msgid \"dropped\"\nmsgstr \"x\"\nmsgid \"empty\"\nmsgstr\n");
    ASSERT_TRUE(t.is_valid());
    EXPECT_EQ(u8(t->get_locale()), "de");
    EXPECT_EQ(u8(String(t->get_message("k"))), "v");
    EXPECT_EQ(t->get_message_count(), 2); // "k" and "empty"; the remark's entry is dropped
    EXPECT_EQ(catcher.count(), 0u);

    EXPECT_EQ(u8(loader->get_resource_type("res://x.PO")), "Translation");
    EXPECT_EQ(u8(loader->get_resource_type("res://x.pot")), "");
}

// An MO file: header, then the source and translated tables, then the strings.
std::string mo_file(const std::vector<std::pair<std::string, std::string>>& p_pairs, uint32_t p_count_override = 0,
                    uint16_t p_major = 0) {
    std::string out;
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; i++) out.push_back(char((v >> (8 * i)) & 0xff));
    };
    const uint32_t n = uint32_t(p_pairs.size());
    const uint32_t tables = 28;
    uint32_t strings = tables + 16 * n;
    put32(0x950412de);
    put32(uint32_t(p_major));
    put32(p_count_override ? p_count_override : n);
    put32(tables);
    put32(tables + 8 * n);
    put32(0);
    put32(0);
    std::string blob;
    for (int side = 0; side < 2; side++) {
        for (const auto& [id, str] : p_pairs) {
            const std::string& s = side ? str : id;
            put32(uint32_t(s.size()));
            put32(strings + uint32_t(blob.size()));
            blob += s;
            blob.push_back('\0');
        }
    }
    return out + blob;
}

TEST_F(TranslationLoaderPOTest, CompiledCataloguesAreCheckedAgainstTheirSize) {
    const std::pair<std::string, std::string> header{"", "Language: it\n"};
    {
        Ref<Translation> t = load_text("ok.mo", mo_file({header, {"ctx\x04id", "uno"}, {"one", std::string("uno\0due", 7)}}));
        ASSERT_TRUE(t.is_valid());
        EXPECT_EQ(u8(t->get_locale()), "it");
        EXPECT_EQ(u8(String(t->get_message("one"))), "uno"); // the first plural form
    }
    std::string beyond = mo_file({header, {"a", "b"}});
    beyond[28 + 8 + 4] = char(0xf0); // the second source string's offset points far past the end
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"cut header", mo_file({header}).substr(0, 12), "the header is cut short"},
        {"huge count", mo_file({header}, 0x20000000), "strings do not fit its tables"},
        {"count past tables", mo_file({header, {"a", "b"}}, 9), "strings do not fit its tables"},
        {"string beyond", beyond, "string 1 lies outside the file"},
        {"newer version", mo_file({header}, 0, 2), "Unsupported MO file res://bad.mo, version 2.0."},
        {"no header entry", mo_file({{"a", "b"}}), "No config found in file: res://bad.mo."},
        {"no strings", mo_file({}), "No config found in file: res://bad.mo."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportCatcher catcher;
        Error err = OK;
        EXPECT_TRUE(load_text("bad.mo", c.bytes, &err).is_null());
        EXPECT_EQ(err, ERR_FILE_CORRUPT);
        EXPECT_TRUE(catcher.mentions(c.message));
    }
    // The magic decides the form, not the extension: an MO named ".po" reads as MO.
    EXPECT_TRUE(load_text("really_mo.po", mo_file({header})).is_valid());
}

} // namespace
