#include "core/class_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/report_catcher.h"
#include "tests/core/string_printer.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

class CdAnimal : public Object {
    ORVCLASS(CdAnimal, Object)

public:
    enum Kind { KIND_CAT, KIND_DOG };
    enum Size { SIZE_SMALL };
    static constexpr int LIMIT = 7;

    virtual String speak() const { return "..."; }
    int mix(int p_a, int p_b, int p_c) { return p_a * 100 + p_b * 10 + p_c; }

protected:
    static void _bind_methods();
};

class CdDog : public CdAnimal {
    ORVCLASS(CdDog, CdAnimal)

public:
    enum Size { SIZE_LARGE };
    String bark() const { return "woof"; }

protected:
    static void _bind_methods();
};

class CdPuppy : public CdDog {
    ORVCLASS(CdPuppy, CdDog)

public:
    int wag() { return 1; }

protected:
    static void _bind_methods() { ClassDB::bind_method("wag", &CdPuppy::wag); }
};

class CdVirtual : public Object {
    ORVCLASS(CdVirtual, Object)
};

class CdLegacy : public Object {
    ORVCLASS(CdLegacy, Object)
};

class CdOff : public Object {
    ORVCLASS(CdOff, Object)
};

// Never registered or made: its methods have no class to go to.
class CdUnregistered : public Object {
    ORVCLASS(CdUnregistered, Object)

public:
    void poke() {}
};

} // namespace

VARIANT_ENUM_CAST(CdAnimal::Kind)
VARIANT_ENUM_CAST(CdAnimal::Size)
VARIANT_ENUM_CAST(CdDog::Size)

void CdAnimal::_bind_methods() {
    ClassDB::bind_method("speak", &CdAnimal::speak);
    ClassDB::bind_method("mix", &CdAnimal::mix, 2, 3);
    BIND_ENUM_CONSTANT(KIND_CAT);
    BIND_ENUM_CONSTANT(KIND_DOG);
    BIND_ENUM_CONSTANT(SIZE_SMALL);
    BIND_CONSTANT(LIMIT);
    ClassDB::bind_integer_constant("CdAnimal", "Outer.Inner", "NESTED", 9);
    ClassDB::add_signal("CdAnimal", MethodInfo("fed", PropertyInfo(Variant::INT, "amount")));
}

void CdDog::_bind_methods() {
    // A name the parent has already bound: the subclass's bind hides it.
    ClassDB::bind_method("speak", &CdDog::bark);
    BIND_ENUM_CONSTANT(SIZE_LARGE);
    ClassDB::add_signal("CdDog", MethodInfo("barked"));
}

namespace {

class ClassDBTest : public orvik::test::VariantTestBase {
protected:
    void SetUp() override {
        VariantTestBase::SetUp();
        static bool registered = [] {
            ClassDB::register_class<CdPuppy>();
            ClassDB::register_class<CdDog>();
            ClassDB::register_virtual_class<CdVirtual>();
            ClassDB::register_class<CdLegacy>();
            ClassDB::register_class<CdOff>();
            ClassDB::set_class_enabled("CdLegacy", false);
            ClassDB::set_class_enabled("CdOff", false);
            ClassDB::add_compatibility_class("CdLegacy", "CdDog");
            ClassDB::add_compatibility_class("CdGone", "CdNowhere");
            return true;
        }();
        (void)registered;
    }
};

std::vector<std::string> names(const List<StringName>& p_list) {
    std::vector<std::string> out;
    for (const List<StringName>::Element* E = p_list.front(); E; E = E->next()) out.push_back(u8(E->get()));
    return out;
}

bool contains(const std::vector<std::string>& p_list, const std::string& p_name) {
    return std::find(p_list.begin(), p_list.end(), p_name) != p_list.end();
}

} // namespace

TEST_F(ClassDBTest, InheritanceQueries) {
    EXPECT_TRUE(ClassDB::class_exists("CdAnimal")); // entered as an ancestor of CdPuppy
    EXPECT_FALSE(ClassDB::is_class_exposed("CdAnimal"));
    EXPECT_TRUE(ClassDB::is_class_exposed("CdDog"));
    EXPECT_EQ(ClassDB::get_parent_class("CdPuppy"), StringName("CdDog"));
    EXPECT_EQ(ClassDB::get_parent_class("Object"), StringName());
    EXPECT_EQ(ClassDB::get_api_type("CdDog"), ClassDB::API_CORE);
    EXPECT_EQ(ClassDB::get_category("CdDog"), StringName());

    struct Case {
        const char* cls;
        const char* ancestor;
        bool expected;
    } cases[] = {
        {"CdPuppy", "Object", true},  {"CdPuppy", "CdAnimal", true}, {"CdDog", "CdDog", true},
        {"CdAnimal", "CdDog", false}, {"CdNever", "CdNever", true}, // a class is its own ancestor, registered
                                                                    // or not
    };
    for (const Case& c : cases) EXPECT_EQ(ClassDB::is_parent_class(c.cls, c.ancestor), c.expected) << c.cls;

    List<StringName> all, direct;
    ClassDB::get_inheriters_from_class("CdAnimal", &all);
    ClassDB::get_direct_inheriters_from_class("CdAnimal", &direct);
    std::vector<std::string> all_names = names(all);
    std::sort(all_names.begin(), all_names.end());
    EXPECT_EQ(all_names, (std::vector<std::string>{"CdDog", "CdPuppy"}));
    EXPECT_EQ(names(direct), std::vector<std::string>{"CdDog"});

    List<StringName> list;
    list.push_back("CdZzz");
    ClassDB::get_class_list(&list);
    std::vector<std::string> sorted = names(list);
    EXPECT_TRUE(contains(sorted, "CdZzz"));
    EXPECT_TRUE(contains(sorted, "Object"));
    for (const List<StringName>::Element* E = list.front(); E->next(); E = E->next()) {
        EXPECT_FALSE(E->next()->get() < E->get());
    }
}

TEST_F(ClassDBTest, UnregisteredNamesAreReported) {
    ReportCatcher reports;
    EXPECT_FALSE(ClassDB::is_parent_class("CdNever", "Object"));
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().message, "Cannot get class 'CdNever'.");
    EXPECT_EQ(reports.last().error, "Condition \"!ti\" is true. Returned: StringName()");
    EXPECT_EQ(ClassDB::get_api_type("CdNever"), ClassDB::API_NONE);
    EXPECT_FALSE(ClassDB::can_instance("CdNever"));
    EXPECT_FALSE(ClassDB::is_class_exposed("CdNever"));
    EXPECT_EQ(reports.count(), 4u);
}

TEST_F(ClassDBTest, EnteringAClassTwiceOrWithoutItsParent) {
    ReportCatcher reports;
    ClassDB::_add_class2("CdDog", "Object");
    EXPECT_EQ(reports.last().message, "Class 'CdDog' already exists.");
    EXPECT_EQ(ClassDB::get_parent_class("CdDog"), StringName("CdAnimal"));
    EXPECT_NE(ClassDB::get_method("CdDog", "speak"), nullptr);

    static bool orphan_entered = false; // the record stays for the rest of the run
    if (!orphan_entered) {
        orphan_entered = true;
        reports.clear();
        ClassDB::_add_class2("CdOrphan", "CdMissing");
        EXPECT_TRUE(reports.has_error("Condition \"!classes.has(ti.inherits)\" is true."));
    }
    EXPECT_TRUE(ClassDB::class_exists("CdOrphan"));
    EXPECT_EQ(ClassDB::get_parent_class("CdOrphan"), StringName("CdMissing"));
    reports.clear();
    EXPECT_FALSE(ClassDB::is_parent_class("CdOrphan", "Object"));
    EXPECT_EQ(reports.last().message, "Cannot get class 'CdMissing'.");
    EXPECT_TRUE(ClassDB::is_parent_class("CdOrphan", "CdMissing"));
}

TEST_F(ClassDBTest, InstancingByName) {
    Object* dog = ClassDB::instance("CdDog");
    ASSERT_NE(Object::cast_to<CdDog>(dog), nullptr);
    EXPECT_EQ(dog->get_class_name(), StringName("CdDog")); // post-initialised
    memdelete(dog);

    // A disabled class with an alias makes the alias target.
    Object* legacy = ClassDB::instance("CdLegacy");
    EXPECT_NE(Object::cast_to<CdDog>(legacy), nullptr);
    memdelete(legacy);
    EXPECT_FALSE(ClassDB::is_class_enabled("CdLegacy")); // its record has a creation function: no alias
    EXPECT_FALSE(ClassDB::can_instance("CdVirtual"));
    EXPECT_FALSE(ClassDB::can_instance("CdAnimal")); // only initialised

    struct Case {
        const char* cls;
        std::string message;
    } cases[] = {
        {"CdVirtual", "Class 'CdVirtual' or its base class cannot be instantiated."},
        {"CdAnimal", "Class 'CdAnimal' or its base class cannot be instantiated."},
        {"CdOff", "Class 'CdOff' is disabled."},
        {"CdGone", "Cannot get class 'CdGone'."}, // the alias target is not registered
        {"CdNever", "Cannot get class 'CdNever'."},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        EXPECT_EQ(ClassDB::instance(c.cls), nullptr) << c.cls;
        ASSERT_EQ(reports.count(), 1u) << c.cls;
        EXPECT_EQ(reports.last().message, c.message);
    }
}

TEST_F(ClassDBTest, MethodsAreFoundThroughTheChain) {
    MethodBind* animal_speak = ClassDB::get_method("CdAnimal", "speak");
    MethodBind* dog_speak = ClassDB::get_method("CdDog", "speak");
    ASSERT_NE(animal_speak, nullptr);
    ASSERT_NE(dog_speak, nullptr);
    EXPECT_NE(animal_speak, dog_speak);
    EXPECT_EQ(ClassDB::get_method("CdPuppy", "speak"), dog_speak);
    EXPECT_EQ(ClassDB::get_method("CdPuppy", "mix"), ClassDB::get_method("CdAnimal", "mix"));
    EXPECT_TRUE(ClassDB::has_method("CdPuppy", "mix"));
    EXPECT_FALSE(ClassDB::has_method("CdPuppy", "mix", true));
    EXPECT_FALSE(ClassDB::has_method("CdNever", "mix"));

    ReportCatcher reports;
    EXPECT_EQ(ClassDB::get_method("CdNever", "speak"), nullptr);
    EXPECT_EQ(ClassDB::bind_method("speak", &CdAnimal::speak), nullptr);
    EXPECT_EQ(reports.last().message, "Method already bound 'CdAnimal::speak'.");
    EXPECT_EQ(reports.last().error, "Method failed. Returning: nullptr");
    EXPECT_EQ(ClassDB::get_method("CdAnimal", "speak"), animal_speak);
    EXPECT_EQ(ClassDB::bind_method("poke", &CdUnregistered::poke), nullptr);
    EXPECT_EQ(reports.last().message, "Couldn't bind method 'poke' for instance 'CdUnregistered'.");
    EXPECT_EQ(reports.count(), 2u);

    ClassDB::set_method_flags("CdAnimal", "mix", METHOD_FLAG_EDITOR);
    EXPECT_EQ(ClassDB::get_method("CdAnimal", "mix")->get_hint_flags(), uint32_t(METHOD_FLAG_EDITOR));
    ClassDB::set_method_flags("CdDog", "mix", METHOD_FLAG_NORMAL); // only the class's own table counts
    EXPECT_TRUE(reports.has_error("Condition \"!check->method_map.has(p_method)\" is true."));
    ClassDB::set_method_flags("CdAnimal", "mix", METHOD_FLAGS_DEFAULT);
}

TEST_F(ClassDBTest, CallsByNameUseTheBoundDefaults) {
    Object* dog = ClassDB::instance("CdDog");
    struct Case {
        std::vector<Variant> args;
        int expected;
    } cases[] = {
        {{}, 23}, {{1}, 123}, {{1, 5}, 153}, {{1, 5, 9}, 159}, {{1, 5, 9, 4}, 159},
    };
    for (const Case& c : cases) {
        std::vector<const Variant*> ptrs;
        for (const Variant& v : c.args) ptrs.push_back(&v);
        Variant::CallError ce;
        EXPECT_EQ(int(dog->call("mix", ptrs.data(), int(ptrs.size()), ce)), c.expected);
        EXPECT_EQ(ce.error, Variant::CallError::CALL_OK);
    }
    Variant::CallError ce;
    EXPECT_EQ(u8(String(dog->call("speak", nullptr, 0, ce))), "woof");
    dog->call("missing", nullptr, 0, ce);
    EXPECT_EQ(ce.error, Variant::CallError::CALL_ERROR_INVALID_METHOD);
    memdelete(dog);
}

TEST_F(ClassDBTest, MethodListsSkipDisabledClasses) {
    List<MethodInfo> own;
    ClassDB::get_method_list("CdAnimal", &own, true);
    ASSERT_EQ(own.size(), 2);
    for (const List<MethodInfo>::Element* E = own.front(); E; E = E->next()) {
        const MethodInfo& mi = E->get();
        if (mi.name != "mix") continue;
        ASSERT_EQ(mi.default_arguments.size(), 2); // in argument order: b, then c
        EXPECT_EQ(int(mi.default_arguments[0]), 2);
        EXPECT_EQ(int(mi.default_arguments[1]), 3);
        EXPECT_EQ(mi.arguments.size(), 3);
        EXPECT_EQ(mi.return_value.type, Variant::INT);
        EXPECT_EQ(mi.flags, uint32_t(METHOD_FLAGS_DEFAULT));
    }
    // Defaults are stored last argument first.
    const Vector<Variant>& stored = ClassDB::get_method("CdAnimal", "mix")->get_default_arguments();
    EXPECT_EQ(int(stored[0]), 3);

    ClassDB::set_class_enabled("CdDog", false);
    List<MethodInfo> all;
    ClassDB::get_method_list("CdPuppy", &all);
    ClassDB::set_class_enabled("CdDog", true);
    std::vector<std::string> listed;
    for (const List<MethodInfo>::Element* E = all.front(); E; E = E->next())
        listed.push_back(u8(E->get().name));
    EXPECT_EQ(listed.front(), "wag"); // the named class first
    // wag, then CdAnimal's two, then the root class's 40; none of CdDog's.
    EXPECT_EQ(listed.size(), 43u);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "speak"), 1);

    List<MethodInfo> virtuals;
    ClassDB::get_virtual_methods("CdDog", &virtuals);
    EXPECT_EQ(virtuals.size(), 0);
}

TEST_F(ClassDBTest, ConstantsAndEnums) {
    bool found = false;
    EXPECT_EQ(ClassDB::get_integer_constant("CdPuppy", "KIND_DOG", &found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(ClassDB::get_integer_constant("CdPuppy", "NOPE", &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(ClassDB::get_integer_constant("CdAnimal", "LIMIT"), 7);

    EXPECT_EQ(ClassDB::get_integer_constant_enum("CdDog", "KIND_CAT"), StringName("Kind"));
    EXPECT_EQ(ClassDB::get_integer_constant_enum("CdAnimal", "NESTED"), StringName("Inner"));
    EXPECT_EQ(ClassDB::get_integer_constant_enum("CdAnimal", "LIMIT"), StringName());
    EXPECT_TRUE(ClassDB::has_enum("CdDog", "Kind"));
    EXPECT_FALSE(ClassDB::has_enum("CdDog", "Kind", true));

    List<StringName> sizes;
    ClassDB::get_enum_constants("CdDog", "Size", &sizes);
    EXPECT_EQ(names(sizes),
              (std::vector<std::string>{"SIZE_LARGE", "SIZE_SMALL"})); // the class's, then the parent's

    ReportCatcher reports;
    ClassDB::bind_integer_constant("CdAnimal", StringName(), "KIND_DOG", 55);
    EXPECT_TRUE(reports.has_error("Method failed."));
    EXPECT_EQ(ClassDB::get_integer_constant("CdAnimal", "KIND_DOG"), 1);
}

TEST_F(ClassDBTest, Signals) {
    MethodInfo fed;
    EXPECT_TRUE(ClassDB::has_signal("CdPuppy", "fed"));
    EXPECT_TRUE(ClassDB::get_signal("CdPuppy", "fed", &fed));
    EXPECT_EQ(u8(fed.arguments.front()->get().name), "amount");
    EXPECT_FALSE(ClassDB::get_signal("CdAnimal", "barked", nullptr));
    List<MethodInfo> own, all;
    ClassDB::get_signal_list("CdDog", &own, true);
    ClassDB::get_signal_list("CdDog", &all);
    EXPECT_EQ(own.size(), 1);
    EXPECT_EQ(all.size(), 3); // with CdAnimal's and the root class's

    ReportCatcher reports;
    List<MethodInfo> none;
    ClassDB::get_signal_list("CdNever", &none);
    EXPECT_TRUE(reports.has_error("Condition \"!type\" is true."));
    EXPECT_EQ(none.size(), 0);
    for (ClassDB::APIType api : {ClassDB::API_CORE, ClassDB::API_EDITOR, ClassDB::API_NONE}) {
        EXPECT_EQ(ClassDB::get_api_hash(api), 0u);
    }
}

TEST_F(ClassDBTest, ResourceExtensions) {
    ClassDB::add_resource_base_extension("cdx", "CdAnimal");
    ClassDB::add_resource_base_extension("cdx", "CdVirtual"); // the first class keeps it
    ClassDB::add_resource_base_extension("cdp", "CdPuppy");
    ClassDB::add_resource_base_extension("cdv", "CdVirtual");
    List<String> exts;
    ClassDB::get_extensions_for_type("CdDog", &exts);
    std::vector<std::string> got;
    for (const List<String>::Element* E = exts.front(); E; E = E->next()) got.push_back(u8(E->get()));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"cdp", "cdx"}));
}
