/*
 * Feeds hand-built bit streams to CallRPCOnScripts and checks which script methods ran, with which
 * argument values, and what was logged. The scripts record what they receive in the shared g_Seen,
 * so a test has to clear it before making calls. EverythingStream supplies the bytes for the
 * argument tests, and Call supplies the message info that does not travel in the stream. The
 * script setup must have succeeded before a test runs, which the global environment takes care of.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/NetworkKit/BitStream.h"
#include "Platform/NetworkKit/StringCodec.h"
#include "Runtime/Network/RPCArguments.h"
#include "Runtime/Network/Tests/RPC/RPCTestScripts.h"
#include "Runtime/Objects/GameObject.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using namespace RPCTestScripts;

struct RPCEnvironment : testing::Environment
{
    void SetUp() override
    {
        std::string error;
        // A fatal failure here makes gtest skip the tests, with the startup error as the message.
        ASSERT_TRUE(StartRPCTestScripts(error)) << error;
    }
};
// Initialising this namespace-scope pointer registers the environment before RUN_ALL_TESTS. Gtest
// takes ownership of the object, so it must not be deleted here.
const testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new RPCEnvironment);

RPCCallInfo Call()
{
    // The first test expects these same values back in the trailing message info, so change both
    // together.
    RPCCallInfo call;
    call.senderPlayerID = 3;
    call.timestamp = 12.5;
    call.viewID = NetworkViewID{0, 42, 0};
    return call;
}

// The stream of Everything's arguments; `cut` leaves the last bytes off.
NetKit::BitStream EverythingStream(int32_t intCount = 3, float f = 2.5f, float vx = 1.0f)
{
    // The order of the writes has to match the parameter order of Everything, since the tests read
    // the values back by position.
    NetKit::BitStream s;
    s.Write(true);
    s.Write(int32_t(-9));
    s.Write(f);
    NetKit::EncodeString("hello", s);
    s.Write(int32_t(7));
    WriteNetworkViewID(NetworkViewID{2, 5, 1}, s);
    s.Write(vx);
    s.Write(2.0f);
    s.Write(3.0f);
    s.Write(0.0f);
    s.Write(0.0f);
    s.Write(0.0f);
    s.Write(1.0f);
    // Only the count varies: three elements follow whatever intCount says, which lets a caller
    // build a stream whose count and contents disagree.
    s.Write(intCount);
    s.AlignWriteToByteBoundary();
    for (int32_t k = 0; k < 3; ++k)
    {
        // Array elements travel in memory order.
        const int32_t value = 100 + k;
        s.WriteBytes(&value, 4);
    }
    s.Write(int32_t(3));
    s.AlignWriteToByteBoundary();
    // 200 is neither 0 nor 1, so it shows that a nonzero byte is turned into 1 on reading.
    const uint8_t bools[] = {0, 1, 200};
    s.WriteBytes(bools, 3);
    return s;
}
} // namespace

TEST(RPCArguments, EveryParameterTypeReadsFromTheStream)
{
    g_Seen = Seen();
    GameObject& go = MakeReceiver({g_Receiver});
    NetKit::BitStream s = EverythingStream();
    NetKit::BitStream in(s.GetData(), s.GetNumberOfBytesUsed());
    EXPECT_TRUE(CallRPCOnScripts(go, "Everything", in, Call()));
    ASSERT_EQ(g_Seen.calls, (std::vector<std::string>{"Everything"}));
    EXPECT_TRUE(g_Seen.b);
    EXPECT_EQ(g_Seen.i, -9);
    EXPECT_EQ(g_Seen.f, 2.5f);
    EXPECT_EQ(g_Seen.text, "hello");
    EXPECT_EQ(g_Seen.player, 7);
    EXPECT_EQ(g_Seen.viewID, (NetworkViewID{2, 5, 1}));
    EXPECT_EQ(g_Seen.v.y, 2.0f);
    EXPECT_EQ(g_Seen.q.w, 1.0f);
    EXPECT_EQ(g_Seen.ints, (std::vector<int32_t>{100, 101, 102}));
    EXPECT_EQ(g_Seen.bools, (std::vector<uint8_t>{0, 1, 1})) << "booleans read as 0 or 1";
    // The trailing message info reads nothing and tells the call.
    EXPECT_EQ(g_Seen.info.timestamp, 12.5);
    EXPECT_EQ(g_Seen.info.sender, 3);
    EXPECT_EQ(g_Seen.info.viewID, (NetworkViewID{0, 42, 0}));
}

// A sender may send any float: one that is not a number, or an infinite
// vector component, arrives as sent.
TEST(RPCArguments, FloatsThatAreNotFiniteArriveAsSent)
{
    g_Seen = Seen();
    GameObject& go = MakeReceiver({g_Receiver});
    NetKit::BitStream s = EverythingStream(3, std::nanf(""), -INFINITY);
    NetKit::BitStream in(s.GetData(), s.GetNumberOfBytesUsed());
    EXPECT_TRUE(CallRPCOnScripts(go, "Everything", in, Call()));
    ASSERT_EQ(g_Seen.calls, (std::vector<std::string>{"Everything"}));
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(g_Seen.f));
    EXPECT_EQ(g_Seen.v.x, -INFINITY);
    // The component after the infinite one still has its value, so reading carried on at the right
    // place.
    EXPECT_EQ(g_Seen.v.y, 2.0f);
}

TEST(RPCArguments, ABadStreamIsAParameterMismatchAndNoCall)
{
    g_Seen = Seen();
    GameObject& go = MakeReceiver({g_Receiver});
    const NetKit::BitStream good = EverythingStream();
    struct Row
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Row> rows;
    // Starts with an empty stream and stays below the full length, so no row holds the complete,
    // valid arguments.
    for (size_t cut = 0; cut < good.GetNumberOfBytesUsed(); cut += 3)
        rows.push_back({"cut short", std::vector<uint8_t>(good.GetData(), good.GetData() + cut)});
    // An array count past the bytes left, and a negative one.
    for (int32_t count : {4, -1, 0x40000000})
    {
        const NetKit::BitStream bad = EverythingStream(count);
        rows.push_back({"array count", std::vector<uint8_t>(bad.GetData(), bad.GetData() + bad.GetNumberOfBytesUsed())});
    }
    for (const Row& row : rows)
    {
        // A fresh capture for each row keeps one row's message from satisfying the next row's
        // check.
        LogCapture log;
        NetKit::BitStream in(row.bytes.data(), row.bytes.size());
        EXPECT_FALSE(CallRPCOnScripts(go, "Everything", in, Call())) << row.what;
        EXPECT_TRUE(log.Contains("Failed to invoke arriving RPC method because the parameters didn't match the "
                                 "function declaration. 'Everything' of 'RPCReceiver'."))
            << row.what << " (" << row.bytes.size() << " bytes)";
    }
    // g_Seen is not cleared between rows, so this one check covers them all.
    EXPECT_TRUE(g_Seen.calls.empty());

    // A parameter type an RPC cannot take.
    LogCapture log;
    NetKit::BitStream d;
    // The literal is a double, so the stream does hold a value of the declared type; the call is
    // refused because of the type, not for lack of data.
    d.Write(1.0);
    NetKit::BitStream in(d.GetData(), d.GetNumberOfBytesUsed());
    EXPECT_FALSE(CallRPCOnScripts(go, "TakesDouble", in, Call()));
    EXPECT_TRUE(log.Contains("'TakesDouble' of 'RPCReceiver'"));
    EXPECT_TRUE(g_Seen.calls.empty());
}

TEST(RPCArguments, TheSearchRunsOverTheScriptsInComponentOrder)
{
    const struct
    {
        const char* what;
        const char* name;
        std::vector<std::string> calls;
        bool result;
        const char* logged;
    } rows[] = {
        {"the first script's call ends the search", "Counted", {"first Counted"}, true, nullptr},
        {"a throwing first call passes to the second script", "Throws", {"second Throws"}, true, "thrown on purpose"},
        {"a method without the attribute stops the search", "NotMarked", {}, false,
         "RPC call failed because the function 'NotMarked' in 'RPCReceiver' does not have the RPC attribute."},
        {"no script has it", "Missing", {}, false,
         "RPC call failed because the function 'Missing' does not exist in any script attached to'Receiver'"},
    };
    // The order of this list matters: the rows expect g_Receiver to be tried before g_Second.
    GameObject& go = MakeReceiver({g_Receiver, g_Second});
    for (const auto& row : rows)
    {
        // Both the record and the stream are renewed per row, as a call adds to one and reads from
        // the other.
        g_Seen = Seen();
        LogCapture log;
        NetKit::BitStream s;
        s.Write(int32_t(55));
        NetKit::BitStream in(s.GetData(), s.GetNumberOfBytesUsed());
        EXPECT_EQ(CallRPCOnScripts(go, row.name, in, Call()), row.result) << row.what;
        EXPECT_EQ(g_Seen.calls, row.calls) << row.what;
        // A null entry means the call must log nothing at all, not merely lack a certain text.
        if (row.logged != nullptr)
            EXPECT_TRUE(log.Contains(row.logged)) << row.what;
        else
            EXPECT_EQ(log.Messages().size(), 0u) << row.what;
    }
}
