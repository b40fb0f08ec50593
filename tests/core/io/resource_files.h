#pragma once

// A project folder for resource tests: "res://" names a fresh temporary
// folder through a settings store made for the test, with the test OS and
// its Unix file access in place. Files are written into it by name.

#include <string>
#include <string_view>

#include "core/project_settings.h"
#include "tests/core/object/object_names_setup.h"
#include "tests/core/os/test_os.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

namespace orvik::test {

class ResourceFilesTestBase : public ObjectNamesTestBase {
protected:
    TempDir project;
    ProjectSettings* settings = nullptr;

    void SetUp() override {
        ObjectNamesTestBase::SetUp();
        test_os();
        settings = memnew(ProjectSettings);
        settings->set_resource_path(S(project.path()));
    }
    void TearDown() override {
        memdelete(settings);
        settings = nullptr;
    }

    // Writes a file of the project; its "res://" path.
    String put(std::string_view p_name, std::string_view p_bytes) {
        project.write(p_name, p_bytes);
        return "res://" + s8(std::string(p_name));
    }
};

} // namespace orvik::test
