#include "game/vk/opcodes.h"

#include <iterator>

namespace vk {
namespace {

// One group of words whose opcodes run without holes from `first`.
struct WordGroup {
    uint16_t first;
    const std::string_view* words;
    size_t count;
};

// 4001..4029: keywords and punctuation.
constexpr std::string_view kKeywords[] = {
    "code",     "global",    "local",  "endcode",   "exitcode",   "if",    "endif",  "else",
    "switch",   "endswitch", "case",   "for",       "to",         "step",  "endfor", "while",
    "endwhile", "(",         ")",      ",",         "true",       "false", "not",    "return",
    "passcode", "me",        "target", "dumplocal", "dumpglobal",
};

// 8001..8013: operators.
constexpr std::string_view kOperators[] = {
    "+", "-", "*", "/", "&", "|", "@", "=", "!=", ">", "<", ">=", "<=",
};

// 12001..12110: built-in command words.
constexpr std::string_view kCommands[] = {
    "message",        "hidecursor",     "showcursor",    "delay",        "makeloop",       "walktostar",
    "makecricket",    "exportclut",     "visualeffect",  "stopwalk",     "stoploop",       "stopcricket",
    "opencastfile",   "closecastfile",  "actorscript",   "sendtoactor",  "playmovie",      "openpuppetfile",
    "opentrackfile",  "closetrackfile", "playtheme",     "singlesound",  "multiplesound",  "dualsound",
    "bothsound",      "voicesound",     "plugin",        "haltsound",    "halttheme",      "haltvoice",
    "bootscript",     "opensetfile",    "closesetfile",  "sendtoscene",  "setscript",      "scenescript",
    "paintingscript", "clut",           "cursor",        "debugger",     "puppetclear",    "closepuppetfile",
    "puppetspeak",    "puppetbevel",    "sendtopuppet",  "puppetscript", "castscript",     "sendtocast",
    "blacktoscreen",  "screentoblack",  "blackscreen",   "forceupdate",  "error",          "propscript",
    "sendtoprop",     "openshopfile",   "closeshopfile", "shopscript",   "sendtoshop",     "openstagefile",
    "closestagefile", "gotoflat",       "stagescript",   "flatscript",   "buttonscript",   "sendtopainting",
    "sendtoset",      "sendtobutton",   "sendtoflat",    "sendtostage",  "quit",           "turntodeg",
    "flushevents",    "puppetgrab",     "actorinstance", "propinstance", "savegame",       "opengame",
    "notedialog",     "drawstring",     "sendtoboot",    "mixclut",      "puppetscramble", "puppetsubtitle",
    "actorwarm",      "propwarm",       "shopwarm",      "castwarm",     "postscript",     "sendtopost",
    "serverscript",   "sendtoserver",   "actordelete",   "propdelete",   "netconnect",     "netdisconnect",
    "netbroadcast",   "netjoingroup",   "netleavegroup", "walkonpath",   "walktoxyz",      "walkonroad",
    "walkonframes",   "actorhide",      "prophide",      "reboot",       "actorlock",      "proplock",
    "shoplock",       "castlock",
};

// 16001..16056: built-in property words.
constexpr std::string_view kProperties[] = {
    "actorvisible",  "actordeg",    "actorxyz",   "actorxy",     "actoris3d",    "actorstar", "setvisible",
    "stagevisible",  "path",        "result",     "currentview", "actordist",    "propdist",  "actorpose",
    "propvisible",   "propdeg",     "propxyz",    "propxy",      "propis3d",     "propstar",  "actorset",
    "framerate",     "actorspeed",  "actorscale", "propview",    "propspeed",    "propset",   "propscale",
    "currentscene",  "variable",    "currentdeg", "propowner",   "wavevolume",   "currentcd", "camerahi",
    "actorturn",     "menuvisible", "soundpan",   "soundloop",   "soundvol",     "themevol",  "propvalue",
    "actorowner",    "actorvalue",  "keyaborts",  "pauseloop",   "pausecricket", "pausewalk", "puppetparam",
    "puppetvisible", "actorzclip",  "propzclip",  "puppetbase",  "themepan",     "setparam",  "stageparam",
};

// 20001..20121: built-in function words.
constexpr std::string_view kFunctions[] = {
    "random",          "pointx",
    "pointy",          "makepoint",
    "button",          "mouse",
    "stilldown",       "tick",
    "iswalk",          "isloop",
    "iscricket",       "countactors",
    "indextoactor",    "countsounds",
    "indextosound",    "sounddone",
    "pointinpainting", "countpaintings",
    "countscenes",     "indextoscene",
    "sendtopostfx",    "indextopainting",
    "actorexists",     "propexists",
    "stringtonum",     "numtostring",
    "freemem",         "puppetevent",
    "countcasts",      "indextocast",
    "countprops",      "indextoprop",
    "countshops",      "indextoshop",
    "countflats",      "indextoflat",
    "flattoindex",     "currentflat",
    "pointinactor",    "pointinprop",
    "pointinset",      "pointinstage",
    "pointinbutton",   "countbuttons",
    "indextobutton",   "countpuppets",
    "indextopuppet",   "currentstage",
    "currentpuppet",   "type",
    "countglobals",    "indextoglobal",
    "currentset",      "findword",
    "substring",       "stringlength",
    "putword",         "optionkey",
    "shiftkey",        "commandkey",
    "calcvectx",       "calcvecty",
    "cameraxyz",       "playerxyz",
    "machinetype",     "machinespeed",
    "fileexists",      "questiondialog",
    "textdialog",      "hittest",
    "calcdeg",         "calcturn",
    "starxyz",         "frame",
    "counttracks",     "indextotrack",
    "currentsound",    "currentvoice",
    "currenttheme",    "soundrate",
    "calcdist",        "calcmod",
    "actionframe",     "sendtoactorfx",
    "sendtoscenefx",   "sendtopuppetfx",
    "sendtocastfx",    "sendtopropfx",
    "sendtoshopfx",    "sendtopaintingfx",
    "sendtosetfx",     "sendtobuttonfx",
    "sendtoflatfx",    "sendtostagefx",
    "sendtobootfx",    "scenexyz",
    "voicedone",       "pluginfx",
    "walkdest",        "sendtoserverfx",
    "indextocricket",  "indextoloop",
    "indextowalk",     "countcrickets",
    "countloops",      "countwalks",
    "countbevels",     "sqrt",
    "pluginexists",    "networkon",
    "netcountmembers", "netindextomember",
    "netourid",        "netmessagesender",
    "netmessagegroup", "roadahead",
    "stringwidth",     "countviews",
    "indextoview",     "sysmem",
    "heapsize",
};

// 24001..24021: screen-transition words.
constexpr std::string_view kTransitions[] = {
    "barndoorclose", "barndooropen", "irisclose", "irisopen", "scrolldown", "scrollup",     "scrollright",
    "scrolleft",     "venetian",     "wipedown",  "wipeup",   "wiperight",  "wipeleft",     "plain",
    "turnright",     "turnleft",     "turnup",    "turndown", "nodraw",     "turnhalfleft", "turnhalfright",
};

std::unordered_map<uint16_t, std::string_view> BuildTable() {
    const WordGroup groups[] = {
        {4001, kKeywords, std::size(kKeywords)},    {8001, kOperators, std::size(kOperators)},
        {12001, kCommands, std::size(kCommands)},   {16001, kProperties, std::size(kProperties)},
        {20001, kFunctions, std::size(kFunctions)}, {24001, kTransitions, std::size(kTransitions)},
    };
    std::unordered_map<uint16_t, std::string_view> table;
    table.emplace(kOpBlank, " ");
    for (const WordGroup& g : groups)
        for (size_t i = 0; i < g.count; ++i) table.emplace(static_cast<uint16_t>(g.first + i), g.words[i]);
    return table;
}

} // namespace

const std::unordered_map<uint16_t, std::string_view>& Opcodes() {
    static const std::unordered_map<uint16_t, std::string_view> table = BuildTable();
    return table;
}

std::string_view OpcodeWord(uint16_t op) {
    const auto& table = Opcodes();
    auto it = table.find(op);
    return it == table.end() ? std::string_view() : it->second;
}

} // namespace vk
