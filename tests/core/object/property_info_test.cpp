#include "core/property_info.h"

#include <gtest/gtest.h>

#include "tests/core/string_printer.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::u8;

class PropertyInfoTest : public orvik::test::VariantTestBase {};

std::vector<std::string> keys(const Dictionary& p_dict) {
    std::vector<std::string> out;
    Array k = p_dict.keys();
    for (int i = 0; i < k.size(); i++) out.push_back(u8(String(k[i])));
    return out;
}

} // namespace

TEST_F(PropertyInfoTest, ResourceTypeHintNamesTheClass) {
    PropertyInfo pi(Variant::OBJECT, "tex", PROPERTY_HINT_RESOURCE_TYPE, "Texture", PROPERTY_USAGE_DEFAULT,
                    "Node");
    EXPECT_EQ(pi.class_name, StringName("Texture"));
    PropertyInfo plain(Variant::OBJECT, "node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node");
    EXPECT_EQ(plain.class_name, StringName("Node"));
    EXPECT_EQ(PROPERTY_HINT_ENUM_SUGGESTION, 39);
    EXPECT_EQ(PROPERTY_USAGE_DEFAULT_INTL, 71);
}

TEST_F(PropertyInfoTest, DictionaryForms) {
    Dictionary d = PropertyInfo();
    EXPECT_EQ(keys(d),
              (std::vector<std::string>{"name", "class_name", "type", "hint", "hint_string", "usage"}));
    EXPECT_EQ(int(d["usage"]), 7);
    EXPECT_EQ(d["type"].get_type(), Variant::INT);

    Dictionary hinted;
    hinted["hint"] = 19;
    hinted["hint_string"] = "Texture";
    PropertyInfo from = PropertyInfo::from_dict(hinted);
    EXPECT_TRUE(from.class_name.empty()); // the constructor's rule does not apply
    EXPECT_EQ(from.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

    Dictionary md = MethodInfo();
    EXPECT_EQ(keys(md), (std::vector<std::string>{"name", "args", "default_args", "flags", "id", "return"}));
    EXPECT_EQ(int(md["flags"]), 1);
    EXPECT_EQ(int(Dictionary(md["return"])["type"]), 0);
}

TEST_F(PropertyInfoTest, MethodInfoRoundTrip) {
    MethodInfo mi(PropertyInfo(Variant::STRING, "result"), "join", PropertyInfo(Variant::INT, "a"),
                  PropertyInfo(Variant::OBJECT, "b", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR, "Node"));
    mi.default_arguments.push_back(5);
    mi.flags = METHOD_FLAG_VARARG | METHOD_FLAG_NORMAL;
    mi.id = 44;
    Dictionary d = mi;
    Array args = d["args"];
    args.push_back(3); // not a Dictionary: becomes a default description
    d["args"] = args;

    MethodInfo back = MethodInfo::from_dict(d);
    EXPECT_EQ(u8(back.name), "join");
    EXPECT_EQ(back.id, 0);
    EXPECT_EQ(back.flags, mi.flags);
    EXPECT_EQ(u8(back.return_value.name), "result");
    EXPECT_EQ(back.return_value.type, Variant::STRING);
    ASSERT_EQ(back.arguments.size(), 3);
    const PropertyInfo& b = back.arguments.front()->next()->get();
    EXPECT_EQ(b.class_name, StringName("Node"));
    EXPECT_EQ(b.usage, uint32_t(PROPERTY_USAGE_EDITOR));
    EXPECT_EQ(back.arguments.back()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    ASSERT_EQ(back.default_arguments.size(), 1);
    EXPECT_EQ(int(back.default_arguments[0]), 5);

    List<PropertyInfo> empty;
    EXPECT_EQ(convert_property_list(&empty).size(), 0);
}
