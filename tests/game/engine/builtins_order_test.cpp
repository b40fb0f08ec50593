// Every built-in name, spelt and ordered as the game's scripts expect them
// group by group, against what the hub actually registers.
#include <gtest/gtest.h>

#include <sstream>

#include "game/engine/session.h"

namespace engine {
namespace {

std::vector<std::string> nameList(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

const char* const kGroups[] = {
    // core
    "random sqrt stringtonum substring true false",
    // dispatch: after the send forms
    "cursor message",
    // timing
    "delay makeloop stoploop pauseloop isloop countloops indextoloop makecricket stopcricket pausecricket "
    "iscricket countcrickets indextocricket soundloop forceupdate",
    // puppet
    "openpuppetfile closepuppetfile currentpuppet puppetspeak puppetclear puppetbevel puppetevent countpuppets "
    "indextopuppet puppetbase puppetvisible puppetparam puppetscramble puppetsubtitle puppetgrab",
    // audio
    "currentvoice voicesound singlesound multiplesound bothsound dualsound haltsound haltvoice halttheme "
    "sounddone voicedone currentsound soundvol soundpan playtheme countsounds indextosound counttracks "
    "indextotrack opentrackfile closetrackfile",
    // pointer
    "makepoint pointx pointy mouse hittest result pointinactor pointinset pointinstage button flushevents "
    "mousedown drawstring stringwidth stilldown pointinbutton pointinprop",
    // helper
    "findword putword stringlength variable numtostring lowmemory heapsize stageparam setparam cameraxyz "
    "playerxyz currentdeg calcdeg calcmod calcdist calcvectx calcvecty currentcd notedialog questiondialog "
    "textdialog quit machinetype freemem sysmem tick frame menuvisible keyaborts countbevels path",
    // prop
    "propexists propis3d propdelete prophide propvisible propview propxy propxyz propset propscale propzclip "
    "propdist propspeed propowner propinstance propdeg countprops indextoprop error propvalue starxyz propstar",
    // scene: 88 names
    "opensetfile closesetfile currentset camerahi currentscene currentview setvisible stagevisible currentstage "
    "currentflat openstagefile closestagefile gotoflat flattoindex indextoflat countflats countscenes "
    "indextoscene countviews indextoview scenexyz countshops indextoshop countbuttons indextobutton "
    "countpaintings indextopainting roadahead playmovie actionframe openshopfile closeshopfile fileexists "
    "plain nodraw barndoorclose barndooropen irisclose irisopen scrolldown scrollup scrollright scrolleft "
    "venetian wipedown wipeup wiperight wipeleft turnright turnleft turnup turndown turnhalfleft turnhalfright "
    "screentoblack blacktoscreen blackscreen currenttheme framerate wavevolume themevol mixclut clut "
    "visualeffect hidecursor showcursor debugger exportclut propwarm actorwarm shopwarm propscript buttonscript "
    "scenescript flatscript stagescript bootscript postscript setscript paintingscript puppetscript castscript "
    "actorscript shopscript serverscript optionkey commandkey shiftkey",
    // actor
    "opencastfile closecastfile actorexists actordist actorinstance actordelete actorvisible actorhide "
    "actorset actorxyz actorxy actoris3d actorstar actordeg actorpose actorscale actorzclip actorspeed "
    "actorturn actorvalue actorowner countactors indextoactor countcasts indextocast walktostar walktoxyz "
    "walkonpath iswalk stopwalk pausewalk countwalks indextowalk walkdest turntodeg",
    // save
    "savegame opengame",
    // plug-in
    "plugin pluginfx",
};

TEST(BuiltinOrder, NamesAndGroupsInRegistrationOrder) {
    std::vector<std::string> want;
    for (const char* group : kGroups) {
        for (std::string& w : nameList(group)) want.push_back(std::move(w));
    }
    EXPECT_EQ(nameList(kGroups[8]).size(), 88u);
    auto s = NewSession(nullptr, nullptr);
    EXPECT_EQ(s->BuiltinOrder, want);
}

} // namespace
} // namespace engine
