#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/CachedReader.h"
#include "Runtime/Transfer/CachedWriter.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
constexpr size_t kBlock = 7168;

// Bytes 0, 1, 2, ... split into blocks of kBlock.
struct BlockStorage
{
    explicit BlockStorage(size_t length) : bytes(length)
    {
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(i * 7 + 3);
        for (size_t at = 0; at < length; at += kBlock)
            blocks.push_back(bytes.data() + at);
        if (blocks.empty())
            blocks.push_back(bytes.data());
    }
    uint32_t WordAt(size_t position) const
    {
        uint32_t value;
        std::memcpy(&value, bytes.data() + position, 4);
        return value;
    }
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> blocks;
};
}

TEST(CachedReader, ValueStraddlingTwoBlocksReadsCorrectly)
{
    BlockStorage data(3 * kBlock);
    MemoryCacherReadBlocks storage(data.blocks.data(), data.bytes.size(), kBlock);
    CachedReader reader;
    reader.InitRead(storage, 0, data.bytes.size());
    for (size_t start : {kBlock - 1, kBlock - 2, kBlock - 3, 2 * kBlock - 2})
    {
        reader.SetPosition(start);
        uint32_t value = 0;
        reader.Read(value);
        EXPECT_EQ(value, data.WordAt(start)) << start;
        EXPECT_EQ(reader.GetPosition(), start + 4);
    }
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(reader.EndRead(), 2 * kBlock + 2);
}

TEST(CachedReader, FileStorageStraddlesBlocksAndReadsLargeRanges)
{
    BlockStorage data(3 * kBlock + 100);
    std::string path = TestTempFolder() + "/blocks.bin";
    ByteVector bytes(data.bytes.begin(), data.bytes.end());
    ASSERT_TRUE(WriteBytesToFile(path, bytes));
    FileCacherRead storage(path.c_str(), kBlock, 2);
    ASSERT_TRUE(storage.IsOpen());
    EXPECT_EQ(storage.GetFileLength(), data.bytes.size());

    CachedReader reader;
    reader.InitRead(storage, 10, data.bytes.size() - 10);
    uint32_t value = 0;
    reader.SetPosition(kBlock - 2);
    reader.Read(value);
    EXPECT_EQ(value, data.WordAt(kBlock - 2));

    // A direct read over several blocks, from an unaligned start.
    std::vector<uint8_t> out(2 * kBlock + 50);
    reader.SetPosition(100);
    reader.ReadDirect(out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), data.bytes.data() + 100, out.size()));
    EXPECT_EQ(reader.GetPosition(), 100 + out.size());
    reader.Read(value);
    EXPECT_EQ(value, data.WordAt(100 + out.size()));
    EXPECT_FALSE(reader.IsOutOfBounds());
    reader.EndRead();
}

TEST(CachedReader, OverrunIsReportedOnceAndReadsZeros)
{
    BlockStorage data(64);
    MemoryCacherReadBlocks storage(data.blocks.data(), data.bytes.size(), kBlock);
    CachedReader reader;
    LogCapture log;
    reader.InitRead(storage, 8, 16);
    uint8_t skipped[15];
    reader.ReadDirect(skipped, sizeof(skipped));
    uint32_t value = 0xFFFFFFFFu;
    reader.Read(value);  // three bytes past the range end
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reader.IsOutOfBounds());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].rfind("The file 'none' is corrupted! Remove it and launch tevlo again!\n[Position out of bounds! 27 > 24]", 0), 0u)
        << log.Messages()[0];

    // Later reads yield zeros even where bytes of the range are left, and
    // skips do not move.
    uint8_t byte = 0xFF;
    reader.Read(byte);
    EXPECT_EQ(byte, 0u);
    reader.Skip(1);
    reader.Align();
    value = 7;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(log.Count(), 1u);
    // The position stays at the last valid place.
    EXPECT_EQ(reader.EndRead(), 23u);
    EXPECT_EQ(log.Count(), 1u);
}

TEST(CachedReader, ReadsAcrossALaterBlockNeverLeaveTheRange)
{
    // The range ends inside the second block: the fast path must not read on
    // into the bytes that follow it.
    BlockStorage data(2 * kBlock);
    MemoryCacherReadBlocks storage(data.blocks.data(), data.bytes.size(), kBlock);
    CachedReader reader;
    LogCapture log;
    reader.InitRead(storage, kBlock - 8, 16);
    uint32_t values[4] = {};
    for (uint32_t& value : values)
        reader.Read(value);
    EXPECT_EQ(values[3], data.WordAt(kBlock + 4));
    uint32_t beyond = 1;
    reader.Read(beyond);
    EXPECT_EQ(beyond, 0u);
    EXPECT_TRUE(log.Contains("[Position out of bounds! " + std::to_string(kBlock + 12) + " > " + std::to_string(kBlock + 8) + "]"));
}

TEST(CachedReader, PositionsBeforeTheRangeOrPastTheStorageAreRefused)
{
    BlockStorage data(32);
    MemoryCacherReadBlocks storage(data.blocks.data(), data.bytes.size(), kBlock);
    {
        CachedReader reader;
        LogCapture log;
        reader.InitRead(storage, 8, 8);
        reader.SetPosition(4);
        EXPECT_TRUE(log.Contains("[Position out of bounds! 4 < 8]"));
        EXPECT_EQ(reader.GetPosition(), 8u);
    }
    {
        CachedReader reader;
        LogCapture log;
        // A range that claims more than the storage holds.
        reader.InitRead(storage, 16, 100);
        std::vector<uint8_t> out(40, 0xAA);
        reader.ReadDirect(out.data(), out.size());
        EXPECT_TRUE(log.Contains("[Position out of bounds! 56 > 32]"));
        EXPECT_EQ(out, std::vector<uint8_t>(40, 0));
    }
}

TEST(CachedReader, AlignMovesToTheNextMultipleOfFour)
{
    BlockStorage data(2 * kBlock);
    MemoryCacherReadBlocks storage(data.blocks.data(), data.bytes.size(), kBlock);
    CachedReader reader;
    reader.InitRead(storage, 0, data.bytes.size());
    reader.SetPosition(kBlock - 1);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), kBlock);
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_EQ(value, data.WordAt(kBlock));
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), kBlock + 4);
    reader.Skip(1);
    reader.Align();
    EXPECT_EQ(reader.GetPosition(), kBlock + 8);
    reader.EndRead();
}

TEST(CachedReader, EndOfAFullLastBlockIsAValidPosition)
{
    BlockStorage data(kBlock);
    MemoryCacherReadBlocks storage(data.blocks.data(), data.bytes.size(), kBlock);
    CachedReader reader;
    LogCapture log;
    reader.InitRead(storage, 0, kBlock);
    reader.SetPosition(kBlock - 4);
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_EQ(reader.EndRead(), kBlock);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(CachedWriter, WritesAcrossBlocksAndCompletesToTheExactSize)
{
    ByteVector out;
    MemoryCacheWriter storage(out);
    CachedWriter writer;
    writer.InitWrite(storage);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 150; ++i)
    {
        uint32_t value = uint32_t(i * 2654435761u);
        writer.Write(value);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        expected.insert(expected.end(), bytes, bytes + 4);
    }
    EXPECT_EQ(writer.GetPosition(), 600u);
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(out.size(), 600u);
    EXPECT_EQ(out.capacity(), 600u);
    EXPECT_EQ(0, std::memcmp(out.data(), expected.data(), 600));
}

TEST(CachedWriter, LargeWritesAndAlignment)
{
    ByteVector out;
    MemoryCacheWriter storage(out);
    CachedWriter writer;
    writer.InitWrite(storage);
    uint8_t one = 9;
    writer.Write(one);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 4u);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 4u);
    std::vector<uint8_t> big(1000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i);
    writer.Write(big.data(), big.size());
    writer.Write(one);
    writer.Align();
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(out.size(), 1008u);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(0, std::memcmp(out.data() + 4, big.data(), big.size()));
    EXPECT_EQ(out[1004], 9);
    EXPECT_EQ(out[1007], 0);
}

TEST(CachedReader, ResourceImageRangesAreChecked)
{
    std::string path = TestTempFolder() + "/images";
    ByteVector image = {10, 11, 12, 13, 14, 15};
    ASSERT_TRUE(WriteBytesToFile(path + ".res", image));
    ASSERT_TRUE(WriteBytesToFile(path + ".resS", image));
    ResourceImageGroup group = OpenResourceImages(path);
    BlockStorage data(16);
    MemoryCacherReadBlocks storage(data.blocks.data(), data.bytes.size(), kBlock);
    CachedReader reader;
    reader.InitRead(storage, 0, 16);
    reader.SetResourceImages(group);
    LogCapture log;
    EXPECT_EQ(reader.GetResourceImageData(0, 1), nullptr);
    EXPECT_TRUE(log.Contains("Resource image for 'none' couldn't be loaded!"));

    reader.SetActiveResourceImage(kResourceImageResource);
    const uint8_t* bytes = reader.GetResourceImageData(2, 4);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 12);
    EXPECT_EQ(bytes[3], 15);
    log.Clear();
    EXPECT_EQ(reader.GetResourceImageData(3, 4), nullptr);
    EXPECT_EQ(reader.GetResourceImageData(size_t(-2), 4), nullptr);
    EXPECT_EQ(log.Count(), 2u);

    reader.SetActiveResourceImage(kResourceImageStreamed);
    StreamedResourceLocation location;
    EXPECT_TRUE(reader.GetStreamedResourceLocation(1, 5, location));
    EXPECT_EQ(location.path, path + ".resS");
    EXPECT_EQ(location.offset, 1u);
    EXPECT_FALSE(reader.GetStreamedResourceLocation(1, 6, location));
    reader.EndRead();
    ReleaseResourceImages(group);
}

TEST(MemoryCacherReadBlocks, DirectReadsStopAtTheEndOfTheLastBlock)
{
    // Each block is its own allocation; the last one holds only 100 bytes.
    std::vector<uint8_t> first(kBlock, 1);
    std::vector<uint8_t> last(100, 2);
    uint8_t* blocks[2] = {first.data(), last.data()};
    MemoryCacherReadBlocks storage(blocks, kBlock + 100, kBlock);
    std::vector<uint8_t> out(300, 0xEE);
    storage.DirectRead(out.data(), kBlock - 50, out.size());
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[50], 2);
    EXPECT_EQ(out[149], 2);
    EXPECT_EQ(out[150], 0);
    EXPECT_EQ(out[299], 0);
    storage.DirectRead(out.data(), 5 * kBlock, 10);
    EXPECT_EQ(out[0], 0);

    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    storage.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(size_t(end - begin), 100u);
    storage.LockCacheBlock(7, &begin, &end);
    EXPECT_EQ(begin, end);
}

namespace
{
// One field of `size` bytes read the way a transfer reads it: primitives by
// value, anything else straight into the destination.
void ReadField(CachedReader& reader, size_t size, uint8_t* out)
{
    auto read = [&](auto value) {
        reader.Read(value);
        std::memcpy(out, &value, sizeof(value));
    };
    switch (size)
    {
        case 1: read(uint8_t(0xEE)); break;
        case 2: read(uint16_t(0xEEEE)); break;
        case 4: read(uint32_t(0xEEEEEEEEu)); break;
        case 8: read(uint64_t(~0ull)); break;
        default: reader.ReadDirect(out, size); break;
    }
}
}

namespace
{
// A run of patterned bytes three ways: whole, as a file, and split into
// blocks that are each their own allocation, so that a read running past a
// block's end finds other bytes than the storage's.
struct BytesInBlocks
{
    BytesInBlocks(size_t blockSize, size_t length, size_t step, size_t start, const char* fileName)
        : bytes(length), path(TestTempFolder() + "/" + fileName)
    {
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(i * step + start);
        for (size_t at = 0; at < length; at += blockSize)
            separate.emplace_back(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + blockSize));
        for (std::vector<uint8_t>& block : separate)
            blocks.push_back(block.data());
        written = WriteBytesToFile(path, ByteVector(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> bytes;
    std::vector<std::vector<uint8_t>> separate;
    std::vector<uint8_t*> blocks;
    std::string path;
    bool written = false;
};
} // namespace

TEST(CachedReader, FieldsStraddlingABlockEndReadTheSameFromEveryStorage)
{
    constexpr size_t kSmallBlock = 16;
    constexpr size_t kLength = 20 * kSmallBlock;
    BytesInBlocks data(kSmallBlock, kLength, 13, 5, "straddle.bin");
    ASSERT_TRUE(data.written);
    const std::vector<uint8_t>& bytes = data.bytes;
    std::vector<uint8_t*>& blocks = data.blocks;
    const std::string& path = data.path;

    MemoryCacheReader inPlace(bytes.data(), bytes.size());
    MemoryCacherReadBlocks inBlocks(blocks.data(), kLength, kSmallBlock);
    FileCacherRead fromFile(path.c_str(), kSmallBlock, 1);
    ASSERT_TRUE(fromFile.IsOpen());
    struct Storage
    {
        const char* name;
        CacheReaderBase* storage;
        size_t boundary;
    };
    const Storage storages[] = {
        {"in place", &inPlace, MemoryCacheReader::kBlockSize},
        {"in blocks", &inBlocks, 3 * kSmallBlock},
        {"file", &fromFile, 3 * kSmallBlock},
    };
    // Sizes past one block take the whole-block path of direct reads.
    const size_t sizes[] = {1, 2, 4, 8, 3, 13, 2 * kSmallBlock + 7};
    for (const Storage& storage : storages)
    {
        const CachedReadSource source = CachedReadSource::Of(*storage.storage);
        for (const size_t size : sizes)
        {
            // From a field that ends at the block end to one that starts there.
            for (size_t before = 0; before <= size; ++before)
            {
                const size_t start = storage.boundary - before;
                SCOPED_TRACE(testing::Message() << storage.name << ", " << size << " bytes at " << start);
                std::vector<uint8_t> field(size, 0xEE);
                uint32_t after = 0;
                {
                    // A range of the field and the word after it.
                    CachedReader reader;
                    reader.InitRead(source, start, size + 4);
                    ReadField(reader, size, field.data());
                    EXPECT_EQ(0, std::memcmp(field.data(), bytes.data() + start, size));
                    EXPECT_EQ(reader.GetPosition(), start + size);
                    reader.Read(after);
                    EXPECT_EQ(0, std::memcmp(&after, bytes.data() + start + size, 4));
                    EXPECT_FALSE(reader.IsOutOfBounds());
                    EXPECT_EQ(reader.EndRead(), start + size + 4);
                }
                {
                    // A range of the field alone: the byte after it is refused.
                    CachedReader reader;
                    LogCapture log;
                    reader.InitRead(source, start, size);
                    ReadField(reader, size, field.data());
                    EXPECT_EQ(0, std::memcmp(field.data(), bytes.data() + start, size));
                    uint8_t beyond = 0xEE;
                    reader.Read(beyond);
                    EXPECT_EQ(beyond, 0u);
                    EXPECT_TRUE(reader.IsOutOfBounds());
                    EXPECT_TRUE(log.Contains("[Position out of bounds! " + std::to_string(start + size + 1) + " > " +
                        std::to_string(start + size) + "]"));
                    EXPECT_EQ(reader.EndRead(), start + size);
                }
            }
        }
    }
}

namespace
{
// A storage in front of another that counts its locks per block and fails
// the test when a block is unlocked more often than it was locked.
class LockCountingStorage : public CacheReaderBase
{
public:
    explicit LockCountingStorage(CacheReaderBase& inner) : m_Inner(inner) {}
    void DirectRead(void* destination, size_t position, size_t size) override { m_Inner.DirectRead(destination, position, size); }
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override
    {
        ++locks;
        ++m_Held[block];
        m_Inner.LockCacheBlock(block, begin, end);
    }
    void UnlockCacheBlock(size_t block) override
    {
        EXPECT_GT(m_Held[block], 0) << "block " << block << " unlocked more often than locked";
        --m_Held[block];
        m_Inner.UnlockCacheBlock(block);
    }
    size_t GetCacheSize() const override { return m_Inner.GetCacheSize(); }
    std::string GetPathName() const override { return m_Inner.GetPathName(); }
    size_t GetFileLength() const override { return m_Inner.GetFileLength(); }
    const uint8_t* GetContiguousMemory() const override { return nullptr; }

    int HeldLocks() const
    {
        int total = 0;
        for (const auto& entry : m_Held)
            total += entry.second;
        return total;
    }
    int HeldLocks(size_t block) const
    {
        auto found = m_Held.find(block);
        return found != m_Held.end() ? found->second : 0;
    }
    int locks = 0;

private:
    CacheReaderBase& m_Inner;
    std::map<size_t, int> m_Held;
};
}

// Objects read one after the other from a storage read block by block, as a
// serialized file reads them: each object's read borrows the block the last
// one ended in, so the storage is asked once per block and not once per
// object, and fields straddling a block end read right at every offset.
TEST(CachedReader, ObjectsReadOneAfterAnotherBorrowTheHeldBlock)
{
    constexpr size_t kSmallBlock = 16;
    constexpr size_t kLength = 24 * kSmallBlock;
    BytesInBlocks data(kSmallBlock, kLength, 29, 11, "held-blocks.bin");
    ASSERT_TRUE(data.written);
    const std::vector<uint8_t>& bytes = data.bytes;
    std::vector<uint8_t*>& blocks = data.blocks;
    const std::string& path = data.path;
    // A file cache of one block: a block unlocked too early is evicted and its
    // memory reused at once.
    FileCacherRead file(path.c_str(), kSmallBlock, 1);
    ASSERT_TRUE(file.IsOpen());
    MemoryCacherReadBlocks inBlocks(blocks.data(), kLength, kSmallBlock);
    struct Storage
    {
        const char* name;
        CacheReaderBase* inner;
    };
    const Storage storages[] = {{"file", &file}, {"in blocks", &inBlocks}};
    const size_t sizes[] = {1, 2, 4, 8, 3, 13, 2 * kSmallBlock + 7};
    for (const Storage& storage : storages)
    {
        for (const size_t size : sizes)
        {
            // From a field that ends at the block end to one that starts there.
            for (size_t before = 0; before <= size; ++before)
            {
                SCOPED_TRACE(testing::Message() << storage.name << ", " << size << " bytes, " << before << " before the block end");
                LockCountingStorage counted(*storage.inner);
                CachedReadBlockHold hold;
                CachedReadSource source = CachedReadSource::Of(counted);
                source.hold = &hold;
                const size_t boundary = 5 * kSmallBlock;
                const size_t start = boundary - before;
                // Three small objects before, the object with the field, and
                // one after it.
                struct Range
                {
                    size_t start;
                    size_t size;
                };
                const Range ranges[] = {{start - 16, 3}, {start - 8, 4}, {start - 4, 4}, {start, size}, {start + size, 4}};
                for (const Range& range : ranges)
                {
                    CachedReader reader;
                    reader.InitRead(source, range.start, range.size);
                    std::vector<uint8_t> field(range.size, 0xEE);
                    ReadField(reader, range.size, field.data());
                    EXPECT_EQ(0, std::memcmp(field.data(), bytes.data() + range.start, range.size)) << range.start;
                    EXPECT_FALSE(reader.IsOutOfBounds());
                    EXPECT_EQ(reader.EndRead(), range.start + range.size);
                    // The hold keeps the block the object ended in (the one of its
                    // last byte, or the next when a direct read stopped at its
                    // start), and only it.
                    ASSERT_TRUE(hold.IsHeld());
                    const size_t end = range.start + range.size;
                    EXPECT_TRUE(hold.GetBlock() == (end - 1) / kSmallBlock || hold.GetBlock() == end / kSmallBlock) << hold.GetBlock();
                    EXPECT_EQ(counted.HeldLocks(), 1);
                }
                // Once per block passed through, not once per object.
                const size_t first = ranges[0].start / kSmallBlock;
                const size_t last = (start + size + 3) / kSmallBlock;
                EXPECT_LE(size_t(counted.locks), last - first + 2);
                hold.Release();
                EXPECT_EQ(counted.HeldLocks(), 0);
            }
        }
    }
}

// A read that starts inside the borrowed block while another reader still
// borrows it (an object read while another one is read) leaves it held for
// that reader, whichever block it ends in.
TEST(CachedReader, ABorrowedBlockStaysLockedUntilItsLastBorrowerLeaves)
{
    constexpr size_t kSmallBlock = 16;
    std::vector<uint8_t> bytes(8 * kSmallBlock);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + 1);
    const std::string path = TestTempFolder() + "/borrowed-block.bin";
    ASSERT_TRUE(WriteBytesToFile(path, ByteVector(bytes.begin(), bytes.end())));
    FileCacherRead file(path.c_str(), kSmallBlock, 1);
    ASSERT_TRUE(file.IsOpen());
    LockCountingStorage counted(file);
    CachedReadBlockHold hold;
    CachedReadSource source = CachedReadSource::Of(counted);
    source.hold = &hold;
    {
        CachedReader first;
        first.InitRead(source, 2, 4);
        first.EndRead();
    }
    ASSERT_TRUE(hold.IsHeld());
    EXPECT_EQ(hold.GetBlock(), 0u);

    CachedReader outer;
    outer.InitRead(source, 6, 20);
    uint32_t value = 0;
    outer.Read(value);
    {
        // The inner read ends two blocks on and may not hand its block over.
        CachedReader inner;
        inner.InitRead(source, 10, 30);
        std::vector<uint8_t> out(30);
        inner.ReadDirect(out.data(), out.size());
        EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 10, out.size()));
        inner.EndRead();
    }
    EXPECT_EQ(hold.GetBlock(), 0u);
    EXPECT_EQ(counted.HeldLocks(0), 1);
    uint32_t next = 0;
    outer.Read(next);
    EXPECT_EQ(0, std::memcmp(&next, bytes.data() + 10, 4));
    std::vector<uint8_t> rest(12);
    outer.ReadDirect(rest.data(), rest.size());
    EXPECT_EQ(0, std::memcmp(rest.data(), bytes.data() + 14, rest.size()));
    EXPECT_EQ(outer.EndRead(), 26u);
    // The last borrower has left: the block the outer read ended in is held now.
    EXPECT_EQ(hold.GetBlock(), 1u);
    EXPECT_EQ(counted.HeldLocks(), 1);
    hold.Release();
    EXPECT_EQ(counted.HeldLocks(), 0);
}
