/*
 * Writes sample structures to a byte vector with the binary write transfer and reads them back,
 * checking both the restored values and the raw bytes. One templated Transfer method per structure
 * drives both directions, so the order of its calls fixes the layout for writing and reading
 * alike. Other tests feed damaged bytes to the reader and count the messages that LogCapture
 * collects. The reference resolver is shared by the whole process, so the test that installs one
 * puts the previous one back.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/FieldNameConversion.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// Stand-in for an object reference field.
struct Ref
{
    int32_t id = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template<class T> void Transfer(T& t) { t.TransferPPtrID(id); }
    bool operator==(const Ref& o) const { return id == o.id; }
};

struct Point
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Point"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct Record
{
    bool enabled = false;
    uint8_t small = 0;
    int16_t medium = 0;
    int32_t number = 0;
    int64_t wide = 0;
    double precise = 0;
    std::string name;
    std::vector<int32_t> numbers;
    std::vector<Point> points;
    std::vector<std::string> tags;
    Ref reference;
    Ref strongReference;

    static const char* GetTypeString() { return "Record"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(small, "m_Small");
        // The bool and the byte take two bytes, so two bytes of padding follow; the int16_t below
        // is padded the same way, which puts m_Number on a 4-byte boundary.
        transfer.Align();
        transfer.Transfer(medium, "m_Medium");
        transfer.Align();
        transfer.Transfer(number, "m_Number");
        transfer.Transfer(wide, "m_Wide");
        transfer.Transfer(precise, "m_Precise");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(numbers, "m_Numbers");
        transfer.Transfer(points, "m_Points");
        transfer.Transfer(tags, "m_Tags");
        transfer.Transfer(reference, "m_Reference");
        transfer.Transfer(strongReference, "m_Strong", kStrongPPtrMask);
    }
    bool operator==(const Record& o) const
    {
        return enabled == o.enabled && small == o.small && medium == o.medium && number == o.number && wide == o.wide &&
            precise == o.precise && name == o.name && numbers == o.numbers && points == o.points && tags == o.tags &&
            reference == o.reference && strongReference == o.strongReference;
    }
};

Record MakeRecord()
{
    Record r;
    r.enabled = true;
    r.small = 200;
    r.medium = -1234;
    r.number = 123456789;
    // Needs more than 32 bits and a sign, so a truncated 64-bit transfer would not compare equal.
    r.wide = -(int64_t(1) << 40);
    r.precise = 3.25;
    r.name = "Main Camera";
    r.numbers = {1, -2, 3, 1 << 30};
    r.points = {{1.5f, 2.5f}, {-3, 4}};
    r.tags = {"a", "", "three"};
    // Both IDs are even because HalvingResolver divides by two; 41 would come back as 40.
    r.reference.id = 40;
    r.strongReference.id = 42;
    return r;
}

template<class T>
ByteVector Write(T& value, uint32_t flags = 0)
{
    ByteVector bytes;
    MemoryCacheWriter storage(bytes);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(storage);
    value.Transfer(transfer);
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// Returns what EndRead reports. After a full read of well-formed data this equals bytes.size(),
// which the round-trip tests use to show that nothing was left over.
template<class T>
size_t Read(T& value, const ByteVector& bytes, uint32_t flags = 0)
{
    MemoryCacheReader storage(bytes);
    BinaryReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
    value.Transfer(transfer);
    return transfer.GetCachedReader().EndRead();
}

struct VectorHolder
{
    // Starts non-empty, so an empty vector after a refused count proves that the reader cleared
    // it.
    std::vector<int32_t> values{7};
    template<class T> void Transfer(T& t) { t.Transfer(values, "values"); }
};
struct StringHolder
{
    std::string text = "keep";
    template<class T> void Transfer(T& t) { t.Transfer(text, "text"); }
};
struct Flag
{
    bool value = false;
    template<class T> void Transfer(T& t) { t.Transfer(value, "value"); }
};

// Reference resolver of one "file": path ID = instance ID / 2, file ID 0.
struct HalvingResolver : SerializedReferenceResolver
{
    int32_t FileIDToInstanceID(int32_t fileID, int32_t pathID) override { return fileID == 0 ? pathID * 2 : 0; }
    void InstanceIDToFileID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 0;
        pathID = instanceID / 2;
    }
};
}


TEST(BinaryTransfer, RoundTripsValuesStringsVectorsAndReferences)
{
    Record original = MakeRecord();
    ByteVector bytes = Write(original);
    // bool + byte + pad, int16 + pad, int32, int64, double, string 4+11+1 pad.
    EXPECT_EQ(bytes.size() % 4, 0u);
    Record copy;
    EXPECT_EQ(Read(copy, bytes), bytes.size());
    EXPECT_TRUE(copy == original);

    // Without the file flag a reference is its instance ID and a zero.
    int32_t stored[2];
    // The record ends with two references of eight bytes each, so m_Reference starts sixteen bytes
    // before the end.
    std::memcpy(stored, bytes.data() + bytes.size() - 16, 8);
    EXPECT_EQ(stored[0], 40);
    EXPECT_EQ(stored[1], 0);
}

TEST(BinaryTransfer, FileReferencesGoThroughTheResolver)
{
    HalvingResolver resolver;
    // Kept to be restored below: the new resolver is a local object, and the global pointer would
    // dangle once this test returns.
    SerializedReferenceResolver* previous = SetSerializedReferenceResolver(&resolver);
    Record original = MakeRecord();
    ByteVector bytes = Write(original, kReadWriteFromSerializedFile);
    int32_t stored[2];
    std::memcpy(stored, bytes.data() + bytes.size() - 16, 8);
    EXPECT_EQ(stored[0], 0);
    // Instance ID 40 halves to path ID 20 in file 0, and reading doubles it back to 40.
    EXPECT_EQ(stored[1], 20);
    Record copy;
    Read(copy, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(copy.reference.id, 40);
    EXPECT_EQ(copy.strongReference.id, 42);
    SetSerializedReferenceResolver(previous);

    // Path ID 0 is the null reference, whatever the resolver says.
    ByteVector nullReference(8, 0);
    Ref ref;
    ref.id = 5;
    Read(ref, nullReference, kReadWriteFromSerializedFile);
    EXPECT_EQ(ref.id, 0);
}

TEST(BinaryTransfer, CorruptCountsNeverAllocateOrReadPastTheData)
{
    struct Case
    {
        const char* name;
        int32_t count;
    };
    // At four bytes per element the eight bytes hold two: a count of 3 asks for 12 bytes, and
    // 0x7FFFFFFF times 4 does not even fit in 32 bits.
    const Case cases[] = {{"huge", 0x7FFFFFFF}, {"negative", -1}, {"one too many", 3}};
    for (const Case& c : cases)
    {
        // A vector<int32_t> whose count claims more than the 8 bytes present.
        ByteVector bytes(12, 0);
        std::memcpy(bytes.data(), &c.count, 4);
        VectorHolder holder;
        LogCapture log;
        Read(holder, bytes);
        EXPECT_TRUE(holder.values.empty()) << c.name;
        // The range is the whole storage: both limits are reported.
        EXPECT_EQ(log.Count(), 2u) << c.name;
        EXPECT_TRUE(log.Contains("is corrupted!")) << c.name;

        StringHolder stringHolder;
        // The same 12 bytes now serve as a string with one byte per character. A length of 3 fits
        // into the eight bytes left, so that case may yield text while the other two must end up
        // empty.
        bytes.resize(4 + 8);
        bytes[3] = c.count < 0 ? 0xFF : bytes[3];
        Read(stringHolder, bytes);
        EXPECT_TRUE(stringHolder.text.empty() || c.count == 3) << c.name;
    }
}

namespace
{
// Takes four bytes in the stream but a kilobyte in memory.
struct WideElement
{
    int32_t value = 0;
    char payload[1020] = {};
    static const char* GetTypeString() { return "WideElement"; }
    template<class T> void Transfer(T& t) { t.Transfer(value, "value"); }
};
struct WideHolder
{
    std::vector<WideElement> elements;
    template<class T> void Transfer(T& t) { t.Transfer(elements, "elements"); }
};
}

TEST(BinaryTransfer, StructureCountsNeverReserveMoreThanTheDataHolds)
{
    // The count fits the bytes left one byte per element, but every element
    // is 256 times larger in memory than in the stream.
    constexpr int32_t kCount = 100000;
    // MinimumSerializedElementSize is 1 for a structure, so a count of 100000 passes the bound
    // against 100000 bytes. At four bytes each the data really holds 25000 elements, and reserving
    // for the full count would take about 100 MB.
    ByteVector bytes(4 + kCount, 0);
    std::memcpy(bytes.data(), &kCount, 4);
    bytes[4] = 9;
    WideHolder holder;
    LogCapture log;
    Read(holder, bytes);
    EXPECT_TRUE(log.Contains("is corrupted!"));
    ASSERT_FALSE(holder.elements.empty());
    EXPECT_EQ(holder.elements[0].value, 9);
    EXPECT_LE(holder.elements.size(), size_t(kCount / 4 + 1));
    // Capacity may exceed the size through normal vector growth, but staying below 50000 rules out
    // a reservation for the announced count.
    EXPECT_LT(holder.elements.capacity(), size_t(kCount / 2));

    // A well-formed vector of structures still reads back whole.
    WideHolder original;
    original.elements.resize(300);
    for (size_t i = 0; i < original.elements.size(); ++i)
        original.elements[i].value = int32_t(i * 3);
    WideHolder copy;
    // Starts with five elements, so the read has to end at 300 and not append to a total of 305.
    copy.elements.resize(5);
    ByteVector written = Write(original);
    EXPECT_EQ(Read(copy, written), written.size());
    ASSERT_EQ(copy.elements.size(), 300u);
    EXPECT_EQ(copy.elements[299].value, 897);
}

TEST(BinaryTransfer, TypelessDataIsCheckedAndAligned)
{
    ByteVector bytes;
    {
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(storage);
        int32_t count = 5;
        // The size goes first, then the raw bytes: 4 bytes of count, 5 of text and 3 of padding
        // put `after` at offset 12. Reading has to follow the same order.
        transfer.TransferTypelessSize(count);
        transfer.TransferTypelessData(count, "hello");
        int32_t after = 77;
        transfer.Transfer(after, "after");
        transfer.GetCachedWriter().CompleteWriting();
    }
    ASSERT_EQ(bytes.size(), 4u + 8u + 4u);
    {
        MemoryCacheReader storage(bytes);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
        int32_t count = 0;
        transfer.TransferTypelessSize(count);
        ASSERT_EQ(count, 5);
        char text[5];
        transfer.TransferTypelessData(count, text);
        EXPECT_EQ(std::string(text, 5), "hello");
        int32_t after = 0;
        transfer.Transfer(after, "after");
        EXPECT_EQ(after, 77);
        EXPECT_FALSE(transfer.GetCachedReader().IsOutOfBounds());
    }
    {
        bytes[0] = 0x40;  // 64 bytes claimed, 12 present
        MemoryCacheReader storage(bytes);
        BinaryReadTransfer transfer;
        LogCapture log;
        transfer.GetCachedReader().InitRead(storage, 0, bytes.size());
        int32_t count = 0;
        transfer.TransferTypelessSize(count);
        // A refused size comes back as 0, so the data call below has nothing to copy and the
        // message count stays at 2.
        EXPECT_EQ(count, 0);
        EXPECT_EQ(log.Count(), 2u);
        char rest[8];
        transfer.TransferTypelessData(count, rest);
        EXPECT_EQ(log.Count(), 2u);
    }
}

TEST(BinaryTransfer, BoolsReadAsZeroOrOne)
{
    ByteVector bytes = {2, 0, 0, 0};
    Flag flag;
    Read(flag, bytes);
    EXPECT_TRUE(flag.value);
    unsigned char raw;
    // Copied out as a raw byte, because testing the bool alone would not show whether the stored 2
    // was normalised to 1.
    std::memcpy(&raw, &flag.value, 1);
    EXPECT_EQ(raw, 1);
}
