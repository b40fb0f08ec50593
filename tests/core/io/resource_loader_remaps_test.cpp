#include <gtest/gtest.h>

#include <string>

#include "core/array.h"
#include "core/dictionary.h"
#include "core/io/resource_loader.h"
#include "core/translation.h"
#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::s8;
using orvik::test::u8;

// Loads any ".txt" path into a resource named after the file it really read.
class FileNamingLoader : public ResourceFormatLoader {
    ORVCLASS(FileNamingLoader, ResourceFormatLoader)

public:
    RES load(const String& p_path, const String&, Error* r_error) override {
        Ref<Resource> res;
        res.instance();
        res->set_name(p_path);
        if (r_error) *r_error = OK;
        return res;
    }
    void get_recognized_extensions(List<String>* p_extensions) const override { p_extensions->push_back("txt"); }
    bool handles_type(const String& p_type) const override { return p_type == "Resource"; }
};

PoolStringArray pool(std::initializer_list<const char*> p_items) {
    PoolStringArray out;
    for (const char* item : p_items) out.push_back(String(item));
    return out;
}

class ResourceRemapTest : public orvik::test::ResourceFilesTestBase {
protected:
    Ref<FileNamingLoader> naming;
    TranslationServer* server = nullptr;

    void SetUp() override {
        ResourceFilesTestBase::SetUp();
        server = memnew(TranslationServer);
        naming.instance();
        ResourceLoader::add_resource_format_loader(naming);
    }
    void TearDown() override {
        ResourceLoader::clear_translation_remaps();
        ResourceLoader::clear_path_remaps();
        ResourceLoader::remove_resource_format_loader(naming);
        if (server) memdelete(server);
        ResourceFilesTestBase::TearDown();
    }

    void set_translation_remaps(const char* p_path, std::initializer_list<const char*> p_entries) {
        Array entries;
        for (const char* e : p_entries) entries.push_back(String(e));
        Dictionary remaps;
        remaps[String(p_path)] = entries;
        settings->set_setting("locale/translation_remaps", remaps);
        ResourceLoader::load_translation_remaps();
    }
    std::string remap(const char* p_path, bool* r_flag = nullptr) {
        return u8(ResourceLoader::_path_remap(String(p_path), r_flag));
    }
};

TEST_F(ResourceRemapTest, TranslationRemapsPickTheExactLocaleThenTheFirstOfTheLanguage) {
    struct Case {
        const char* locale;
        std::initializer_list<const char*> entries;
        const char* expected;
    };
    const Case cases[] = {
        {"en_GB", {"res://en.txt:en", "res://gb.txt:en_GB"}, "res://gb.txt"},
        {"en_US", {"res://en.txt:en", "res://gb.txt:en_GB"}, "res://en.txt"},
        {"en_GB", {"res://us.txt:en_US", "res://ca.txt:en_CA"}, "res://us.txt"},
        {"en_GB", {"res://nocolon.txt", "res://spaced.txt:  en_GB "}, "res://spaced.txt"},
        {"de", {"res://fr.txt:fr"}, "res://a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        server->set_locale(c.locale);
        set_translation_remaps("res://a.txt", c.entries);
        bool flag = false;
        EXPECT_EQ(remap("res://a.txt", &flag), c.expected);
        EXPECT_TRUE(flag); // set whenever the path has remaps, matched or not
    }
    bool flag = false;
    EXPECT_EQ(remap("res://other.txt", &flag), "res://other.txt");
    EXPECT_FALSE(flag);
}

TEST_F(ResourceRemapTest, WithoutAValidLocaleThePathStaysAsItIs) {
    memdelete(server);
    server = nullptr;
    set_translation_remaps("res://a.txt", {"res://b.txt:en"});
    settings->set_setting("path_remap/remapped_paths", pool({"res://a.txt", "res://c.txt"}));
    ResourceLoader::load_path_remaps();
    ReportCatcher catcher;
    bool flag = false;
    EXPECT_EQ(remap("res://a.txt", &flag), "res://a.txt"); // not even the path remap applies
    EXPECT_FALSE(flag);
    EXPECT_TRUE(catcher.mentions("Could not remap path 'res://a.txt' for translation as configured locale ''"));
}

TEST_F(ResourceRemapTest, PathRemapsAndRemapFiles) {
    put("b.txt.remap", "[remap]\npath=\"res://from_file.txt\"\n");
    settings->set_setting("path_remap/remapped_paths",
                          pool({"res://a.txt", "res://b.txt", "res://x", "res://y"}));
    ResourceLoader::load_path_remaps();
    // A path remap wins; the target's own ".remap" file is not read.
    EXPECT_EQ(remap("res://a.txt"), "res://b.txt");
    EXPECT_EQ(remap("res://b.txt"), "res://from_file.txt");

    put("c.txt.remap", "[remap]\nother=\"res://no.txt\"\npath=\"res://no.txt\"\n");
    EXPECT_EQ(remap("res://c.txt"), "res://c.txt"); // the first item decides
    put("d.txt.remap", "[other]\npath=\"res://no.txt\"\n");
    EXPECT_EQ(remap("res://d.txt"), "res://d.txt");

    put("e.txt.remap", "[remap]\n\npath=[1,\n");
    ReportCatcher catcher;
    EXPECT_EQ(remap("res://e.txt"), "res://e.txt");
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_TRUE(catcher.mentions("Parse error: res://e.txt.remap:"));

    // A remap to nothing fails the load with its own report.
    put("f.txt.remap", "[remap]\npath=\"\"\n");
    Error err = OK;
    EXPECT_TRUE(ResourceLoader::load("res://f.txt", "", false, &err).is_null());
    EXPECT_EQ(err, ERR_CANT_OPEN);
    EXPECT_EQ(catcher.last().message, "Remapping 'res://f.txt' failed.");
    // The failure took its loading entry along: asking again is no cycle.
    EXPECT_TRUE(ResourceLoader::load("res://f.txt").is_null());
    EXPECT_EQ(catcher.last().message, "Remapping 'res://f.txt' failed.");

    RES loaded = ResourceLoader::load("res://b.txt");
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_EQ(u8(loaded->get_name()), "res://from_file.txt");
    EXPECT_EQ(u8(loaded->get_path()), "res://b.txt"); // cached under the asked path
}

TEST_F(ResourceRemapTest, AnOddPathRemapListStoresNothing) {
    settings->set_setting("path_remap/remapped_paths",
                          pool({"res://a.txt", "res://b.txt", "res://c.txt"}));
    ReportCatcher catcher;
    ResourceLoader::load_path_remaps();
    EXPECT_EQ(catcher.count(), 1u);
    EXPECT_EQ(remap("res://a.txt"), "res://a.txt");
}

TEST_F(ResourceRemapTest, TranslatedResourcesFollowTheLocale) {
    server->set_locale("en");
    set_translation_remaps("res://hello.txt", {"res://hello_en.txt:en", "res://hello_de.txt:de"});
    RES hello = ResourceLoader::load("res://hello.txt");
    ASSERT_TRUE(hello.is_valid());
    EXPECT_EQ(u8(hello->get_name()), "res://hello_en.txt");
    EXPECT_TRUE(hello->is_translation_remapped());

    server->set_locale("de");
    EXPECT_EQ(u8(hello->get_name()), "res://hello_de.txt");
    EXPECT_EQ(u8(hello->get_path()), "res://hello.txt");

    // Uncached loads are marked too.
    RES uncached = ResourceLoader::load("res://hello.txt", "", true);
    EXPECT_TRUE(uncached->is_translation_remapped());

    ResourceLoader::clear_translation_remaps();
    EXPECT_FALSE(hello->is_translation_remapped());
    EXPECT_FALSE(uncached->is_translation_remapped());
}

} // namespace
