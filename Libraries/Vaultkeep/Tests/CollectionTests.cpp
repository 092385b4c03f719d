/*
 * Saves lists, sets, queues, stacks, dictionaries and arrays, loads them back, and checks both the
 * values and the bytes that reach the file. The parameterized suite runs its tests plain, with AES
 * and with XOR by adding the cipher's parameters to each identifier. The unparameterized tests use
 * plain entries to pin down byte layouts, then overwrite chosen bytes and expect a particular
 * error code. Byte offsets are worked out by hand from the entry layout, so they hold only for a
 * file whose first entry has a one-letter tag.
 */
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unordered_set>
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Bytes = std::vector<uint8_t>;

struct Cipher
{
    // Becomes the last part of the test name, so it has to be unique and made of characters gtest
    // accepts there.
    const char* name;
    const char* parameters; // appended to the identifier
    int marker;             // 0: none
};
const Cipher kCiphers[] = {
    {"plain", "", 0},
    {"AES", "&encrypt=true&encryptiontype=AES128", 127},
    {"XOR", "&encrypt=true&encryptiontype=obfuscate", 121},
};

// The bytes after the entry's header, up to the terminator.
Bytes BodyOf(const Bytes& file, size_t headerLength)
{
    // 7E, the one-letter tag (2 bytes), the length (4).
    size_t start = 1 + 2 + 4 + headerLength;
    // Takes everything up to the last byte, so the file must hold a single entry. A header of 6
    // makes the body start at offset 13.
    return Bytes(file.begin() + start, file.end() - 1);
}

// Reads a little-endian 32-bit value; the caller must make sure that four bytes exist from `at`
// on. Each byte is widened to unsigned before its shift, because a byte of 128 or more shifted by
// 24 would not fit a signed int.
int32_t Le32At(const Bytes& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}
}

// Runs each TEST_P once per entry of kCiphers. gtest builds a new fixture for every run, so each
// run has its own folder object.
class Vx2Collections : public testing::TestWithParam<Cipher>
{
protected:
    // All entries go to the same file "c" and differ only by tag. The parameters begin with "&",
    // so they must follow an existing "?name=value" pair.
    std::string Id(const char* tag) const { return std::string("c?tag=") + tag + GetParam().parameters; }
    Vx2Folder folder;
};

TEST_P(Vx2Collections, EveryKindRoundTrips)
{
    const std::vector<std::string> strings = {"a", "bb", "\xc3\xa9"};
    ASSERT_EQ(kVx2Ok, Vx2::Save(Vector3f(1, 2, 3), Id("v")));
    ASSERT_EQ(kVx2Ok, Vx2::SaveArray(std::vector<int32_t>{1, 2, 3}, Id("arr")));
    Vx2Array2D<std::string> grid{2, 3, {"00", "01", "02", "10", "11", "12"}};
    ASSERT_EQ(kVx2Ok, Vx2::Save2DArray(grid, Id("grid")));
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(strings, Id("list")));
    ASSERT_EQ(kVx2Ok, Vx2::SaveHashSet(std::set<std::string>{"x", "y"}, Id("set")));
    ASSERT_EQ(kVx2Ok, Vx2::SaveQueue(std::deque<std::string>{"front", "back"}, Id("queue")));
    ASSERT_EQ(kVx2Ok, Vx2::SaveStack(std::vector<std::string>{"a", "b", "c"}, Id("stack")));
    ASSERT_EQ(kVx2Ok, Vx2::SaveDictionary(std::map<std::string, int32_t>{{"one", 1}, {"two", 2}}, Id("dict")));
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{}, Id("empty")));

    Vector3f v;
    ASSERT_EQ(kVx2Ok, Vx2::Load(Id("v"), v));
    EXPECT_TRUE(v == Vector3f(1, 2, 3));
    std::vector<int32_t> arr;
    ASSERT_EQ(kVx2Ok, Vx2::LoadArray(Id("arr"), arr));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), arr);
    Vx2Array2D<std::string> gridBack;
    ASSERT_EQ(kVx2Ok, Vx2::Load2DArray(Id("grid"), gridBack));
    EXPECT_EQ(2, gridBack.length0);
    EXPECT_EQ(3, gridBack.length1);
    EXPECT_EQ("12", gridBack.At(1, 2));
    std::vector<std::string> list;
    ASSERT_EQ(kVx2Ok, Vx2::LoadList(Id("list"), list));
    EXPECT_EQ(strings, list);
    // Saved from a std::set and loaded into an unordered one: the entry does not depend on which
    // set container the caller uses.
    std::unordered_set<std::string> set;
    ASSERT_EQ(kVx2Ok, Vx2::LoadHashSet(Id("set"), set));
    EXPECT_EQ((std::unordered_set<std::string>{"x", "y"}), set);
    std::deque<std::string> queue;
    ASSERT_EQ(kVx2Ok, Vx2::LoadQueue(Id("queue"), queue));
    EXPECT_EQ("front", queue.front());
    std::vector<std::string> stack;
    ASSERT_EQ(kVx2Ok, Vx2::LoadStack(Id("stack"), stack));
    EXPECT_EQ("c", stack.back());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), stack);
    std::map<std::string, int32_t> dict;
    ASSERT_EQ(kVx2Ok, Vx2::LoadDictionary(Id("dict"), dict));
    EXPECT_EQ((std::map<std::string, int32_t>{{"one", 1}, {"two", 2}}), dict);
    // `list` still holds three strings from the earlier load, so this also proves that loading an
    // empty list clears the target.
    ASSERT_EQ(kVx2Ok, Vx2::LoadList(Id("empty"), list));
    EXPECT_TRUE(list.empty());

    // The whole-file read sees every entry, decrypted by its marker.
    Vx2Data data;
    // No tag is given, as the whole file is wanted. "x=y" only fills the first parameter place, so
    // that the cipher's "&..." text can follow it. The nine saves above used nine different tags,
    // hence nine entries.
    ASSERT_EQ(kVx2Ok, Vx2::LoadAll(std::string("c?x=y") + GetParam().parameters, data));
    EXPECT_EQ(9u, data.loadedData.size());
    std::vector<std::string> stackFromData;
    ASSERT_EQ(kVx2Ok, data.LoadStack("stack", stackFromData));
    EXPECT_EQ("c", stackFromData.back());
    std::map<std::string, int32_t> dictFromData;
    ASSERT_EQ(kVx2Ok, data.LoadDictionary("dict", dictFromData));
    EXPECT_EQ(dict, dictFromData);
    std::vector<std::string> gridAsArray;
    // An entry saved as a two-dimensional array can also be taken out as a flat one; only the
    // status is checked here.
    ASSERT_EQ(kVx2Ok, data.LoadArray("grid", gridAsArray));
}

TEST_P(Vx2Collections, EmptyListBodyHasThePartSizes)
{
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{}, Id("e")));
    Bytes file = folder.Read("c");
    const Cipher& c = GetParam();
    // An encrypted entry has one extra byte, the marker, at the front of its header: 6 bytes
    // plain, 7 encrypted. The marker therefore sits at file offset 1 + 2 + 4 = 7.
    size_t header = (c.marker ? 1 : 0) + 1 + 1 + 4;
    if (c.marker)
    {
        EXPECT_EQ(c.marker, file[7]);
    }
    Bytes body = BodyOf(file, header);
    if (!c.marker)
        EXPECT_EQ((Bytes{0, 0, 0, 0, 0}), body);
    else
    {
        int32_t n = Le32At(body, 0);
        // An encrypted body is a four-byte length followed by that many bytes. The plain body has
        // 5 bytes: AES pads them to one 16-byte block, while XOR keeps the size.
        EXPECT_EQ(c.marker == 127 ? 16 : 5, n);
        EXPECT_EQ(size_t(4 + n), body.size());
    }
}

// The generator turns the cipher's name into the suffix, giving names such as
// Ciphers/Vx2Collections.EveryKindRoundTrips/AES.
INSTANTIATE_TEST_SUITE_P(Ciphers, Vx2Collections, testing::ValuesIn(kCiphers), [](const auto& info) { return std::string(info.param.name); });

TEST(Vx2CollectionBodies, StoredOrderAndShapes)
{
    Vx2Folder folder;
    auto bodyAfterHeader = [&](const std::string& file, size_t header) { return BodyOf(folder.Read(file), header); };

    ASSERT_EQ(kVx2Ok, Vx2::SaveStack(std::vector<std::string>{"a", "b", "c"}, "s?tag=t"));
    // One zero byte, the count 3 as four little-endian bytes, then each string behind its length.
    // The stack is stored in the vector's order, not reversed.
    EXPECT_EQ((Bytes{0, 3, 0, 0, 0, 1, 'a', 1, 'b', 1, 'c'}), bodyAfterHeader("s", 6));
    ASSERT_EQ(kVx2Ok, Vx2::SaveQueue(std::deque<std::string>{"a", "b"}, "q?tag=t"));
    EXPECT_EQ((Bytes{0, 2, 0, 0, 0, 1, 'a', 1, 'b'}), bodyAfterHeader("q", 6));
    ASSERT_EQ(kVx2Ok, Vx2::SaveDictionary(std::map<std::string, uint8_t>{{"k", 9}}, "d?tag=t"));
    // A dictionary body starts with two zero bytes instead of one, and its header is 10 bytes long
    // because it carries a second four-byte type hash.
    EXPECT_EQ((Bytes{0, 0, 1, 0, 0, 0, 1, 'k', 9}), bodyAfterHeader("d", 10));
    ASSERT_EQ(kVx2Ok, Vx2::SaveArray(std::vector<uint8_t>{}, "a?tag=t"));
    EXPECT_EQ((Bytes{0, 0, 0, 0}), bodyAfterHeader("a", 6));

    Vx2Array2D<uint8_t> grid{2, 3, {1, 2, 3, 4, 5, 6}};
    ASSERT_EQ(kVx2Ok, Vx2::Save2DArray(grid, "g?tag=t"));
    // The rank comes first, then each dimension's upper bound (length less one, so 2 x 3 gives 1
    // and 2), then the elements row by row.
    EXPECT_EQ((Bytes{2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4, 5, 6}), bodyAfterHeader("g", 6));
    Vx2Array2D<uint8_t> flat{0, 3, {}};
    ASSERT_EQ(kVx2Ok, Vx2::Save2DArray(flat, "z?tag=t"));
    // A length of 0 is stored as upper bound -1, and the other bound is kept, so the 0 x 3 shape
    // survives without any elements.
    EXPECT_EQ((Bytes{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}), bodyAfterHeader("z", 6));
    Vx2Array2D<uint8_t> flatBack;
    ASSERT_EQ(kVx2Ok, Vx2::Load2DArray("z?tag=t", flatBack));
    EXPECT_EQ(0, flatBack.length0);
    EXPECT_EQ(3, flatBack.length1);

    // A one-dimensional array read as two-dimensional: its count is the rank.
    ASSERT_EQ(kVx2Ok, Vx2::SaveArray(std::vector<uint8_t>{1, 2, 3}, "one?tag=t"));
    // Has to exist before the load, whose message it catches.
    LogCapture log;
    Vx2Array2D<uint8_t> wrongRank;
    EXPECT_EQ(kVx2InvalidData, Vx2::Load2DArray("one?tag=t", wrongRank));
    EXPECT_TRUE(log.Contains("must have 2 dimensions, not 3 dimensions."));
}

TEST(Vx2CollectionBodies, CorruptCollectionsAreRefused)
{
    Vx2Folder folder;
    // Overwrites bytes in place without changing the file's size, so the entry's stored length
    // stays right and only the collection's own checks can refuse it.
    auto patchAndLoad = [&](const std::string& file, size_t at, const Bytes& patch, auto& out, auto load) {
        Bytes bytes = folder.Read(file);
        std::copy(patch.begin(), patch.end(), bytes.begin() + long(at));
        folder.Write(file, bytes);
        return load(out);
    };
    Vx2Array2D<uint8_t> grid{2, 3, {1, 2, 3, 4, 5, 6}};
    // Offset of the first upper bound, 17: the 7 bytes before the header, the 6-byte header and
    // the 4-byte rank.
    const size_t bounds = 1 + 2 + 4 + 6 + 4;
    struct Case { Bytes patch; Vx2Error expected; };
    // A length is the bound plus one. Bound -1 is a valid empty dimension, so -2 is the first bad
    // one; INT_MAX plus one no longer fits an int32. Bounds of 65536 are valid by themselves, but
    // ask for 4,295,098,369 elements where six bytes are stored.
    const Case cases[] = {
        {{0xFE, 0xFF, 0xFF, 0xFF}, kVx2InvalidData},                          // upper bound -2
        {{0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}, kVx2InvalidData},  // INT_MAX bounds
        {{0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00}, kVx2EndOfStream},  // 65537 x 65537 elements
    };
    for (const Case& c : cases)
    {
        // Saving again restores good bounds, since the previous case left its patch in the file.
        ASSERT_EQ(kVx2Ok, Vx2::Save2DArray(grid, "g?tag=t"));
        Vx2Array2D<uint8_t> out;
        EXPECT_EQ(c.expected, patchAndLoad("g", bounds, c.patch, out, [](auto& o) { return Vx2::Load2DArray("g?tag=t", o); }));
    }
    // The largest bounds of four-byte elements: the element count times the
    // element size passes 2^63 and must still be refused, not wrap.
    Vx2Array2D<int32_t> wide{2, 3, {1, 2, 3, 4, 5, 6}};
    ASSERT_EQ(kVx2Ok, Vx2::Save2DArray(wide, "w?tag=t"));
    Vx2Array2D<int32_t> wideBack;
    EXPECT_EQ(kVx2EndOfStream, patchAndLoad("w", bounds, Bytes{0xFD, 0xFF, 0xFF, 0x7F, 0xFD, 0xFF, 0xFF, 0x7F}, wideBack,
                                   [](auto& o) { return Vx2::Load2DArray("w?tag=t", o); }));
    // A dictionary that repeats a key.
    ASSERT_EQ(kVx2Ok, Vx2::SaveDictionary(std::map<std::string, uint8_t>{{"a", 1}, {"b", 2}}, "d?tag=t"));
    std::map<std::string, uint8_t> dict;
    // Offset 27 is the second key's letter: 7 bytes before the header, 10 of header, 2 zero bytes,
    // 4 of count, 3 for the first pair and 1 for the key's length. Turning 'b' into 'a' repeats
    // the first key.
    EXPECT_EQ(kVx2InvalidArgument, patchAndLoad("d", 1 + 2 + 4 + 10 + 2 + 4 + 3 + 1, Bytes{'a'}, dict, [](auto& o) { return Vx2::LoadDictionary("d?tag=t", o); }));
}
