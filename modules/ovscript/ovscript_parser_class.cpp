#include "modules/ovscript/ovscript_parser.h"

// Class-level declarations (extends, class_name, constants, enums, signals,
// members, functions, inner classes) are not parsed yet: a whole script is
// refused plainly instead of half-read. Function bodies parse on their own
// through parse_function_body.
void OVScriptParser::_parse_class(ClassNode*) {
    _set_error("Class-level declarations are not supported yet.");
}
