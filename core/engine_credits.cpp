#include "core/engine_credits.h"

// The project keeps no author or donor lists yet: every list is empty.
const char* const AUTHORS_LEAD_DEVELOPERS[] = {nullptr};
const char* const AUTHORS_PROJECT_MANAGERS[] = {nullptr};
const char* const AUTHORS_FOUNDERS[] = {nullptr};
const char* const AUTHORS_DEVELOPERS[] = {nullptr};

const char* const DONORS_SPONSOR_PLATINUM[] = {nullptr};
const char* const DONORS_SPONSOR_GOLD[] = {nullptr};
const char* const DONORS_SPONSOR_SILVER[] = {nullptr};
const char* const DONORS_SPONSOR_BRONZE[] = {nullptr};
const char* const DONORS_SPONSOR_MINI[] = {nullptr};
const char* const DONORS_GOLD[] = {nullptr};
const char* const DONORS_SILVER[] = {nullptr};
const char* const DONORS_BRONZE[] = {nullptr};

// The third-party libraries linked into the program (Debian packages), one
// component each. A library joins this table, and its licence the licence
// table, when the program starts linking it.
namespace {

const char* const mbedtls_files[] = {"libmbedcrypto.so.*"};
const char* const mbedtls_copyright[] = {"The Mbed TLS Contributors"};
const ComponentCopyrightPart mbedtls_parts[] = {
    {"Apache-2.0", mbedtls_files, mbedtls_copyright, 1, 1},
};

} // namespace

const ComponentCopyright COPYRIGHT_INFO[] = {
    {"Mbed TLS", mbedtls_parts, 1},
};
const int COPYRIGHT_INFO_COUNT = int(sizeof(COPYRIGHT_INFO) / sizeof(COPYRIGHT_INFO[0]));

const char* const LICENSE_NAMES[] = {"Apache-2.0"};
const char* const LICENSE_BODIES[] = {
    "Licensed under the Apache License, Version 2.0 (the \"License\");\n"
    "you may not use this file except in compliance with the License.\n"
    "You may obtain a copy of the License at\n"
    "\n"
    "    http://www.apache.org/licenses/LICENSE-2.0\n"
    "\n"
    "Unless required by applicable law or agreed to in writing, software\n"
    "distributed under the License is distributed on an \"AS IS\" BASIS,\n"
    "WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.\n"
    "See the License for the specific language governing permissions and\n"
    "limitations under the License.\n",
};
const int LICENSE_COUNT = int(sizeof(LICENSE_NAMES) / sizeof(LICENSE_NAMES[0]));
static_assert(sizeof(LICENSE_NAMES) == sizeof(LICENSE_BODIES), "every licence needs its text");

const char* const ORVIK_LICENSE_TEXT =
    "Orvik\n"
    "Copyright (c) the Orvik developers.\n"
    "\n"
    "The program links third-party libraries, each used under its own licence;\n"
    "they are listed with their licences in the program's copyright and licence\n"
    "information.\n";
