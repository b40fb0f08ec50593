#pragma once

// The program's two texts about itself: the full version string and the
// help that lists the command-line options.

#include "core/ustring.h"

// "3.5.2.stable.custom_build", followed by "." and the first nine digits of
// the source revision when the build knows it.
String get_full_version_string();
String get_full_version_string(const String& p_hash);

// Prints the help on standard output, with the program path as received.
void main_print_help(const char* p_execpath);
