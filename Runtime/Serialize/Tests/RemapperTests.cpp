/*
 * Checks that Remapper's list translation gives the same result as translating each pair alone.
 * Two remappers get the same history: "walked" takes the list in one call and "searched" takes its
 * entries one at a time. Their IDs, counters and records must then agree, also after removals. The
 * second test repeats this with a preallocated range.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <vector>
#include "Runtime/Serialize/Remapper.h"

namespace
{
// What one remapper has recorded, seen through its public answers.
void ExpectSameRecords(const Remapper& walked, const Remapper& searched, const std::vector<int32_t>& ids)
{
    // Equal counters mean that both have used up the same number of IDs, so a list call may not
    // skip or waste any.
    EXPECT_EQ(walked.GetNextInstanceID(), searched.GetNextInstanceID());
    EXPECT_EQ(walked.GetRecordedCount(), searched.GetRecordedCount());
    for (int32_t id : ids)
    {
        int32_t walkedFile = 0, walkedLocal = 0, searchedFile = 0, searchedLocal = 0;
        EXPECT_EQ(walked.InstanceIDToFileIdentifier(id, walkedFile, walkedLocal),
            searched.InstanceIDToFileIdentifier(id, searchedFile, searchedLocal));
        EXPECT_EQ(walkedFile, searchedFile) << id;
        EXPECT_EQ(walkedLocal, searchedLocal) << id;
    }
}
}

TEST(Remapper, ALoadsListOfLocalIdentifiersGetsTheIDsOfOneLookUpEach)
{
    // Pairs already known before the list: every fifth local identifier of
    // file 1 and a few of file 0 and file 2 on both sides of it.
    std::vector<std::pair<int32_t, int32_t>> known = {{0, 5}, {2, 1}, {0, 900}};
    // Local identifiers 0, 5 and so on up to 195. In the ascending list of 1 to 120, 24 entries
    // are thus known and 96 are new.
    for (int32_t local = 0; local < 200; local += 5)
        known.push_back({1, local});
    struct Case
    {
        const char* name;
        std::vector<int32_t> locals;
    };
    std::vector<int32_t> ascending;
    for (int32_t local = 1; local <= 120; ++local)
        ascending.push_back(local);
    std::vector<int32_t> descending(ascending.rbegin(), ascending.rend());
    const Case cases[] = {
        {"ascending", ascending},
        {"descending", descending},
        {"repeats and steps back", {3, 3, 4, 2, 10, 10, 9, 11, 5, 5}},
        {"gaps wider than the walk", {1, 2, 40, 41, 95, 96, 180, 181, 182, 500, 10000}},
        {"below and past every known pair", {-7, -1, 0, 199, 200, 201, 5000}},
        {"empty", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Remapper walked;
        Remapper searched;
        std::vector<int32_t> ids;
        for (const auto& [file, local] : known)
        {
            ids.push_back(walked.FileIdentifierToInstanceID(file, local));
            EXPECT_EQ(searched.FileIdentifierToInstanceID(file, local), ids.back());
        }
        // Filled with -5, so an entry that the call left unwritten would not match.
        std::vector<int32_t> got(c.locals.size(), -5);
        walked.FileIdentifiersToInstanceIDs(1, c.locals.data(), c.locals.size(), got.data());
        for (size_t i = 0; i < c.locals.size(); ++i)
        {
            // New IDs are handed out in list order here, so the list call must number its new
            // entries in that order too, even when the list descends.
            EXPECT_EQ(got[i], searched.FileIdentifierToInstanceID(1, c.locals[i])) << "local " << c.locals[i];
            ids.push_back(got[i]);
        }
        ExpectSameRecords(walked, searched, ids);
        // Entries recorded by the walk are found, and removed, one by one.
        for (size_t i = 0; i < c.locals.size(); i += 2)
        {
            walked.Remove(got[i]);
            searched.Remove(got[i]);
        }
        ExpectSameRecords(walked, searched, ids);
        // A removed pair is new again: it gets a new ID.
        for (size_t i = 0; i < c.locals.size(); ++i)
        {
            const int32_t again = walked.FileIdentifierToInstanceID(1, c.locals[i]);
            EXPECT_EQ(again, searched.FileIdentifierToInstanceID(1, c.locals[i]));
            const auto before = c.locals.begin() + ptrdiff_t(i);
            // True for a removed entry at its first place in the list. In the repeats case i = 4
            // is the first 10: the search through 3, 3, 4, 2 ends at `before`. Its new ID must be
            // higher, as IDs are not reused.
            if (i % 2 == 0 && std::find(c.locals.begin(), before, c.locals[i]) == before)
            {
                EXPECT_GT(again, got[i]) << "local " << c.locals[i];
                EXPECT_FALSE(walked.IsKnown(got[i]));
            }
        }
    }
}

TEST(Remapper, ALoadsListInsideAPreallocatedRangeRecordsOnlyWhatLiesOutsideIt)
{
    Remapper walked;
    Remapper searched;
    int32_t walkedStart = 0;
    int32_t searchedStart = 0;
    ASSERT_TRUE(walked.PreallocateRange(3, 10, walkedStart));
    ASSERT_TRUE(searched.PreallocateRange(3, 10, searchedStart));
    const std::vector<int32_t> locals = {1, 2, 10, 11, 12, -1, 4, 30};
    std::vector<int32_t> got(locals.size(), 0);
    walked.FileIdentifiersToInstanceIDs(3, locals.data(), locals.size(), got.data());
    for (size_t i = 0; i < locals.size(); ++i)
        EXPECT_EQ(got[i], searched.FileIdentifierToInstanceID(3, locals[i])) << "local " << locals[i];
    // Inside the range IDs are computed, two per local identifier: 1 gives start + 2.
    EXPECT_EQ(got[0], walkedStart + 2);
    // Only 11, 12, -1 and 30 lie outside the range and are recorded; 1, 2, 10 and 4 need no
    // record.
    EXPECT_EQ(walked.GetRecordedCount(), 4u);
    ExpectSameRecords(walked, searched, got);
    // File index -1 names no file.
    int32_t none = 1;
    const int32_t local = 1;
    walked.FileIdentifiersToInstanceIDs(-1, &local, 1, &none);
    EXPECT_EQ(none, 0);
}
