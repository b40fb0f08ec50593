// The breakpoint table of the script debugger.

#include "core/script_debugger.h"

void ScriptDebugger::insert_breakpoint(int p_line, const StringName& p_source) {
    BreakpointTable::Element* E = breakpoints.find(p_line);
    if (!E) E = breakpoints.insert(p_line, Set<StringName>());
    E->value().insert(p_source);
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName& p_source) {
    BreakpointTable::Element* E = breakpoints.find(p_line);
    if (!E) return;
    E->value().erase(p_source);
    // A line keeps an entry only while some source holds a breakpoint there.
    if (E->value().empty()) breakpoints.erase(p_line);
}
