#include "project/sample_disc/sample_game.h"

#include <vector>

#include "tests/support/asset_files.h"
#include "tests/support/audio_writer.h"
#include "tests/support/container_writer.h"
#include "tests/support/script_assembler.h"
#include "tests/support/set_file.h"

namespace sample_disc {
namespace {

using orvik::test::ByteOrder;

// A w × h sprite painted in one palette index.
std::string Solid(int w, int h, int index) {
    return orvik::test::SpriteFromPixels(w, h, std::vector<int>(static_cast<size_t>(w * h), index));
}

// The boot script. A cold boot runs boot() and then advanceday(), which
// opens the harbour with Marina and the lamp in it. Each click walks Marina,
// plays the door and swaps the rooms; the globals let a player see it
// happen ("rooms" counts the changes, "walking" tells that a walk began).
std::string BootScript() {
    return "code boot()\n"
           " global rooms\n"
           " global walking\n"
           " global atbeacon\n"
           " rooms = 0\n"
           " atbeacon = 0\n"
           " walking = 0\n"
           "endcode\n"
           "code advanceday()\n"
           " opensetfile(\"Harbour.set\")\n"
           " opencastfile(\"Crew.cst\")\n"
           " openshopfile(\"House.shp\")\n"
           " opentrackfile(\"Room.sfx\")\n"
           " actorvisible(\"marina\", 1)\n"
           " actorxy(\"marina\", 20, 60)\n"
           " propvisible(\"lamp\", 1)\n"
           " propxy(\"lamp\", 100, 30)\n"
           "endcode\n"
           "code mousedown(p)\n"
           " walktoxyz(\"marina\", " +
           std::to_string(kWalkX) +
           ")\n"
           " walking = iswalk(\"marina\")\n"
           " singlesound(\"door\")\n"
           " rooms = rooms + 1\n"
           " if atbeacon = 0\n"
           "  atbeacon = 1\n"
           "  opensetfile(\"Beacon.set\")\n"
           " else\n"
           "  atbeacon = 0\n"
           "  opensetfile(\"Harbour.set\")\n"
           " endif\n"
           "endcode\n";
}

std::string BootFile() {
    orvik::test::ContainerWriter boot;
    boot.add("head");
    boot.add(orvik::test::AssembleScript(BootScript()));
    return boot.build();
}

// A room: one set of one scene with one view in a single colour.
std::string Room(const std::string& set, const std::string& scene, const char* view, int picture) {
    orvik::test::SetFilePlan plan;
    plan.name = set;
    plan.scenes = {{scene, {{view, 0, picture}}, ""}};
    plan.frameWidth = kViewWidth;
    plan.frameHeight = kViewHeight;
    return orvik::test::SetFile(plan);
}

// Marina: one pose of one 6 × 12 sprite. She stands at a screen place, so
// her walk runs in the walk table without moving her picture.
std::string Crew() {
    orvik::test::CastWriter cast;
    const int body = cast.add(Solid(6, 12, kMarinaColour));
    cast.member("Marina", {{"stand", {{body, 0, 0, 0, 0}}, {}, {}}});
    return cast.build();
}

// The lamp: one state of one 4 × 8 sprite, in the house shop, whose props
// the runtime draws over a set's view at screen places (other shops' props
// show only placed in the set's world).
std::string House() {
    orvik::test::ShopWriter shop;
    const int lit = shop.add(Solid(4, 8, kLampColour));
    shop.group("Lamp", {orvik::test::ShopStatePlan{"Idle", {{lit, 0, 100}}, {}, {}}});
    return shop.build();
}

// The door: a one-shot sound of a short rising ramp.
std::string Sounds() {
    std::string pcm;
    for (int i = 0; i < 64; ++i) pcm.push_back(static_cast<char>(0x40 + i));
    orvik::test::ContainerWriter w;
    w.add(orvik::test::bank_head(ByteOrder::Little, 3, 0, 1, ""));
    w.add(orvik::test::bank_one_shot_table(ByteOrder::Little, {{2, "Door"}}));
    w.add(orvik::test::audio_literal8(11025, pcm, ByteOrder::Little));
    return w.build();
}

} // namespace

std::map<std::string, std::string> SampleGameFiles() {
    return {
        {"bootfile", BootFile()},
        {"harbour.set", Room("Harbour", "Dock", kHarbourView, kHarbourPicture)},
        {"beacon.set", Room("Beacon", "Tower", kBeaconView, kBeaconPicture)},
        {"crew.cst", Crew()},
        {"house.shp", House()},
        {"room.sfx", Sounds()},
    };
}

} // namespace sample_disc
