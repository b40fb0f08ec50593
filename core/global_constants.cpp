#include "core/global_constants.h"

#include "core/error_macros.h"
#include "core/global_constants_table.h"
#include "core/vector.h"

namespace {

Vector<_GlobalConstant> _global_constants;

// An index outside the table is reported, never fatal: a script asking
// for a constant that is not there must not end the process.
bool global_constant_index_valid(const char* p_function, int p_index) {
    const int size = _global_constants.size();
    if (p_index >= 0 && p_index < size) return true;
    _err_print_index_error(p_function, __FILE__, __LINE__, p_index, size, "p_index", "size()");
    return false;
}

} // namespace

int GlobalConstants::get_global_constant_count() {
    return _global_constants.size();
}

const char* GlobalConstants::get_global_constant_name(int p_index) {
    if (!global_constant_index_valid(__FUNCTION__, p_index)) return nullptr;
    return _global_constants[p_index].name;
}

int GlobalConstants::get_global_constant_value(int p_index) {
    if (!global_constant_index_valid(__FUNCTION__, p_index)) return 0;
    return _global_constants[p_index].value;
}

StringName GlobalConstants::get_global_constant_enum(int) {
    return StringName();
}

bool GlobalConstants::get_ignore_value_in_docs(int) {
    return false;
}

void register_global_constants() {
    for (int i = 0; i < _global_constant_row_count; i++)
        _global_constants.push_back(_global_constant_rows[i]);
}

void unregister_global_constants() {
    _global_constants.clear();
}
