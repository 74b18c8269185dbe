// Identifier maps: id layout and generations, first-in first-out reuse, kind marks, a full
// map, teardown with live objects, and inserts and lookups from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

#include "logcapture.h"
#include "zynlib/containers/autoidmap.h"

namespace {

using ZynLib::AutoIDMap;

// An object of a small-form map. Made without an id when asked, so tests can fill the map
// through Insert with one stand-in object.
struct Probe : ZynLib::IDBase<Probe, MemCategory(9), unsigned int> {
    explicit Probe(bool assign = true) {
        if (assign)
            AssignNewID();
    }
    void AssignAgain() { AssignNewID(); }
};

constexpr uint64_t kGenerationStep = uint64_t(1) << 18;
constexpr uint32_t kSmallSlotIds = 0x3FFFF;
constexpr uint32_t kPageSlots = 32768;

// Each test starts with a fresh map of its type and leaves none behind.
template <class T>
class FreshMap : public testing::Test {
protected:
    void SetUp() override {
        AutoIDMap<T>::Destroy();
        map = AutoIDMap<T>::Create();
    }
    void TearDown() override { AutoIDMap<T>::Destroy(); }

    AutoIDMap<T>* map = nullptr;
};

// The stand-in for raw insertions outlives the map, whose teardown clears the ids it holds.
class AutoIDMapTest : public FreshMap<Probe> {
protected:
    Probe filler{false};
};

TEST_F(AutoIDMapTest, FirstIdIsOneAndResolvesUntilItsObjectDies) {
    EXPECT_EQ(AutoIDMap<Probe>::Create(), map);
    {
        Probe a;
        EXPECT_EQ(a.GetID(), 1u);
        EXPECT_EQ(AutoIDMap<Probe>::FindSmallGlobal(1), &a);
        EXPECT_EQ(map->GetSmall(1), &a);
        EXPECT_EQ(map->GetUsedCount(), 1u);
        EXPECT_EQ(map->GetFreeCount(), kPageSlots - 1);
        EXPECT_EQ(map->GetAssignedCount(), 1u);
        EXPECT_EQ(map->GetHighestSlotID(), kSmallSlotIds);
    }
    EXPECT_EQ(map->GetSmall(1), nullptr);
    EXPECT_EQ(map->GetUsedCount(), 0u);
    EXPECT_EQ(map->GetPeakUsedCount(), 1u);
    EXPECT_EQ(map->GetFreeCount(), kPageSlots);
    EXPECT_EQ(map->GetHighestGeneration(), 1u);
}

// The returned slot joins the free list behind every other free slot, pages added later
// included, and comes back one generation up; its old id stays dead and cannot release it.
TEST_F(AutoIDMapTest, AReturnedSlotComesBackLastAndOneGenerationUp) {
    const uint64_t first = map->Insert(&filler);
    ASSERT_EQ(first, 1u);
    ASSERT_TRUE(map->Remove(first));
    for (uint64_t expected = 2; expected <= kPageSlots; ++expected)
        ASSERT_EQ(map->Insert(&filler), expected);
    // The second page was added on the way, behind the returned slot.
    Probe again(false);
    const uint64_t reused = map->Insert(&again);
    EXPECT_EQ(reused, first + kGenerationStep);
    EXPECT_EQ(map->Insert(&filler), kPageSlots + 1);

    EXPECT_EQ(map->Get(first), nullptr);
    EXPECT_FALSE(map->Remove(first));
    EXPECT_EQ(map->Get(reused), &again);
    EXPECT_TRUE(map->Remove(reused));
    EXPECT_FALSE(map->Remove(reused));
    EXPECT_EQ(map->GetUsedCount(), kPageSlots);
    EXPECT_EQ(map->GetAssignedCount(), kPageSlots + 2);
}

TEST_F(AutoIDMapTest, StaleAndMalformedIdsNeitherResolveNorReleaseAnything) {
    Probe live;
    Probe second;
    const uint64_t id = live.GetID();
    uint64_t stale;
    {
        Probe gone;
        stale = gone.GetID();
    }

    const uint64_t cases[] = {
        0,
        kGenerationStep,              // slot field 0
        id | (uint64_t(1) << 31),     // above the 13-bit generation field
        id | (uint64_t(1) << 32),
        id | (uint64_t(1) << 33),
        id | (uint64_t(1) << 34),     // past the 16 bits above the slot field
        id | (uint64_t(1) << 63),
        id + kGenerationStep,         // a generation the slot has not reached
        stale,
        5,                            // a slot never handed out
        kPageSlots * 3 + 1,           // on a page that does not exist
        kSmallSlotIds,
    };
    for (const uint64_t bad : cases) {
        EXPECT_EQ(map->Get(bad), nullptr) << std::hex << bad;
        EXPECT_FALSE(map->Remove(bad)) << std::hex << bad;
    }
    EXPECT_EQ(map->Get(id), &live);
    EXPECT_EQ(map->GetUsedCount(), 2u);
}

TEST_F(AutoIDMapTest, KindMarksNarrowTypedLookups) {
    Probe trade;
    Probe order;
    EXPECT_TRUE(map->SetKindMarks(trade.GetID(), ZynLib::kIDKindTrade));
    EXPECT_EQ(AutoIDMap<Probe>::FindTradeGlobal(trade.GetID()), &trade);
    EXPECT_EQ(AutoIDMap<Probe>::FindTradeGlobal(order.GetID()), nullptr);
    EXPECT_EQ(AutoIDMap<Probe>::Find(order.GetID()), &order);
    // Every required mark must be there, not just one of them.
    EXPECT_EQ(map->Get(trade.GetID(), ZynLib::kIDKindTrade | 0x4), nullptr);
    EXPECT_FALSE(map->SetKindMarks(order.GetID() + kGenerationStep, ZynLib::kIDKindTrade));
    EXPECT_EQ(AutoIDMap<Probe>::FindTradeGlobal(order.GetID()), nullptr);
}

// Objects that outlive their map must not hand ids to a map that no longer exists.
TEST_F(AutoIDMapTest, DestroyingTheMapTakesTheIdsOfLiveObjects) {
    auto survivor = std::make_unique<Probe>();
    Probe other;
    ASSERT_EQ(survivor->GetID(), 1u);
    AutoIDMap<Probe>::Destroy();
    EXPECT_EQ(AutoIDMap<Probe>::GetInstance(), nullptr);
    EXPECT_EQ(survivor->GetID(), 0u);
    EXPECT_EQ(other.GetID(), 0u);
    EXPECT_EQ(AutoIDMap<Probe>::Find(1), nullptr);
    survivor.reset();

    Probe next;   // makes a new map on first use
    EXPECT_EQ(next.GetID(), 1u);
    EXPECT_NE(AutoIDMap<Probe>::GetInstance(), nullptr);
}

TEST_F(AutoIDMapTest, AssigningTwiceKeepsTheFirstIdAndLeaksNoSlot) {
    TestLog::Capture capture;
    Probe a;
    a.AssignAgain();
    EXPECT_EQ(a.GetID(), 1u);
    EXPECT_EQ(map->GetUsedCount(), 1u);
    EXPECT_TRUE(capture.Heard("[IDBase::AssignNewID] The object already has the ID 1"));
}

// A small map with one free slot left (slot id 0x3FFFF, the last of the last page).
class AutoIDMapNearlyFullTest : public AutoIDMapTest {
protected:
    void SetUp() override {
        AutoIDMapTest::SetUp();
        for (uint32_t i = 1; i < kSmallSlotIds; ++i)
            ASSERT_EQ(map->Insert(&filler), i);
        ASSERT_EQ(map->GetFreeCount(), 1u);
    }
};

// With one free slot, every insertion takes that slot again, so its generation runs round.
TEST_F(AutoIDMapNearlyFullTest, GenerationWrapsAndKindMarksDieWithTheirObject) {
    uint64_t id = map->Insert(&filler);
    ASSERT_EQ(id, kSmallSlotIds);
    ASSERT_TRUE(map->SetKindMarks(id, ZynLib::kIDKindTrade));
    for (uint64_t generation = 1; generation <= 8192; ++generation) {
        ASSERT_TRUE(map->Remove(id));
        id = map->Insert(&filler);
        ASSERT_EQ(id, kSmallSlotIds | ((generation % 8192) << 18)) << generation;
    }
    EXPECT_EQ(id, kSmallSlotIds);
    EXPECT_EQ(map->GetHighestGeneration(), 8191u);
    EXPECT_EQ(map->Get(id), &filler);
    EXPECT_EQ(map->Get(id, ZynLib::kIDKindTrade), nullptr);
}

TEST_F(AutoIDMapNearlyFullTest, AFullMapRefusesUntilAnIdComesBack) {
    ASSERT_EQ(map->Insert(&filler), kSmallSlotIds);
    TestLog::Capture capture;
    EXPECT_EQ(map->Insert(&filler), 0u);
    EXPECT_TRUE(capture.Heard("AutoIDMap::Insert(): ID map is full, no free ID left"));
    EXPECT_EQ(map->GetUsedCount(), kSmallSlotIds);
    EXPECT_EQ(map->GetFreeCount(), 0u);

    ASSERT_TRUE(map->Remove(7));
    EXPECT_EQ(map->Insert(&filler), 7 + kGenerationStep);
}

using AutoIDMapNearlyFullDeathTest = AutoIDMapNearlyFullTest;

TEST_F(AutoIDMapNearlyFullDeathTest, AnObjectFindingTheMapFullEndsTheProcess) {
    EXPECT_EXIT(
        {
            TestLog::EchoLogToStderr();
            map->Insert(&filler);
            Probe late;
        },
        testing::ExitedWithCode(1079 & 0xFF),
        "AutoIDMap::Insert\\(\\): ID map is full, no free ID left(.|\n)*"
        "FATAL ERROR \\(version [0-9.]+\\): \\[IDBase::AssignNewID\\] Failed to assign an ID to the object\\.");
}

// The three id layouts: slot field width, generation just above it.
struct SmallProbe : ZynLib::IDBase<SmallProbe, MemCategory(38), int> {
    SmallProbe() { AssignNewID(); }
};
struct MassTrafficProbe : ZynLib::ExportableIDBase<MassTrafficProbe, MemCategory(26), unsigned long long> {
    using IDMapForm = ZynLib::MassTrafficIDForm;
    MassTrafficProbe() { AssignNewID(); }
};
struct UniverseProbe : ZynLib::ExportableIDBase<UniverseProbe, MemCategory(3), unsigned long long> {
    using IDMapForm = ZynLib::UniverseIDForm;
    UniverseProbe() { AssignNewID(); }
};

template <class T>
using AutoIDMapFormTest = FreshMap<T>;
using Forms = testing::Types<SmallProbe, MassTrafficProbe, UniverseProbe>;
TYPED_TEST_SUITE(AutoIDMapFormTest, Forms);

TYPED_TEST(AutoIDMapFormTest, SlotFieldAndGenerationSitWhereTheFormSays) {
    using Form = typename AutoIDMap<TypeParam>::Form;
    auto* map = this->map;
    EXPECT_EQ(map->GetHighestSlotID(), (1u << Form::SlotBits) - 1);
    TypeParam a;
    uint64_t staleId;
    {
        TypeParam b;
        EXPECT_EQ(uint64_t(a.GetID()), 1u);
        EXPECT_EQ(uint64_t(b.GetID()), 2u);
        staleId = uint64_t(b.GetID());
    }
    EXPECT_EQ(map->Get(1), &a);
    EXPECT_EQ(map->Get(1 | (uint64_t(1) << Form::SlotBits)), nullptr);
    EXPECT_EQ(map->Get(1 | (uint64_t(1) << (Form::SlotBits + 15))), nullptr);
    // Bits above the generation field are no second spelling of an id.
    for (uint32_t bit = Form::SlotBits + Form::GenerationBits; bit < 64; bit += 7)
        EXPECT_EQ(map->Get(1 | (uint64_t(1) << bit)), nullptr) << bit;
    EXPECT_EQ(map->Get(1 | (uint64_t(1) << 63)), nullptr);
    EXPECT_EQ(map->Get(staleId), nullptr);
    EXPECT_EQ(map->GetFreeCount(), (1u << Form::PageSlotsLog2) - 1);
}

// Writers make and destroy objects while readers look up a fixed set; nothing may be lost,
// duplicated or resolved to the wrong object, also while pages are added.
TEST_F(AutoIDMapTest, InsertsAndLookupsFromManyThreadsLoseNothing) {
    constexpr int kWriters = 6;
    constexpr int kReaders = 4;
    constexpr int kRounds = 3;
    constexpr int kPerRound = 3000;

    std::vector<std::unique_ptr<Probe>> stable;
    for (int i = 0; i < 1000; ++i)
        stable.push_back(std::make_unique<Probe>());

    std::atomic<int> writersLeft{kWriters};
    std::atomic<int> wrongLookups{0};
    std::atomic<int> readerPasses{0};
    std::vector<std::vector<std::unique_ptr<Probe>>> kept(kWriters);
    std::vector<std::thread> threads;

    for (int r = 0; r < kReaders; ++r)
        threads.emplace_back([&] {
            // At least one whole pass, however quickly the writers finish.
            do {
                for (const auto& probe : stable)
                    if (AutoIDMap<Probe>::FindSmallGlobal(probe->GetID()) != probe.get())
                        ++wrongLookups;
                ++readerPasses;
            } while (writersLeft.load() > 0);
        });
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            for (int round = 0; round < kRounds; ++round) {
                std::vector<std::unique_ptr<Probe>> made;
                for (int i = 0; i < kPerRound; ++i)
                    made.push_back(std::make_unique<Probe>());
                std::vector<uint64_t> released;
                for (size_t i = 0; i < made.size(); ++i) {
                    if (AutoIDMap<Probe>::FindSmallGlobal(made[i]->GetID()) != made[i].get())
                        ++wrongLookups;
                    if (i % 2) {
                        released.push_back(made[i]->GetID());
                        made[i].reset();
                    } else {
                        kept[w].push_back(std::move(made[i]));
                    }
                }
                // Other writers may already have taken these slots again; the old ids stay dead.
                for (uint64_t id : released)
                    if (AutoIDMap<Probe>::FindSmallGlobal(id) != nullptr)
                        ++wrongLookups;
            }
            --writersLeft;
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(wrongLookups.load(), 0);
    EXPECT_GE(readerPasses.load(), kReaders);
    size_t live = stable.size();
    std::unordered_set<uint64_t> ids;
    for (const auto& probe : stable)
        ids.insert(probe->GetID());
    for (const auto& list : kept)
        for (const auto& probe : list) {
            ++live;
            EXPECT_TRUE(ids.insert(probe->GetID()).second) << probe->GetID();
            EXPECT_EQ(map->Get(probe->GetID()), probe.get());
        }
    EXPECT_EQ(map->GetUsedCount(), live);
    EXPECT_EQ(map->GetAssignedCount(), stable.size() + uint64_t(kWriters) * kRounds * kPerRound);
    EXPECT_EQ((map->GetUsedCount() + map->GetFreeCount()) % kPageSlots, 0u);
}

}  // namespace
