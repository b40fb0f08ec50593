// The engine's information dictionaries: version, credits and licences.

#include "core/engine.h"

#include "core/array.h"
#include "core/dictionary.h"
#include "core/engine_credits.h"
#include "core/variant.h"
#include "core/version.h"

namespace {

// A null-terminated list of UTF-8 texts.
Array engine_info_text_array(const char* const* p_texts) {
    Array result;
    for (int i = 0; p_texts[i]; i++) result.push_back(String::utf8(p_texts[i]));
    return result;
}

// The first p_count texts; the list has no terminator.
Array engine_info_counted_array(const char* const* p_texts, int p_count) {
    Array result;
    for (int i = 0; i < p_count; i++) result.push_back(String::utf8(p_texts[i]));
    return result;
}

} // namespace

Dictionary Engine::get_version_info() const {
    Dictionary dict;
    dict["major"] = ORVIK_VERSION_MAJOR;
    dict["minor"] = ORVIK_VERSION_MINOR;
    dict["patch"] = ORVIK_VERSION_PATCH;
    dict["hex"] = ORVIK_VERSION_HEX;
    dict["status"] = ORVIK_VERSION_STATUS;
    dict["build"] = ORVIK_VERSION_BUILD;
    dict["year"] = ORVIK_VERSION_YEAR;

    const String hash = orvik_version_hash();
    dict["hash"] = hash.empty() ? String("unknown") : hash;

    // Built from the stored values, so the text and the numbers cannot disagree.
    String text = String(dict["major"]) + "." + String(dict["minor"]);
    if (int(dict["patch"]) != 0) text += "." + String(dict["patch"]);
    text += "-" + String(dict["status"]) + " (" + String(dict["build"]) + ")";
    dict["string"] = text;
    return dict;
}

Dictionary Engine::get_author_info() const {
    Dictionary dict;
    dict["lead_developers"] = engine_info_text_array(AUTHORS_LEAD_DEVELOPERS);
    dict["project_managers"] = engine_info_text_array(AUTHORS_PROJECT_MANAGERS);
    dict["founders"] = engine_info_text_array(AUTHORS_FOUNDERS);
    dict["developers"] = engine_info_text_array(AUTHORS_DEVELOPERS);
    return dict;
}

Dictionary Engine::get_donor_info() const {
    Dictionary dict;
    dict["platinum_sponsors"] = engine_info_text_array(DONORS_SPONSOR_PLATINUM);
    dict["gold_sponsors"] = engine_info_text_array(DONORS_SPONSOR_GOLD);
    dict["silver_sponsors"] = engine_info_text_array(DONORS_SPONSOR_SILVER);
    dict["bronze_sponsors"] = engine_info_text_array(DONORS_SPONSOR_BRONZE);
    dict["mini_sponsors"] = engine_info_text_array(DONORS_SPONSOR_MINI);
    dict["gold_donors"] = engine_info_text_array(DONORS_GOLD);
    dict["silver_donors"] = engine_info_text_array(DONORS_SILVER);
    dict["bronze_donors"] = engine_info_text_array(DONORS_BRONZE);
    return dict;
}

Array Engine::get_copyright_info() const {
    Array components;
    for (int component_index = 0; component_index < COPYRIGHT_INFO_COUNT; component_index++) {
        const ComponentCopyright& cp_info = COPYRIGHT_INFO[component_index];
        Dictionary component_dict;
        component_dict["name"] = String::utf8(cp_info.name);

        Array parts;
        for (int i = 0; i < cp_info.part_count; i++) {
            const ComponentCopyrightPart& cp_part = cp_info.parts[i];
            Dictionary part_dict;
            part_dict["files"] = engine_info_counted_array(cp_part.files, cp_part.file_count);
            part_dict["copyright"] =
                engine_info_counted_array(cp_part.copyright_statements, cp_part.copyright_count);
            part_dict["license"] = String::utf8(cp_part.license);
            parts.push_back(part_dict);
        }
        component_dict["parts"] = parts;
        components.push_back(component_dict);
    }
    return components;
}

Dictionary Engine::get_license_info() const {
    Dictionary licenses;
    for (int i = 0; i < LICENSE_COUNT; i++)
        licenses[String::utf8(LICENSE_NAMES[i])] = String::utf8(LICENSE_BODIES[i]);
    return licenses;
}

String Engine::get_license_text() const {
    return String::utf8(ORVIK_LICENSE_TEXT);
}
