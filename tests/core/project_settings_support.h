#pragma once

// A fresh settings store per test, made the way start-up makes it (so its
// class, methods and signal are known), with the core names, the test OS
// and a counter of "project_settings_changed".

#include <gtest/gtest.h>

#include "core/class_db.h"
#include "core/project_settings.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/os/test_os.h"
#include "tests/core/string_text.h"

namespace orvik::test {

class PsChangeCounter : public Object {
    ORVCLASS(PsChangeCounter, Object)

public:
    int changes = 0;
    // Writes a setting from inside the emission, as a listener may.
    bool write_back = false;
    void on_changed() {
        changes++;
        if (write_back) ProjectSettings::get_singleton()->set_setting("a/b", changes);
    }

protected:
    static void _bind_methods() { ClassDB::bind_method("on_changed", &PsChangeCounter::on_changed); }
};

class ProjectSettingsTestBase : public ObjectNamesTestBase {
protected:
    ProjectSettings* ps = nullptr;

    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        test_os();
        ps = memnew(ProjectSettings);
    }
    void TearDown() override {
        if (ps) memdelete(ps);
        ps = nullptr;
    }

    Variant read(const char* p_key) { return ps->get(StringName(p_key)); }
    void write(const char* p_key, const Variant& p_value) { ps->set(StringName(p_key), p_value); }
};

} // namespace orvik::test
