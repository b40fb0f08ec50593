#include <gtest/gtest.h>

#include <memory>

#include "core/rid_owner.h"

namespace {

struct RidTexture : RID_Data {
    int width = 0;
};
struct Body : RID_Data {};

// Every test starts from a counter as the engine's set-up leaves it.
class RIDTest : public ::testing::Test {
protected:
    void SetUp() override { RID_OwnerBase::init_rid(); }
    void TearDown() override { RID_OwnerBase::init_rid(); }
};

TEST_F(RIDTest, IdsStartAtTwoAndCountUp) {
    RID_Owner<RidTexture> owner;
    RidTexture a, b;
    RID ra = owner.make_rid(&a);
    RID rb = owner.make_rid(&b);
    EXPECT_EQ(ra.get_id(), 2u);
    EXPECT_EQ(rb.get_id(), 3u);
    EXPECT_EQ(a.get_id(), 2u);
    EXPECT_EQ(a.get_owner(), &owner);
    EXPECT_EQ(owner.getornull(ra), &a);
    owner.free(ra);
    owner.free(rb);
}

TEST_F(RIDTest, CounterAtZeroOrWrappingGivesZeroForever) {
    struct Case {
        uint32_t start;
        uint32_t first_id;
    };
    const Case cases[] = {{0, 0}, {4294967295u, 0}};
    for (const Case& c : cases) {
        RID_OwnerBase::set_rid_counter(c.start);
        RID_Owner<RidTexture> owner;
        RidTexture a, b;
        EXPECT_EQ(owner.make_rid(&a).get_id(), c.first_id);
        EXPECT_EQ(RID_OwnerBase::get_rid_counter(), 0u);
        EXPECT_EQ(owner.make_rid(&b).get_id(), 0u);
        EXPECT_EQ(RID_OwnerBase::get_rid_counter(), 0u);
        // Id 0 handles still resolve to their own records.
        EXPECT_EQ(owner.getornull(RID(&b)), &b);
    }
}

TEST_F(RIDTest, EqualityAndOrderFollowTheRecordNotTheId) {
    RID_Owner<RidTexture> owner;
    RidTexture recs[2];
    RID r0 = owner.make_rid(&recs[0]);
    RID r1 = owner.make_rid(&recs[1]);
    RID copy = r0;
    EXPECT_EQ(copy, r0);
    EXPECT_EQ(copy.get_id(), r0.get_id());
    EXPECT_NE(r0, r1);
    // recs[0] sits below recs[1]; order by address even though ids agree.
    EXPECT_LT(r0, r1);
    EXPECT_GT(r1, r0);
    EXPECT_EQ(RID().get_id(), 0u);
    EXPECT_FALSE(RID().is_valid());
    EXPECT_LT(RID(), r0);
}

TEST_F(RIDTest, ForeignEmptyAndReleasedHandlesAreNotOwned) {
    RID_Owner<RidTexture> textures;
    RID_Owner<Body> bodies;
    RidTexture t;
    Body b;
    RID rt = textures.make_rid(&t);
    RID rb = bodies.make_rid(&b);

    EXPECT_FALSE(textures.owns(RID()));
    EXPECT_EQ(textures.getornull(RID()), nullptr);
    EXPECT_FALSE(textures.owns(rb));
    EXPECT_EQ(textures.getornull(rb), nullptr);
    EXPECT_TRUE(textures.owns(rt));

    textures.free(rt);
    EXPECT_FALSE(textures.owns(rt)); // the record still exists here
    EXPECT_EQ(t.get_owner(), nullptr);
    EXPECT_EQ(textures.getornull(rt), nullptr);
    bodies.free(rb);
}

// The record behind a handle is destroyed and its memory handed to a new
// record: the old handle must be rejected without reading either record.
// Under ASan any read of the freed record fails the test.
TEST_F(RIDTest, StaleHandleIsRejectedWithoutTouchingTheRecord) {
    RID_Owner<RidTexture> owner;
    RidTexture* t = new RidTexture;
    RID stale = owner.make_rid(t);
    owner.free(stale);
    delete t;
    EXPECT_FALSE(owner.owns(stale));
    EXPECT_EQ(owner.getornull(stale), nullptr);
    EXPECT_EQ(stale.get_id(), 2u); // the handle's own copy, not the freed record's

    // A new record at the very same address is a different record.
    alignas(RidTexture) unsigned char storage[sizeof(RidTexture)];
    RidTexture* first = new (storage) RidTexture;
    RID old_handle = owner.make_rid(first);
    owner.free(old_handle);
    first->~RidTexture();
    RidTexture* second = new (storage) RidTexture;
    RID fresh = owner.make_rid(second);
    EXPECT_EQ(old_handle.get_data(), fresh.get_data());
    EXPECT_EQ(owner.getornull(fresh), second);
    EXPECT_EQ(owner.getornull(old_handle), nullptr);
    EXPECT_FALSE(owner.owns(old_handle));
    owner.free(fresh);
    second->~RidTexture();
}

TEST_F(RIDTest, OwnedListStaysEmpty) {
    RID_Owner<RidTexture> owner;
    RidTexture t;
    RID r = owner.make_rid(&t);
    List<RID> owned;
    owner.get_owned_list(&owned);
    EXPECT_EQ(owned.size(), 0);
    owner.free(r);
}

} // namespace
