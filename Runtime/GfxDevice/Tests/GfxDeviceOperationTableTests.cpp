/*
 * Walks the operation table twice to hold it to its numbering. The first test checks each entry's
 * order, threadable flag and name, and the second groups names by command id. Both get the array
 * and its length from GetGfxOperationTable, which sets count.
 */
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include "Runtime/GfxDevice/GfxDeviceOperationTable.h"

TEST(GfxDeviceOperationTable, OrdersAreContiguousAndNamesUnique)
{
    size_t count = 0;
    const GfxOperationInfo* ops = GetGfxOperationTable(count);
    ASSERT_EQ(count, 187u); // orders 2-188; the destructor pair is not listed
    std::set<std::string> names;
    int required = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Index 0 holds order 2 and index 186 holds order 188, so an inserted or dropped entry
        // fails here from that point on.
        EXPECT_EQ(ops[i].order, int(i) + 2) << ops[i].name;
        EXPECT_EQ(ops[i].threadable, ops[i].order >= 183) << ops[i].name;
        EXPECT_TRUE(names.insert(ops[i].name).second) << ops[i].name;
        // The bool adds 0 or 1. Threadable entries, orders 183 and up, are left out of the 91 even
        // when required.
        required += ops[i].required && !ops[i].threadable;
    }
    EXPECT_EQ(required, 91);
}

TEST(GfxDeviceOperationTable, CommandIdsAreInRangeAndSharedOnlyByRecordingForms)
{
    size_t count = 0;
    const GfxOperationInfo* ops = GetGfxOperationTable(count);
    std::map<int, std::set<std::string>> byCommand;
    for (size_t i = 0; i < count; ++i)
    {
        // Entries with command 0 would fail the range check below, and grouping them would look
        // like one widely shared command.
        if (ops[i].command == 0)
            continue;
        EXPECT_GE(ops[i].command, 10001) << ops[i].name;
        EXPECT_LE(ops[i].command, 10163) << ops[i].name;
        byCommand[ops[i].command].insert(ops[i].name);
    }
    // The recording forms write the command of the operation they record;
    // PresentToTarget and PresentFrame share the present command.
    const std::map<int, std::set<std::string>> shared = {
        {10012, {"RecordSetBlendState", "SetBlendState"}},
        {10023, {"RecordSetMaterial", "SetMaterial"}},
        {10024, {"RecordSetColor", "SetColor"}},
        {10044, {"RecordEnableFog", "EnableFog"}},
        {10075, {"PresentFrame", "PresentToTarget"}},
    };
    for (const auto& [command, names] : byCommand)
    {
        const auto it = shared.find(command);
        if (it == shared.end())
            EXPECT_EQ(names.size(), 1u) << command;
        else
            EXPECT_EQ(names, it->second) << command;
    }
    // Commands the stream reserves are never used.
    for (int unused : {10002, 10007, 10096, 10098, 10106, 10156, 10161})
        EXPECT_EQ(byCommand.count(unused), 0u) << unused;
}
