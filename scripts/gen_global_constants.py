#!/usr/bin/env python3
"""Writes core/global_constants_table.cpp, the table of global script constants.

The order of the rows is part of saved files (a visual script's constant node
stores an index into it), so rows are only ever appended. Each group below
checks the index it starts at, and the generated source checks every value
that the engine also defines in C++ (key codes, mouse buttons, error codes,
property hints and usages, method flags, value types and operators).

    scripts/gen_global_constants.py          rewrite the source file
    scripts/gen_global_constants.py --check  exit 1 when the file is stale
    scripts/gen_global_constants.py --list   print "index name value" lines
"""
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "core" / "global_constants_table.cpp"

SPKEY = 1 << 24

rows = []     # (name, value)
checks = {}   # name -> C++ expression that must equal the value


def at(index):
    if len(rows) != index:
        raise SystemExit(f"group starts at {len(rows)}, expected {index}")


def add(name, value, cxx=None):
    rows.append((name, value))
    if cxx:
        checks[name] = cxx


def run(names, first, cxx=lambda n: n):
    for i, n in enumerate(names):
        add(n, first + i, cxx(n) if cxx else None)


def words(text):
    return text.split()


# Layout: margins, corners, orientation (vertical first), alignments.
at(0)
run(words("MARGIN_LEFT MARGIN_TOP MARGIN_RIGHT MARGIN_BOTTOM"), 0, None)
run(words("CORNER_TOP_LEFT CORNER_TOP_RIGHT CORNER_BOTTOM_RIGHT CORNER_BOTTOM_LEFT"), 0, None)
add("VERTICAL", 1)
add("HORIZONTAL", 0)
run(words("HALIGN_LEFT HALIGN_CENTER HALIGN_RIGHT"), 0, None)
run(words("VALIGN_TOP VALIGN_CENTER VALIGN_BOTTOM"), 0, None)

# Key codes. Special keys are SPKEY plus an offset; the offsets come in four
# runs that do not follow the registration order.
at(16)
add("SPKEY", SPKEY, "SPKEY")
run(["KEY_" + n for n in words(
    "ESCAPE TAB BACKTAB BACKSPACE ENTER KP_ENTER INSERT DELETE PAUSE PRINT SYSREQ CLEAR HOME END "
    "LEFT UP RIGHT DOWN PAGEUP PAGEDOWN SHIFT CONTROL META ALT CAPSLOCK NUMLOCK SCROLLLOCK")]
    + [f"KEY_F{i}" for i in range(1, 17)], SPKEY + 1)
at(60)
run(["KEY_KP_" + n for n in words("MULTIPLY DIVIDE SUBTRACT PERIOD ADD")]
    + [f"KEY_KP_{i}" for i in range(10)], SPKEY + 129)
at(75)
run(["KEY_" + n for n in words("SUPER_L SUPER_R MENU HYPER_L HYPER_R HELP DIRECTION_L DIRECTION_R")],
    SPKEY + 44)
at(83)
run(["KEY_" + n for n in words(
    "BACK FORWARD STOP REFRESH VOLUMEDOWN VOLUMEMUTE VOLUMEUP BASSBOOST BASSUP BASSDOWN "
    "TREBLEUP TREBLEDOWN MEDIAPLAY MEDIASTOP MEDIAPREVIOUS MEDIANEXT MEDIARECORD HOMEPAGE "
    "FAVORITES SEARCH STANDBY OPENURL LAUNCHMAIL LAUNCHMEDIA")]
    + [f"KEY_LAUNCH{c}" for c in "0123456789ABCDEF"], SPKEY + 64)
at(123)
add("KEY_UNKNOWN", (1 << 25) - 1, "KEY_UNKNOWN")

# Printable keys carry their Latin-1 code point; letters are the capitals.
at(124)
run(["KEY_" + n for n in words(
    "SPACE EXCLAM QUOTEDBL NUMBERSIGN DOLLAR PERCENT AMPERSAND APOSTROPHE PARENLEFT PARENRIGHT "
    "ASTERISK PLUS COMMA MINUS PERIOD SLASH")]
    + [f"KEY_{i}" for i in range(10)]
    + ["KEY_" + n for n in words("COLON SEMICOLON LESS EQUAL GREATER QUESTION AT")]
    + [f"KEY_{c}" for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"]
    + ["KEY_" + n for n in words("BRACKETLEFT BACKSLASH BRACKETRIGHT ASCIICIRCUM UNDERSCORE QUOTELEFT")],
    0x20)
at(189)
run(["KEY_" + n for n in words("BRACELEFT BAR BRACERIGHT ASCIITILDE")], 0x7B)
at(193)
run(["KEY_" + n for n in words(
    "NOBREAKSPACE EXCLAMDOWN CENT STERLING CURRENCY YEN BROKENBAR SECTION DIAERESIS COPYRIGHT "
    "ORDFEMININE GUILLEMOTLEFT NOTSIGN HYPHEN REGISTERED MACRON DEGREE PLUSMINUS TWOSUPERIOR "
    "THREESUPERIOR ACUTE MU PARAGRAPH PERIODCENTERED CEDILLA ONESUPERIOR MASCULINE GUILLEMOTRIGHT "
    "ONEQUARTER ONEHALF THREEQUARTERS QUESTIONDOWN AGRAVE AACUTE ACIRCUMFLEX ATILDE ADIAERESIS "
    "ARING AE CCEDILLA EGRAVE EACUTE ECIRCUMFLEX EDIAERESIS IGRAVE IACUTE ICIRCUMFLEX IDIAERESIS "
    "ETH NTILDE OGRAVE OACUTE OCIRCUMFLEX OTILDE ODIAERESIS MULTIPLY OOBLIQUE UGRAVE UACUTE "
    "UCIRCUMFLEX UDIAERESIS YACUTE THORN SSHARP")], 0xA0)
at(257)
add("KEY_DIVISION", 0xF7, "KEY_DIVISION")
add("KEY_YDIAERESIS", 0xFF, "KEY_YDIAERESIS")

# Modifier masks; values are signed 32-bit, so the top byte reads negative.
at(259)
for name, value in [
    ("KEY_CODE_MASK", (1 << 25) - 1),
    ("KEY_MODIFIER_MASK", -(1 << 24)),
    ("KEY_MASK_SHIFT", 1 << 25),
    ("KEY_MASK_ALT", 1 << 26),
    ("KEY_MASK_META", 1 << 27),
    ("KEY_MASK_CTRL", 1 << 28),
    ("KEY_MASK_CMD", 1 << 28),
    ("KEY_MASK_KPAD", 1 << 29),
    ("KEY_MASK_GROUP_SWITCH", 1 << 30),
]:
    add(name, value, name)

# Mouse buttons and their mask bits.
at(268)
for name, value in [
    ("BUTTON_LEFT", 1), ("BUTTON_RIGHT", 2), ("BUTTON_MIDDLE", 3),
    ("BUTTON_XBUTTON1", 8), ("BUTTON_XBUTTON2", 9),
    ("BUTTON_WHEEL_UP", 4), ("BUTTON_WHEEL_DOWN", 5), ("BUTTON_WHEEL_LEFT", 6), ("BUTTON_WHEEL_RIGHT", 7),
    ("BUTTON_MASK_LEFT", 1), ("BUTTON_MASK_RIGHT", 2), ("BUTTON_MASK_MIDDLE", 4),
    ("BUTTON_MASK_XBUTTON1", 128), ("BUTTON_MASK_XBUTTON2", 256),
]:
    add(name, value, name)

# Joypad buttons, their aliases per controller family, and axes.
at(282)
add("JOY_INVALID_OPTION", -1)
run([f"JOY_BUTTON_{i}" for i in range(23)], 0, None)
add("JOY_BUTTON_MAX", 128)
at(307)
for name, value in [
    ("SONY_CIRCLE", 1), ("SONY_X", 0), ("SONY_SQUARE", 2), ("SONY_TRIANGLE", 3),
    ("XBOX_B", 1), ("XBOX_A", 0), ("XBOX_X", 2), ("XBOX_Y", 3),
    ("DS_A", 1), ("DS_B", 0), ("DS_X", 3), ("DS_Y", 2),
    ("VR_GRIP", 2), ("VR_PAD", 14), ("VR_TRIGGER", 15),
    ("OCULUS_AX", 7), ("OCULUS_BY", 1), ("OCULUS_MENU", 3), ("OPENVR_MENU", 1),
    ("SELECT", 10), ("START", 11),
    ("DPAD_UP", 12), ("DPAD_DOWN", 13), ("DPAD_LEFT", 14), ("DPAD_RIGHT", 15),
    ("GUIDE", 16), ("MISC1", 17),
    ("PADDLE1", 18), ("PADDLE2", 19), ("PADDLE3", 20), ("PADDLE4", 21), ("TOUCHPAD", 22),
    ("L", 4), ("L2", 6), ("L3", 8), ("R", 5), ("R2", 7), ("R3", 9),
]:
    add("JOY_" + name, value)
at(345)
run([f"JOY_AXIS_{i}" for i in range(10)], 0, None)
at(355)
for name, value in [
    ("AXIS_MAX", 10),
    ("ANALOG_LX", 0), ("ANALOG_LY", 1), ("ANALOG_RX", 2), ("ANALOG_RY", 3),
    ("ANALOG_L2", 6), ("ANALOG_R2", 7),
    ("VR_ANALOG_TRIGGER", 2), ("VR_ANALOG_GRIP", 4),
    ("OPENVR_TOUCHPADX", 0), ("OPENVR_TOUCHPADY", 1),
]:
    add("JOY_" + name, value)

# MIDI 1.0 status values: the high nibble of a channel message, the whole
# status byte of a system message.
at(366)
run(["MIDI_MESSAGE_" + n for n in words(
    "NOTE_OFF NOTE_ON AFTERTOUCH CONTROL_CHANGE PROGRAM_CHANGE CHANNEL_PRESSURE PITCH_BEND")], 8, None)
for name, value in [
    ("SYSTEM_EXCLUSIVE", 0xF0), ("QUARTER_FRAME", 0xF1), ("SONG_POSITION_POINTER", 0xF2),
    ("SONG_SELECT", 0xF3), ("TUNE_REQUEST", 0xF6), ("TIMING_CLOCK", 0xF8), ("START", 0xFA),
    ("CONTINUE", 0xFB), ("STOP", 0xFC), ("ACTIVE_SENSING", 0xFE), ("SYSTEM_RESET", 0xFF),
]:
    add("MIDI_MESSAGE_" + name, value)

# The engine's result codes.
at(384)
run(["OK", "FAILED"] + ["ERR_" + n for n in words(
    "UNAVAILABLE UNCONFIGURED UNAUTHORIZED PARAMETER_RANGE_ERROR OUT_OF_MEMORY FILE_NOT_FOUND "
    "FILE_BAD_DRIVE FILE_BAD_PATH FILE_NO_PERMISSION FILE_ALREADY_IN_USE FILE_CANT_OPEN "
    "FILE_CANT_WRITE FILE_CANT_READ FILE_UNRECOGNIZED FILE_CORRUPT FILE_MISSING_DEPENDENCIES "
    "FILE_EOF CANT_OPEN CANT_CREATE QUERY_FAILED ALREADY_IN_USE LOCKED TIMEOUT CANT_CONNECT "
    "CANT_RESOLVE CONNECTION_ERROR CANT_ACQUIRE_RESOURCE CANT_FORK INVALID_DATA INVALID_PARAMETER "
    "ALREADY_EXISTS DOES_NOT_EXIST DATABASE_CANT_READ DATABASE_CANT_WRITE COMPILATION_FAILED "
    "METHOD_NOT_FOUND LINK_FAILED SCRIPT_FAILED CYCLIC_LINK INVALID_DECLARATION DUPLICATE_SYMBOL "
    "PARSE_ERROR BUSY SKIP HELP BUG PRINTER_ON_FIRE")], 0)

# Property hints: no hint is 6, and the enum suggestion (39) comes fifth.
at(433)
hints = words(
    "NONE RANGE EXP_RANGE ENUM ENUM_SUGGESTION EXP_EASING LENGTH KEY_ACCEL FLAGS "
    "LAYERS_2D_RENDER LAYERS_2D_PHYSICS LAYERS_2D_NAVIGATION LAYERS_3D_RENDER LAYERS_3D_PHYSICS "
    "LAYERS_3D_NAVIGATION FILE DIR GLOBAL_FILE GLOBAL_DIR RESOURCE_TYPE MULTILINE_TEXT "
    "PLACEHOLDER_TEXT COLOR_NO_ALPHA IMAGE_COMPRESS_LOSSY IMAGE_COMPRESS_LOSSLESS OBJECT_ID "
    "TYPE_STRING NODE_PATH_TO_EDITED_NODE METHOD_OF_VARIANT_TYPE METHOD_OF_BASE_TYPE "
    "METHOD_OF_INSTANCE METHOD_OF_SCRIPT PROPERTY_OF_VARIANT_TYPE PROPERTY_OF_BASE_TYPE "
    "PROPERTY_OF_INSTANCE PROPERTY_OF_SCRIPT OBJECT_TOO_BIG NODE_PATH_VALID_TYPES SAVE_FILE MAX")
value = 0
for h in hints:
    if h == "ENUM_SUGGESTION":
        add("PROPERTY_HINT_ENUM_SUGGESTION", 39, "PROPERTY_HINT_ENUM_SUGGESTION")
        continue
    if h == "MAX":
        value = 40
    add("PROPERTY_HINT_" + h, value, "PROPERTY_HINT_" + h)
    value += 2 if h == "LENGTH" else 1

# Property usage bits (512 and 1024 have no constant) and their usual sums.
at(473)
for name, value in [
    ("STORAGE", 1), ("EDITOR", 2), ("NETWORK", 4), ("EDITOR_HELPER", 8), ("CHECKABLE", 16),
    ("CHECKED", 32), ("INTERNATIONALIZED", 64), ("GROUP", 128), ("CATEGORY", 256),
    ("NO_INSTANCE_STATE", 2048), ("RESTART_IF_CHANGED", 4096), ("SCRIPT_VARIABLE", 8192),
    ("DEFAULT", 7), ("DEFAULT_INTL", 71), ("NOEDITOR", 5),
]:
    add("PROPERTY_USAGE_" + name, value, "PROPERTY_USAGE_" + name)

# Method flags.
at(488)
for i, n in enumerate(words("NORMAL EDITOR NOSCRIPT CONST REVERSE VIRTUAL FROM_SCRIPT VARARG")):
    add("METHOD_FLAG_" + n, 1 << i, "METHOD_FLAG_" + n)
add("METHOD_FLAGS_DEFAULT", 1, "METHOD_FLAGS_DEFAULT")

# Value types, in the value's own type order; the pool arrays keep older names.
at(497)
pool_names = {"RAW_ARRAY": "POOL_BYTE_ARRAY", "INT_ARRAY": "POOL_INT_ARRAY",
              "REAL_ARRAY": "POOL_REAL_ARRAY", "STRING_ARRAY": "POOL_STRING_ARRAY",
              "VECTOR2_ARRAY": "POOL_VECTOR2_ARRAY", "VECTOR3_ARRAY": "POOL_VECTOR3_ARRAY",
              "COLOR_ARRAY": "POOL_COLOR_ARRAY", "MAX": "VARIANT_MAX"}
run(["TYPE_" + n for n in words(
    "NIL BOOL INT REAL STRING VECTOR2 RECT2 VECTOR3 TRANSFORM2D PLANE QUAT AABB BASIS TRANSFORM "
    "COLOR NODE_PATH RID OBJECT DICTIONARY ARRAY RAW_ARRAY INT_ARRAY REAL_ARRAY STRING_ARRAY "
    "VECTOR2_ARRAY VECTOR3_ARRAY COLOR_ARRAY MAX")], 0,
    lambda n: "Variant::" + pool_names.get(n[5:], n[5:]))

# Value operators, in the value's own operator order.
at(525)
run(["OP_" + n for n in words(
    "EQUAL NOT_EQUAL LESS LESS_EQUAL GREATER GREATER_EQUAL ADD SUBTRACT MULTIPLY DIVIDE NEGATE "
    "POSITIVE MODULE STRING_CONCAT SHIFT_LEFT SHIFT_RIGHT BIT_AND BIT_OR BIT_XOR BIT_NEGATE AND OR "
    "XOR NOT IN MAX")], 0, lambda n: "Variant::" + n)
at(551)

if len({n for n, _ in rows}) != len(rows):
    raise SystemExit("constant names repeat")


def render_source():
    out = [
        "// Generated by scripts/gen_global_constants.py: edit the script and run it again.",
        "// Rows are appended only: saved visual scripts store indices into this table.",
        "",
        '#include "core/global_constants_table.h"',
        "",
        "#include <cstdint>",
        "",
        '#include "core/error_list.h"',
        '#include "core/os/input_event.h"',
        '#include "core/os/keyboard.h"',
        '#include "core/property_info.h"',
        '#include "core/variant.h"',
        "",
        "const _GlobalConstant _global_constant_rows[] = {",
    ]
    for i, (name, value) in enumerate(rows):
        out.append(f'    {{"{name}", {value}}}, // {i}')
    out += ["};", "",
            "const int _global_constant_row_count = int(sizeof(_global_constant_rows) / sizeof(_global_constant_rows[0]));",
            "",
            "// The rows agree with the engine's own definitions of the same values.",
            f"static_assert(sizeof(_global_constant_rows) / sizeof(_global_constant_rows[0]) == {len(rows)});"]
    for name, value in rows:
        if name in checks:
            out.append(f"static_assert(int32_t({checks[name]}) == {value});")
    return "\n".join(out) + "\n"


def main(argv):
    text = render_source()
    if "--list" in argv:
        for i, (name, value) in enumerate(rows):
            print(i, name, value)
        return 0
    if "--check" in argv:
        current = OUT.read_text() if OUT.exists() else ""
        if current != text:
            print(f"{OUT.relative_to(ROOT)} is stale: run scripts/gen_global_constants.py", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
