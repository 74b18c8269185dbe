// Extension requirement lists: sorted by id hash, repeated requirements merged upwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zynlib/extensions/extensiondb.h"
#include "zynlib/extensions/extensionrequirementlist.h"

namespace {

ExtensionRequirement Require(const char* id, int32_t version) {
    ExtensionRequirement requirement;
    requirement.id = id;
    requirement.idHash = ZynLib::FNV1Hash32(id);
    requirement.name = std::string("name of ") + id;
    requirement.SetVersion(version);
    return requirement;
}

std::vector<std::string> Ids(const ExtensionRequirementList& list) {
    std::vector<std::string> ids;
    for (const ExtensionRequirement& r : list)
        ids.push_back(r.id + "@" + r.versionText);
    return ids;
}

// One entry per extension and folder, with the highest version asked for in any order;
// the game folder's and the personal folder's extension of one id stay two entries.
TEST(ExtensionRequirementList, OneEntryPerExtensionAndFolderWithTheHighestVersion) {
    ExtensionRequirementList up;
    up.Add(Require("mod", 100));
    ExtensionRequirement second = Require("mod", 200);
    second.name = "not taken";
    up.Add(second);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].version, 200);
    EXPECT_EQ(up[0].versionText, "2.00");
    EXPECT_EQ(up[0].name, "name of mod");   // only the version changes

    ExtensionRequirementList down;
    down.Add(Require("mod", 200));
    down.Add(Require("mod", 100));
    down.Add(Require("mod", 200));
    EXPECT_EQ(Ids(down), (std::vector<std::string>{"mod@2.00"}));

    ExtensionRequirementList folders;
    ExtensionRequirement personal = Require("mod", 300);
    personal.personal = 1;
    folders.Add(personal);
    folders.Add(Require("mod", 100));
    personal.SetVersion(150);
    folders.Add(personal);
    folders.Add(Require("mod", 250));
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].personal, 0);
    EXPECT_EQ(folders[0].version, 250);
    EXPECT_EQ(folders[1].personal, 1);
    EXPECT_EQ(folders[1].version, 300);
}

TEST(ExtensionRequirementList, EntriesAreSortedByIdHashInAnyOrder) {
    const char* ids[] = {"alpha", "beta", "", "gamma"};
    int orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
    for (const auto& order : orders) {
        ExtensionRequirementList list;
        for (const int i : order)
            list.Add(Require(ids[i], 100 + i));
        ASSERT_EQ(list.size(), 4u);
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_LT(list[i - 1].idHash, list[i].idHash);
    }
    ExtensionRequirementList list;
    list.Add(Require("", 0));
    EXPECT_EQ(list[0].idHash, 2166136261u);
}

TEST(ExtensionRequirementList, BuiltFromTheDatabase) {
    ExtensionDB db;
    const ExtensionRequirement none = ExtensionRequirement::FromExtension(db, 3);
    EXPECT_EQ(none.idHash, 2166136261u);
    EXPECT_EQ(none.extensionIndex, 0);
    EXPECT_EQ(none.reserved, -1);
    EXPECT_EQ(none.secondFlag, 0);
    EXPECT_EQ(none.versionText, "0.00");
}

}  // namespace
