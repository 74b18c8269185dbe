// Tests for zynlib/db.h: items stay where they were built, clearing keeps one pool block,
// and every item is destroyed exactly once.
#include "zynlib/containers/db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr MemType kCategory = MemCategory(19);

int g_liveItems = 0;

// Long texts, so that a leaked or twice-freed string shows under the sanitizer.
class VolumeItem final : public ZynLib::DBDataItem<kCategory> {
public:
    explicit VolumeItem(const std::string& id)
        : DBDataItem(id, "{20001,1} raw name of the volume", "name of the volume " + id, "",
                     "description of the volume " + id, 7),
          detail("detail text long enough to live on the heap") {
        ++g_liveItems;
    }
    ~VolumeItem() override { --g_liveItems; }

    std::string detail;
};

class VolumeDB final : public ZynLib::DB<VolumeDB, VolumeItem, ZynLib::SimpleHashString, kCategory> {
public:
    VolumeItem& Add(const std::string& id) {
        return items_.try_emplace(ZynLib::SimpleHashString(id), id).first->second;
    }
    // Adds item_<first> .. item_<first + count - 1>.
    void AddRange(int first, int count) {
        for (int i = first; i < first + count; ++i)
            Add("volume_item_" + std::to_string(i));
    }
    size_t Capacity() const { return items_.capacity(); }
};

TEST(DB, ItemsAreKeyedByTheirHashedIdAndNeverMove) {
    g_liveItems = 0;
    VolumeDB db;
    const VolumeItem* first = &db.Add("volume_first");
    db.AddRange(0, 40);
    const auto found = db.GetItems().find(ZynLib::SimpleHashString("volume_first"));
    ASSERT_NE(found, db.GetItems().end());
    EXPECT_EQ(&found->second, first);
    EXPECT_EQ(first->GetKey(), ZynLib::SimpleHashString("volume_first"));
    EXPECT_EQ(first->GetID(), "volume_first");
    EXPECT_EQ(first->GetName(), "name of the volume volume_first");
    EXPECT_EQ(first->GetSourceExtension(), 7u);
    EXPECT_EQ(g_liveItems, 41);
}

TEST(DB, ClearDestroysTheItemsAndKeepsTheNewestBlockForTheNextImport) {
    g_liveItems = 0;
    VolumeDB db;
    db.AddRange(0, 16);  // blocks of 4, 4 and 8 nodes
    ASSERT_EQ(db.Capacity(), 16u);
    db.SetState(5);
    db.Clear();
    EXPECT_EQ(g_liveItems, 0);
    EXPECT_TRUE(db.GetItems().empty());
    EXPECT_EQ(db.GetState(), 0u);
    EXPECT_EQ(db.Capacity(), 8u);

    db.AddRange(100, 8);
    EXPECT_EQ(db.Capacity(), 8u);  // the kept block took them all
    db.Add("volume_one_more");
    EXPECT_EQ(db.Capacity(), 16u);
}

TEST(DB, ClearingAnEmptyDatabaseKeepsItsPoolAndStillResetsTheState) {
    VolumeDB db;
    struct Step {
        int items;  // added before the clear that empties it
        size_t capacity;
    } steps[] = {{0, 0}, {5, 4}, {0, 4}};
    for (const Step& s : steps) {
        db.AddRange(0, s.items);
        db.Clear();
        db.SetState(3);
        db.Clear();
        EXPECT_EQ(db.GetState(), 0u) << s.items;
        EXPECT_EQ(db.Capacity(), s.capacity) << s.items;
    }
}

TEST(DB, TeardownDestroysEveryItemOnce) {
    struct Case {
        const char* what;
        int before;    // items added before an optional clear
        bool cleared;
        int after;
    } cases[] = {
        {"never filled", 0, false, 0},
        {"items in several blocks", 16, false, 0},
        {"cleared and refilled", 16, true, 5},
        {"cleared and left empty", 9, true, 0},
    };
    for (const Case& c : cases) {
        g_liveItems = 0;
        {
            VolumeDB db;
            db.AddRange(0, c.before);
            if (c.cleared)
                db.Clear();
            db.AddRange(1000, c.after);
        }
        EXPECT_EQ(g_liveItems, 0) << c.what;
    }
}

}  // namespace
