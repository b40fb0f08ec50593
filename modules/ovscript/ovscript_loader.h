#pragma once

// Script files: the loader of source text ("ov"), token buffers ("ovc") and
// encrypted token buffers ("ove"), and the saver of source text.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

class ResourceFormatLoaderOVScript : public ResourceFormatLoader {
public:
    RES load(const String& p_path, const String& p_original_path = "", Error* r_error = nullptr) override;
    void get_recognized_extensions(List<String>* p_extensions) const override;
    bool handles_type(const String& p_type) const override;
    String get_resource_type(const String& p_path) const override;
    void get_dependencies(const String& p_path, List<String>* p_dependencies, bool p_add_types = false) override;
};

class ResourceFormatSaverOVScript : public ResourceFormatSaver {
public:
    Error save(const String& p_path, const RES& p_resource, uint32_t p_flags = 0) override;
    bool recognize(const RES& p_resource) const override;
    void get_recognized_extensions(const RES& p_resource, List<String>* p_extensions) const override;
};
