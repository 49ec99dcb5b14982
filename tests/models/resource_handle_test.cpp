/*
 * Checks the counting rules of shared resource handles, first on a minimal record type with a
 * registry of its own, then on real mesh parts and meshes. NewRecord lists a record with one
 * reference, copies add references, and the last release unlists the record and releases its
 * device data. Registry lookups return raw pointers with a reference already taken, so a handle
 * must adopt each result or the count must be lowered by hand. The probe tests share one release
 * counter, set to zero before each test, and one registry, expected to be empty after it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gfx/models/mesh.h"
#include "core/sys/resource_handle.h"
#include "model_test_support.h"

namespace {

struct ProbeRecord : ResourceRecord {
    // Declared here and defined after g_ProbeRegistry, because the registry's type needs this
    // struct first.
    static ResourceRegistry<ProbeRecord>& Registry();
    int value = 0;
};

ResourceRegistry<ProbeRecord> g_ProbeRegistry;
ResourceRegistry<ProbeRecord>& ProbeRecord::Registry() { return g_ProbeRegistry; }

int g_deviceReleases = 0;

class Probe : public ResourceHandle<ProbeRecord> {
public:
    Probe() = default;
    Probe(const Probe&) = default;
    Probe& operator=(const Probe&) = default;
    // The release has to happen in this destructor: once the base destructor runs, the Probe part
    // is gone and a virtual call no longer reaches the ReleaseDeviceData below.
    ~Probe() override { ReleaseData(); }
    void ReleaseDeviceData() override {
        ++g_deviceReleases;
        EXPECT_NE(shared, nullptr);  // still reachable while it runs
    }
};

class ResourceHandleTest : public ::testing::Test {
protected:
    void SetUp() override { g_deviceReleases = 0; }
    // Runs after the test's local handles are destroyed, so a reference that was taken and never
    // given back shows up here as a record still listed.
    void TearDown() override { EXPECT_EQ(g_ProbeRegistry.Count(), 0); }
};

}  // namespace

TEST_F(ResourceHandleTest, EmptyHandlesReleaseNothing) {
    {
        Probe empty;
        // The destructor releases this handle once more, so releasing an empty handle repeatedly
        // has to be harmless.
        empty.ReleaseData();
        EXPECT_TRUE(empty.IsEmpty());
        Probe copy(empty);
        EXPECT_TRUE(copy.IsEmpty());
    }
    EXPECT_EQ(g_deviceReleases, 0);
}

TEST_F(ResourceHandleTest, LastReleaseUnlistsFreesAndReleasesDeviceDataOnce) {
    Probe a;
    ProbeRecord* record = a.NewRecord();
    EXPECT_EQ(a.RefCount(), 1);
    Probe b(a);
    EXPECT_EQ(record->refCount.load(), 2);

    a.ReleaseData();
    EXPECT_TRUE(a.IsEmpty());  // empty although b still shares the record
    EXPECT_EQ(b.RefCount(), 1);
    EXPECT_TRUE(g_ProbeRegistry.Contains(record));
    EXPECT_EQ(g_deviceReleases, 0);

    b.ReleaseData();
    EXPECT_EQ(g_ProbeRegistry.Count(), 0);
    EXPECT_EQ(g_deviceReleases, 1);
}

TEST_F(ResourceHandleTest, SelfAssignmentKeepsTheRecord) {
    Probe a;
    a.NewRecord();
    Probe& alias = a;
    // An assignment that released first and shared afterwards would drop the only reference here
    // and free the record it is about to share.
    a = alias;
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(g_deviceReleases, 0);

    Probe b(a);
    // Both handles already share the record, so the count must end at 2 again: one reference
    // taken, one given back.
    b = a;  // same record through another handle
    EXPECT_EQ(a.RefCount(), 2);
}

TEST_F(ResourceHandleTest, AssignmentReleasesTheOldRecord) {
    Probe a, b;
    a.NewRecord()->value = 1;
    b.NewRecord()->value = 2;
    // Handle a held the only reference to record 1, which is therefore released at once, while
    // record 2 goes from one reference to two.
    a = b;
    EXPECT_EQ(g_deviceReleases, 1);
    EXPECT_EQ(a.shared->value, 2);
    EXPECT_EQ(b.RefCount(), 2);
    EXPECT_EQ(g_ProbeRegistry.Count(), 1);
}

TEST_F(ResourceHandleTest, RegistryListsNewestFirstAndFindsOldestFirstWhenAsked) {
    Probe a, b, c;
    a.NewRecord()->value = 1;
    b.NewRecord()->value = 2;
    c.NewRecord()->value = 1;
    EXPECT_EQ(g_ProbeRegistry.Front(), c.shared);
    std::vector<int> order;
    g_ProbeRegistry.ForEach([&](ProbeRecord& r) { order.push_back(r.value); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));

    // Two records match, those of a and c, so the search direction alone decides which one is
    // returned.
    auto isOne = [](const ProbeRecord& r) { return r.value == 1; };
    ProbeRecord* newest = g_ProbeRegistry.FindAndShare(isOne);
    EXPECT_EQ(newest, c.shared);
    ProbeRecord* oldest = g_ProbeRegistry.FindAndShare(isOne, true);
    EXPECT_EQ(oldest, a.shared);
    Probe holdNewest, holdOldest;
    // FindAndShare has already raised the count and adopting does not raise it again, so each
    // record ends at 2: its maker's reference and this one.
    holdNewest.AdoptSharedRecord(newest);
    holdOldest.AdoptSharedRecord(oldest);
    EXPECT_EQ(c.RefCount(), 2);
    EXPECT_EQ(a.RefCount(), 2);
}

TEST_F(ResourceHandleTest, LookupsNeverReviveARecordBeingReleased) {
    Probe a, b;
    ProbeRecord* record = a.NewRecord();
    b.NewRecord()->value = 7;
    record->refCount.store(0);  // as between the last decrement and the unlisting
    const auto any = [](const ProbeRecord&) { return true; };
    // Searching oldest first would reach a's record before b's, and the predicate accepts both.
    // Getting b's shows that a count of zero rules a record out.
    EXPECT_EQ(g_ProbeRegistry.FindAndShare(any, true), b.shared);
    // No handle adopts the result, so the reference taken by the lookup is returned by hand, and
    // likewise after ShareAll.
    b.shared->refCount.fetch_sub(1);
    EXPECT_EQ(g_ProbeRegistry.ShareAll(any), (std::vector<ProbeRecord*>{b.shared}));
    b.shared->refCount.fetch_sub(1);
    EXPECT_EQ(record->refCount.load(), 0);
    // Gives a its reference back, so that its destructor goes from 1 to 0 and releases the record
    // in the normal way.
    record->refCount.store(1);
}

TEST_F(ResourceHandleTest, ShareAllTakesAReferenceToEveryMatchNewestFirst) {
    Probe a, b, c;
    a.NewRecord()->value = 1;
    b.NewRecord()->value = 2;
    c.NewRecord()->value = 1;
    const std::vector<ProbeRecord*> ones = g_ProbeRegistry.ShareAll([](const ProbeRecord& r) { return r.value == 1; });
    EXPECT_EQ(ones, (std::vector<ProbeRecord*>{c.shared, a.shared}));
    EXPECT_EQ(a.RefCount(), 2);
    EXPECT_EQ(b.RefCount(), 1);
    EXPECT_EQ(c.RefCount(), 2);
    std::vector<Probe> held(ones.size());
    for (size_t i = 0; i < ones.size(); ++i) held[i].AdoptSharedRecord(ones[i]);
    // Destroying the two adopted handles brings both counts from 2 to 1. The original handles
    // remain, so no device data is released.
    held.clear();
    EXPECT_EQ(a.RefCount(), 1);
    EXPECT_EQ(c.RefCount(), 1);
    EXPECT_EQ(g_deviceReleases, 0);
}

TEST_F(ResourceHandleTest, AnUnlistedRecordIsStillReleased) {
    Probe a;
    ProbeRecord* record = a.NewRecord();
    // Remove tells whether the record was listed and leaves the references alone, so the second
    // call returns false and the handle still owns the record.
    EXPECT_TRUE(g_ProbeRegistry.Remove(record));
    EXPECT_FALSE(g_ProbeRegistry.Remove(record));
    a.ReleaseData();
    EXPECT_EQ(g_deviceReleases, 1);
}

TEST_F(ResourceHandleTest, CopiesFromManyThreadsKeepTheCount) {
    Probe shared;
    shared.NewRecord();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                // Each round takes two references and gives both back, so with four threads the
                // count moves between 1 and 9 and must finish at 1. A lost update would leave it
                // off or free the record early.
                Probe copy(shared);
                Probe other;
                other = copy;
            }
        });
    // Meanwhile records come and go on this thread.
    for (int i = 0; i < 2000; ++i) {
        // No other thread makes records and the search starts at the newest, so the lookup finds
        // the record just made. The handle found is destroyed before fresh, whose release is then
        // the last.
        Probe fresh;
        fresh.NewRecord();
        Probe found;
        if (ProbeRecord* r = g_ProbeRegistry.FindAndShare([](const ProbeRecord&) { return true; }))
            found.AdoptSharedRecord(r);
    }
    // The counts are settled only after every thread has ended.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(shared.RefCount(), 1);
    EXPECT_EQ(g_ProbeRegistry.Count(), 1);
}

using MeshHandleTest = ModelTest;

TEST_F(MeshHandleTest, CopyingAPartSharesItsFourRecords) {
    MeshPart part;
    ASSERT_TRUE(part.vertices.Create(3, Pnt2Format(), 32, false, false));
    ASSERT_TRUE(part.indices.Create(3, false, false));
    ASSERT_TRUE(part.colour.Create(4, 4, kTextureRgb, 1, false));
    ASSERT_TRUE(part.second.Create(4, 4, kTextureRgb, 1, false));
    {
        MeshPart copy = part;
        EXPECT_EQ(part.vertices.RefCount(), 2);
        EXPECT_EQ(part.indices.RefCount(), 2);
        EXPECT_EQ(part.colour.RefCount(), 2);
        EXPECT_EQ(part.second.RefCount(), 2);
    }
    EXPECT_EQ(part.vertices.RefCount(), 1);
    EXPECT_EQ(part.indices.RefCount(), 1);
    EXPECT_EQ(part.colour.RefCount(), 1);
    EXPECT_EQ(part.second.RefCount(), 1);
}

TEST_F(MeshHandleTest, MeshesShareRecordsAndCopyOverrides) {
    // The mesh registry is global and may list other meshes already, so the checks compare with
    // this starting count.
    const int before = g_MeshRegistry.Count();
    Mesh a;
    EXPECT_EQ(g_MeshRegistry.Count(), before + 1);  // a fresh record of its own
    a.shared->name = "body";
    TextureOverride o;
    o.partIndex = 3;
    // Overrides are a member of the Mesh itself, not of the shared record, so sharing the record
    // alone would not carry them over.
    a.overrides.push_back(o);

    Mesh b;
    b = a;
    EXPECT_EQ(b.shared, a.shared);
    EXPECT_EQ(a.RefCount(), 2);
    ASSERT_EQ(b.overrides.size(), 1u);
    EXPECT_EQ(b.overrides[0].partIndex, 3);
    EXPECT_EQ(g_MeshRegistry.Count(), before + 1);  // b's own record went

    Mesh c(a);
    EXPECT_EQ(a.RefCount(), 3);
    EXPECT_EQ(c.overrides.size(), 1u);
}
