#include "game/engine/world_links.h"

#include <gtest/gtest.h>

#include "game/engine/session.h"
#include "game/vk/cast.h"
#include "game/vk/shop.h"
#include "tests/game/engine/scripts.h"
#include "tests/support/asset_files.h"

namespace engine {
namespace {

TEST(WorldLinks, DispatchFindsLivePropsAndActorsByName) {
    orvik::test::ShopWriter shop;
    shop.group("Lamps", {});
    orvik::test::CastWriter cast;
    cast.member("Marina", {});
    ActorRuntime actors;
    PropRuntime props;
    props.AddShop("Room.SHP", vk::ReadShop(vk::Bytes::Copy(shop.build())).value);
    props.Instance("lamps", "Lamp1");
    actors.AddCast("Crew.CST", vk::ReadCast(vk::Bytes::Copy(cast.build())).value);
    actors.Instance("marina", "Twin");

    auto s = NewSession(nullptr, nullptr);
    ScriptDispatch& d = s->Dispatch;
    LinkLiveObjects(d, actors, props);
    const std::optional<PropLink> lamp = d.LiveProp("lamp1");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->Group, "Lamps");
    EXPECT_EQ(lamp->Shop, "room.shp");
    EXPECT_FALSE(d.LiveProp("ghost"));
    EXPECT_EQ(d.LiveActorCast("twin"), "crew.cst");
    EXPECT_FALSE(d.LiveActorCast("ghost"));

    // A send to the clone reaches its cast's main script.
    auto main = test::Inst("crew", "code wave()\nendcode");
    d.CastMains.Set("crew.cst", main);
    EXPECT_EQ(d.resolveTarget("sendtoactor", "Twin", "wave"), main);
}

} // namespace
} // namespace engine
