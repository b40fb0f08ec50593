#include "core/io/resource_importer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/io/resource_files.h"
#include "tests/core/report_catcher.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

// Reads converted ".stex" files into resources named after the path read;
// notes the type hint it was asked with.
class ConvertedLoader : public ResourceFormatLoader {
    ORVCLASS(ConvertedLoader, ResourceFormatLoader)

public:
    String last_hint;
    RES load(const String& p_path, const String& p_original_path, Error* r_error) override {
        if (!FileAccess::exists(p_path)) {
            if (r_error) *r_error = ERR_FILE_NOT_FOUND;
            return RES();
        }
        Ref<Resource> res;
        res.instance();
        res->set_name(p_path + " for " + p_original_path);
        if (r_error) *r_error = OK;
        return res;
    }
    void get_recognized_extensions(List<String>* p_extensions) const override { p_extensions->push_back("stex"); }
    bool handles_type(const String& p_type) const override {
        const_cast<ConvertedLoader*>(this)->last_hint = p_type;
        return true;
    }
};

class FixedImporter : public ResourceImporter {
    ORVCLASS(FixedImporter, ResourceImporter)

public:
    String name;
    Vector<String> extensions;
    float priority = 1.0f;
    int order = 0;
    String get_importer_name() const override { return name; }
    void get_recognized_extensions(List<String>* p_extensions) const override {
        for (int i = 0; i < extensions.size(); i++) p_extensions->push_back(extensions[i]);
    }
    String get_resource_type() const override { return "Resource"; }
    float get_priority() const override { return priority; }
    int get_import_order() const override { return order; }
    String get_import_settings_string() const override { return name + "-settings"; }
};

class ResourceImporterTest : public orvik::test::ResourceFilesTestBase {
protected:
    Ref<ResourceFormatImporter> importer;
    Ref<ConvertedLoader> converted;

    void SetUp() override {
        ResourceFilesTestBase::SetUp();
        importer.instance();
        converted.instance();
        ResourceLoader::add_resource_format_loader(importer);
        ResourceLoader::add_resource_format_loader(converted);
    }
    void TearDown() override {
        ResourceLoader::remove_resource_format_loader(importer);
        ResourceLoader::remove_resource_format_loader(converted);
        importer.unref();
        EXPECT_EQ(ResourceFormatImporter::get_singleton(), nullptr);
        ResourceFilesTestBase::TearDown();
    }
};

TEST_F(ResourceImporterTest, LoadingAnImportedPathLoadsTheConvertedFile) {
    put("icon.png.import", "[remap]\n\nimporter=\"texture\"\ntype=\"StreamTexture\"\n"
                           "path=\"res://.import/icon.stex\"\n[deps]\npath=\"res://ignored.stex\"\n");
    put(".import/icon.stex", "x");
    Error err = FAILED;
    RES res = ResourceLoader::load("res://icon.png", "", false, &err);
    ASSERT_TRUE(res.is_valid());
    EXPECT_EQ(err, OK);
    EXPECT_EQ(u8(res->get_name()), "res://.import/icon.stex for res://icon.png");
    EXPECT_EQ(u8(converted->last_hint), "StreamTexture");
    EXPECT_EQ(u8(res->get_path()), "res://icon.png");

    EXPECT_TRUE(ResourceLoader::is_imported("res://icon.png"));
    EXPECT_EQ(u8(ResourceLoader::get_resource_type("res://icon.png")), "StreamTexture");
    EXPECT_EQ(u8(ResourceLoader::import_remap("res://icon.png")), "res://.import/icon.stex");
    EXPECT_EQ(u8(ResourceLoader::import_remap("res://plain.png")), "res://plain.png");
    List<String> all;
    importer->get_internal_resource_path_list("res://icon.png", &all);
    EXPECT_EQ(all.size(), 1); // the later section is never read

    // The converted file missing: the resource loader's answer for it.
    put("gone.png.import", "[remap]\ntype=\"T\"\npath=\"res://.import/gone.stex\"\n");
    ReportCatcher catcher;
    EXPECT_TRUE(ResourceLoader::load("res://gone.png", "", false, &err).is_null());
    EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
    EXPECT_TRUE(catcher.mentions("Failed loading resource: res://.import/gone.stex."));
}

TEST_F(ResourceImporterTest, TheFirstApplicablePathKeyWins) {
    // The test system has the feature "pc" and not "nofeature".
    struct Case {
        const char* keys;
        const char* expected;
    };
    const Case cases[] = {
        {"path.nofeature=\"res://a\"\npath=\"res://b\"", "res://b"},
        {"path.pc=\"res://a\"\npath=\"res://b\"", "res://a"},
        {"path=\"res://b\"\npath.pc=\"res://a\"", "res://b"},
        {"path.pc.extra=\"res://a\"\npath=\"res://b\"", "res://a"},
        {"path.nofeature.pc=\"res://a\"\npath=\"res://b\"", "res://b"},
        {"[remap]\ntype=\"T\"\n[remap]\npath=\"res://c\"", "res://c"}, // two remap sections read as one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        put("f.png.import", std::string("type=\"T\"\n") + c.keys + "\n");
        EXPECT_EQ(u8(importer->get_internal_resource_path("res://f.png")), c.expected);
    }
    List<String> all;
    importer->get_internal_resource_path_list("res://f.png", &all);
    EXPECT_EQ(all.size(), 1);
}

TEST_F(ResourceImporterTest, MissingKeysValidityAndSyntaxErrors) {
    ResourceFormatImporter::PathAndType pat;
    put("a.png.import", "[remap]\npath=\"res://a\"\n[other]\ntype=\"T\"\n");
    EXPECT_EQ(importer->_get_path_and_type("res://a.png", pat), ERR_FILE_CORRUPT);
    put("a.png.import", "[remap]\npath=\"res://a\"\n");
    pat = ResourceFormatImporter::PathAndType();
    EXPECT_EQ(importer->_get_path_and_type("res://a.png", pat), OK); // the end of the file is not checked
    EXPECT_EQ(u8(ResourceLoader::import_remap("res://a.png")), "res://a");

    put("b.png.import", "[remap]\ntype=\"T\"\npath=\"res://.import/b.stex\"\ngroup_file=\"res://g\"\nvalid=false\n");
    put(".import/b.stex", "x");
    EXPECT_FALSE(importer->is_import_valid("res://b.png"));
    EXPECT_FALSE(importer->are_import_settings_valid("res://b.png"));
    EXPECT_EQ(u8(importer->get_import_group_file("res://b.png")), "");
    EXPECT_TRUE(ResourceLoader::load("res://b.png").is_valid());

    put("c.png.import", "[remap]\ntype=\"T\"\ngroup_file=\"res://g\"\npath=(\n");
    ReportCatcher catcher;
    Error err = OK;
    EXPECT_TRUE(ResourceLoader::load("res://c.png", "", false, &err).is_null());
    EXPECT_EQ(err, ERR_PARSE_ERROR);
    EXPECT_TRUE(catcher.mentions("ResourceFormatImporter::load - res://c.png.import:3 error: "));
    EXPECT_TRUE(importer->is_import_valid("res://c.png"));
    EXPECT_EQ(u8(importer->get_import_group_file("res://c.png")), "res://g");
    EXPECT_EQ(u8(ResourceLoader::import_remap("res://c.png")), "");

    put("d.png.import", "path=(\n");
    catcher.clear();
    importer->get_internal_resource_path("res://d.png");
    EXPECT_TRUE(catcher.mentions("res://d.png.import:0 error: "));

    // No companion: nothing recognised, nothing reported.
    catcher.clear();
    EXPECT_FALSE(importer->recognize_path("res://none.png"));
    EXPECT_FALSE(importer->is_import_valid("res://none.png"));
    EXPECT_TRUE(importer->get_resource_metadata("res://none.png").get_type() == Variant::NIL);
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(ResourceImporterTest, TheImporterRegistry) {
    EXPECT_TRUE(importer->handles_type(""));
    EXPECT_TRUE(importer->handles_type("NoSuchType"));
    EXPECT_EQ(u8(importer->get_import_settings_hash()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_FALSE(importer->can_be_imported("res://a.png"));
    EXPECT_TRUE(importer->get_importer_by_extension("png").is_null());

    Ref<FixedImporter> low, high, zero;
    for (Ref<FixedImporter>* imp : {&low, &high, &zero}) imp->instance();
    low->name = "low";
    low->extensions.push_back("png");
    low->extensions.push_back("jpg");
    high->name = "high";
    high->extensions.push_back("png");
    high->priority = 2.0f;
    high->order = 100;
    zero->name = "zero";
    zero->extensions.push_back("bmp");
    zero->priority = 0.0f;
    importer->add_importer(low);
    importer->add_importer(high);
    importer->add_importer(zero);

    EXPECT_EQ(importer->get_importer_by_extension("PNG"), high);
    EXPECT_TRUE(importer->get_importer_by_extension("bmp").is_null()); // priority 0 never wins
    EXPECT_EQ(importer->get_importer_by_name("low"), low);
    EXPECT_EQ(ResourceLoader::get_import_order("res://x.png"), 0); // no companion: the loader is not asked
    EXPECT_EQ(importer->get_import_order("res://x.png"), 100);
    EXPECT_TRUE(importer->can_be_imported("res://x.JPG"));

    List<String> extensions;
    importer->get_recognized_extensions(&extensions);
    EXPECT_EQ(extensions.size(), 3); // png once
    EXPECT_EQ(u8(importer->get_import_settings_hash()),
              u8(String(":high:high-settings:low:low-settings:zero:zero-settings").md5_text()));

    put("y.png.import", "[remap]\nimporter=\"low\"\ntype=\"T\"\npath=\"res://y\"\n");
    EXPECT_EQ(importer->get_import_order("res://y.png"), 0);
    EXPECT_EQ(u8(importer->get_import_base_path("res://dir/y.png")),
              u8(settings->get_project_data_path().plus_file("y.png-" + String("res://dir/y.png").md5_text())));
}

} // namespace
