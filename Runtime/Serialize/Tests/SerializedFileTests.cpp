/*
 * Builds serialized files in memory, often damages them on purpose, and checks whether
 * SerializedFile opens or refuses them and what it logs. Sample objects and externals go through
 * Build to become bytes, a test may then patch those bytes, and Open parses them through a memory
 * reader. Patch offsets come either from the fixed header positions or from
 * DescribeSerializedFileSections, which has to be given the same objects, externals and layout as
 * Build. Tests that check messages create their LogCapture before opening. The last test goes
 * through real files on disk instead.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Tools/TestMain/LogCapture.h"
#include "Runtime/Serialize/Tests/TestFiles.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

namespace
{
const char* const kCorrupted = "because it is corrupted.";

// Fills the payload with bytes counting up from the identifier, so the first byte tells which
// object a data offset points to. MakeObject(2, 1, 7) holds 2, 3, 4, 5, 6, 7, 8. Values wrap at
// 256.
SerializedFileWriterObject MakeObject(int32_t id, int16_t classID, size_t size)
{
    SerializedFileWriterObject object;
    object.localIdentifier = id;
    object.classID = classID;
    object.typeID = classID;
    for (size_t i = 0; i < size; ++i)
        object.data.push_back(uint8_t(id + i));
    return object;
}

// The identifiers leave a gap between 2 and 5. Tests use 3 as an identifier that is absent, so
// filling the gap would break them.
std::vector<SerializedFileWriterObject> SampleObjects()
{
    return {MakeObject(1, 4, 12), MakeObject(2, 1, 7), MakeObject(5, 114, 33)};
}

// The second entry sets guid and type as well, so a test can see that these fields survive the
// round trip and not just the path.
std::vector<SerializedFileIdentifier> SampleExternals()
{
    SerializedFileIdentifier shared;
    shared.pathName = "sharedassets0.assets";
    SerializedFileIdentifier builtin;
    builtin.pathName = "library/tevlo default resources";
    builtin.guid[0] = 0x1234;
    builtin.type = 3;
    return {shared, builtin};
}

// Keeps the bytes alive for the file's storage.
struct OpenedFile
{
    // Declared before file because members are destroyed in reverse order, so the bytes outlive
    // the file that reads them.
    ByteVector bytes;
    SerializedFile file;
    bool ok = false;
};

void Open(OpenedFile& opened, uint32_t options = 0)
{
    CacheReaderBase* storage = TEVLO_NEW(MemoryCacheReader, kMemFile)(opened.bytes);
    opened.ok = opened.file.InitializeReadFromStorage(storage, options);
}

// Writes the most significant byte first, as the header words are stored: 0x00000102 becomes 0, 0,
// 1, 2. The four bytes from at must already exist.
void PutBig32(ByteVector& bytes, size_t at, uint32_t value)
{
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

// For the metadata fields, which are little-endian, unlike the header words. It copies the host's
// byte order, so it relies on a little-endian host. memcpy also allows offsets that are not
// aligned.
void PutLittle32(ByteVector& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

ByteVector Build(const std::vector<SerializedFileWriterObject>& objects, const std::vector<SerializedFileIdentifier>& externals,
    const SerializedFileWriterLayout& layout = SerializedFileWriterLayout())
{
    ByteVector bytes;
    BuildSerializedFileBytes(objects, externals, layout, bytes);
    return bytes;
}
}

TEST(SerializedFile, OpensWhatTheWriterWrote)
{
    for (uint32_t version : {9u, 8u, 7u, 6u, 5u})
    {
        OpenedFile opened;
        SerializedFileWriterLayout layout;
        layout.version = version;
        opened.bytes = Build(SampleObjects(), SampleExternals(), layout);
        LogCapture log;
        // Files without a version string only pass as built-in resources.
        Open(opened, version < 7 ? uint32_t(kIsBuiltinResourcesFile) : 0u);
        ASSERT_TRUE(opened.ok) << version;
        // A good file has to open silently, whichever version it has.
        EXPECT_EQ(log.Count(), 0u);
        const SerializedObjectTable& objects = opened.file.GetObjects();
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(opened.file.GetClassIDOfObject(5), 114);
        const SerializedObjectInfo* info = opened.file.FindObject(2);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->byteSize, 7);
        EXPECT_EQ(info->byteStart % 4, 0);
        // The first payload byte equals the identifier, which shows that byteStart is an offset
        // into the whole file and lands on the right object.
        EXPECT_EQ(opened.bytes[size_t(info->byteStart)], 2);
        // Identifier 3 lies between two existing ones, so a lookup that returned the nearest entry
        // would be caught here.
        EXPECT_EQ(opened.file.FindObject(3), nullptr);
        // Compares against the whole mask, so all of its bits must be set, although Open was not
        // given this option.
        EXPECT_EQ(opened.file.GetOptions() & kSerializedFileTransfer, uint32_t(kSerializedFileTransfer));
        const SerializedExternalList& externals = opened.file.GetExternalRefs();
        ASSERT_EQ(externals.size(), 2u);
        EXPECT_EQ(externals[1].pathName, "library/tevlo default resources");
        if (version >= 5)
        {
            EXPECT_EQ(externals[1].guid[0], 0x1234u);
            EXPECT_EQ(externals[1].type, 3);
        }
        if (version >= 8)
        {
            EXPECT_EQ(opened.file.GetTargetPlatform(), 9);
        }
        if (version >= 7)
        {
            EXPECT_EQ(opened.file.GetEngineVersion(), "4.6.6f2");
        }
    }
}

TEST(SerializedFile, HeaderFailuresRefuseToOpen)
{
    struct Case
    {
        const char* name;
        // A function rather than an offset and value, since some cases resize the bytes or compute
        // the value from their size.
        void (*patch)(ByteVector&);
    };
    // Each case damages one thing in a good file. The header words sit at 0 (metadata size), 4
    // (file size), 8 (version) and 12 (data offset), with the byte order at 16. Size plus one is
    // the smallest overrun. A metadata size equal to the whole file leaves no room for the header.
    // Dropping the last byte makes the stored file size one larger than the storage.
    const Case cases[] = {
        {"19 bytes", [](ByteVector& b) { b.resize(19); }},
        {"version 1", [](ByteVector& b) { PutBig32(b, 8, 1); }},
        {"version 10", [](ByteVector& b) { PutBig32(b, 8, 10); }},
        {"reserved metadata size", [](ByteVector& b) { PutBig32(b, 0, 0xFFFFFFFFu); }},
        {"metadata past the file", [](ByteVector& b) { PutBig32(b, 0, uint32_t(b.size())); }},
        {"file size past the storage", [](ByteVector& b) { PutBig32(b, 4, uint32_t(b.size() + 1)); }},
        {"file size wraps", [](ByteVector& b) { PutBig32(b, 4, 0xFFFFFFFFu); }},
        {"data offset past the file", [](ByteVector& b) { PutBig32(b, 12, uint32_t(b.size() + 1)); }},
        {"byte order 2", [](ByteVector& b) { b[16] = 2; }},
        {"truncated by one byte", [](ByteVector& b) { b.pop_back(); }},
        {"header only", [](ByteVector& b) { b.resize(20); }},
    };
    for (const Case& c : cases)
    {
        OpenedFile opened;
        opened.bytes = Build(SampleObjects(), SampleExternals());
        c.patch(opened.bytes);
        LogCapture log;
        Open(opened);
        EXPECT_FALSE(opened.ok) << c.name;
        // A refused open must not leave a partly filled object table behind.
        EXPECT_TRUE(opened.file.GetObjects().empty()) << c.name;
    }
}

TEST(SerializedFile, BigEndianFilesAreRefusedWithAMessage)
{
    OpenedFile opened;
    opened.bytes = Build(SampleObjects(), {});
    // The value 1 gets its own message, whereas the header test above uses 2 as an unknown byte
    // order.
    opened.bytes[16] = 1;
    LogCapture log;
    Open(opened);
    EXPECT_FALSE(opened.ok);
    EXPECT_TRUE(log.Contains("big-endian"));
}

TEST(SerializedFile, ObjectEntryEndingAtTheFileSizeOpensOneByteMoreFails)
{
    // The second object is written last and its 8 bytes end exactly where the file ends, which
    // makes it the boundary case.
    std::vector<SerializedFileWriterObject> objects = {MakeObject(1, 4, 12), MakeObject(2, 1, 8)};
    SerializedFileSections sections = DescribeSerializedFileSections(objects, {}, SerializedFileWriterLayout());
    ByteVector bytes = Build(objects, {});
    ASSERT_EQ(sections.fileSize, bytes.size());
    // Entries are 20 bytes long with the size 8 bytes in, so this field lies 28 bytes after the
    // start of the first entry.
    size_t sizeField = sections.firstObjectEntryOffset + 20 + 8;  // second entry's byte size
    {
        OpenedFile opened;
        opened.bytes = bytes;
        LogCapture log;
        Open(opened);
        EXPECT_TRUE(opened.ok);
        const SerializedObjectInfo* last = opened.file.FindObject(2);
        EXPECT_EQ(size_t(last->byteStart + last->byteSize), bytes.size());
    }
    {
        OpenedFile opened;
        opened.bytes = bytes;
        // One more than the real size of 8, so the object now ends one byte past the file.
        PutLittle32(opened.bytes, sizeField, 9);
        LogCapture log;
        Open(opened);
        EXPECT_FALSE(opened.ok);
        EXPECT_TRUE(log.Contains("Failed to read file 'MemoryStream' because it is corrupted."));
    }
}

TEST(SerializedFile, CorruptMetadataIsRefusedCleanly)
{
    std::vector<SerializedFileWriterObject> objects = SampleObjects();
    std::vector<SerializedFileIdentifier> externals = SampleExternals();
    // Offsets hold just for these exact inputs. The loop below builds from the same objects and
    // externals with the default layout.
    SerializedFileSections s = DescribeSerializedFileSections(objects, externals, SerializedFileWriterLayout());
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    // The values probe signed 32-bit limits: 0xFFFFFFFF reads as -1, 0xFFFFFF00 as -256 and
    // 0x80000000 as the lowest value. A size of 0x7FFFFFFF overflows a signed 32-bit sum with any
    // start above zero, so a simple end check could be fooled. The last case claims 3 externals
    // where 2 were written, making the reader run on into whatever follows the list.
    const Case cases[] = {
        {"huge object count", s.objectCountOffset, 0x7FFFFFFFu},
        {"negative object count", s.objectCountOffset, 0xFFFFFFFFu},
        {"start past the end", s.firstObjectEntryOffset + 4, 0x7FFFFFF0u},
        {"negative start", s.firstObjectEntryOffset + 4, 0xFFFFFF00u},
        {"negative size", s.firstObjectEntryOffset + 8, 0xFFFFFFFFu},
        {"size past the end", s.firstObjectEntryOffset + 8, 0x7FFFFFFFu},
        {"huge external count", s.externalCountOffset, 0x7FFFFFFFu},
        {"negative external count", s.externalCountOffset, 0x80000000u},
        {"external count one too many", s.externalCountOffset, 3},
    };
    for (const Case& c : cases)
    {
        OpenedFile opened;
        opened.bytes = Build(objects, externals);
        PutLittle32(opened.bytes, c.offset, c.value);
        LogCapture log;
        Open(opened);
        EXPECT_FALSE(opened.ok) << c.name;
        // Checking the text as well as the result shows that the file was refused as corrupted and
        // not for another reason, such as its version.
        EXPECT_TRUE(log.Contains(kCorrupted)) << c.name;
    }
}

TEST(SerializedFile, MetadataCutAtAnyPointIsRefused)
{
    std::vector<SerializedFileWriterObject> objects = SampleObjects();
    ByteVector full = Build(objects, {});
    SerializedFileSections s = DescribeSerializedFileSections(objects, {}, SerializedFileWriterLayout());
    size_t metadataSize = s.dataOffset;  // upper bound; the header has the exact size
    // Reads the metadata size back from the first header word, which is big-endian.
    uint32_t stored = (uint32_t(full[0]) << 24) | (uint32_t(full[1]) << 16) | (uint32_t(full[2]) << 8) | full[3];
    ASSERT_LT(stored, metadataSize);
    // Every cut but the last byte (the empty final string may end at the
    // block's end) loses a field.
    for (uint32_t cut = 0; cut + 1 < stored; ++cut)
    {
        OpenedFile opened;
        opened.bytes = full;
        // Just the stated size shrinks while all the bytes stay in place, so the reader has to
        // stop at that size even though readable data follows it.
        PutBig32(opened.bytes, 0, cut);
        LogCapture log;
        Open(opened);
        EXPECT_FALSE(opened.ok) << cut;
    }
}

TEST(SerializedFile, ExternalPathsMustStayInsideTheDataFolder)
{
    struct Case
    {
        const char* path;
        bool accepted;
    };
    // A ".." is refused as a whole path component wherever it stands, even in "Resources/..",
    // which climbs no higher than the data folder itself. "..data" is an ordinary name that
    // happens to start with two dots, so a plain prefix test would wrongly refuse it.
    const Case cases[] = {
        {"sharedassets0.assets", true}, {"library/tevlo default resources", true}, {"Resources/tevlo_builtin_extra", true},
        {"..data", true}, {"", true}, {"/etc/passwd", false}, {"../level0", false}, {"a/../../b", false}, {"..", false},
        {"Resources/..", false},
    };
    for (const Case& c : cases)
    {
        SerializedFileIdentifier external;
        external.pathName = c.path;
        OpenedFile opened;
        opened.bytes = Build(SampleObjects(), {external});
        LogCapture log;
        Open(opened);
        EXPECT_EQ(opened.ok, c.accepted) << c.path;
        if (!c.accepted)
        {
            EXPECT_TRUE(log.Contains("is not a relative path inside the data folder")) << c.path;
        }
    }
}

TEST(SerializedFile, TargetPlatformAndEngineVersionChecks)
{
    {
        OpenedFile opened;
        SerializedFileWriterLayout layout;
        layout.targetPlatform = 10;
        opened.bytes = Build(SampleObjects(), {}, layout);
        LogCapture log;
        Open(opened);
        EXPECT_FALSE(opened.ok);
        // The specific reason is logged first and the general corruption message second; the
        // indexes below depend on that order.
        ASSERT_EQ(log.Count(), 2u);
        // The line break in the expected text ends the number, so a target of 100 would not match.
        EXPECT_NE(log.Messages()[0].find("File's Build target is: 10\n"), std::string::npos);
        EXPECT_NE(log.Messages()[1].find(kCorrupted), std::string::npos);
    }
    struct Case
    {
        const char* version;
        uint32_t options;
        bool withObjects;
        bool accepted;
    };
    // A number after a line break overrides the comparison: 1 accepts any text before it, while 2
    // refuses even the matching 4.6.6f2. A mismatch also passes when the built-in resources option
    // is set or when the file holds no objects.
    const Case cases[] = {
        {"4.6.6f2", 0, true, true}, {"4.6.6f3", 0, true, false}, {"anything at all\n1", 0, true, true},
        {"4.6.6f2\n2", 0, true, false}, {"4.6.6f3", kIsBuiltinResourcesFile, true, true}, {"5.0.0", 0, false, true},
    };
    for (const Case& c : cases)
    {
        OpenedFile opened;
        SerializedFileWriterLayout layout;
        layout.engineVersion = c.version;
        opened.bytes = Build(c.withObjects ? SampleObjects() : std::vector<SerializedFileWriterObject>(), {}, layout);
        LogCapture log;
        Open(opened, c.options);
        EXPECT_EQ(opened.ok, c.accepted) << c.version;
        if (!c.accepted)
        {
            // The message repeats the stored string in full, including the line break and number
            // where there is one.
            EXPECT_TRUE(log.Contains(std::string("Invalid serialized file version. File: \"MemoryStream\". Expected version: 4.6.6f2. Actual version: ") + c.version + "."))
                << c.version;
        }
    }
}

TEST(SerializedFile, LongIdentifiersClassRemappingAndTypeTreeWord)
{
    std::vector<SerializedFileWriterObject> objects = {MakeObject(3, 4, 4), MakeObject(9, int16_t(kOldPrefabClassID), 4)};
    objects[1].typeID = kOldPrefabClassID;
    SerializedFileWriterLayout layout;
    layout.longIdentifiers = true;
    layout.typeTreeWord = 1;
    OpenedFile opened;
    opened.bytes = Build(objects, {}, layout);
    // Set a high word on the first identifier: only the low 32 bits count.
    SerializedFileSections s = DescribeSerializedFileSections(objects, {}, layout);
    // Long identifiers take 8 bytes with the low word first, so offset 4 is the high word. The
    // stored value becomes 7 * 2^32 + 3 = 30064771075 and must still be found as 3.
    PutLittle32(opened.bytes, s.firstObjectEntryOffset + 4, 7);
    LogCapture log;
    Open(opened);
    ASSERT_TRUE(opened.ok);
    // The type tree word leads to a message but does not stop the file from opening.
    EXPECT_TRUE(log.Contains("Serialized file contains typetrees but the target can't use them. Will ignore typetrees."));
    EXPECT_TRUE(opened.file.IsAvailable(3));
    // The old prefab class is replaced on load, in both the class and the type of the entry.
    EXPECT_EQ(opened.file.GetClassIDOfObject(9), kPrefabClassID);
    EXPECT_EQ(opened.file.FindObject(9)->typeID, kPrefabClassID);
}

TEST(SerializedFile, DestroyedEntriesAndMarks)
{
    std::vector<SerializedFileWriterObject> objects = SampleObjects();
    objects[1].isDestroyed = 1;
    OpenedFile opened;
    opened.bytes = Build(objects, {});
    Open(opened);
    ASSERT_TRUE(opened.ok);
    // An entry flagged as destroyed in the file stays in the table but does not count as
    // available.
    EXPECT_FALSE(opened.file.IsAvailable(2));
    EXPECT_TRUE(opened.file.IsAvailable(1));
    // Checked before any mark, so the later dirty state is known to come from the marks and not
    // from loading.
    EXPECT_FALSE(opened.file.IsDirty());
    EXPECT_TRUE(opened.file.MarkObjectDestroyed(1));
    EXPECT_FALSE(opened.file.IsAvailable(1));
    // The result says whether the identifier was already in the table. For an unknown one it is
    // false, yet a destroyed entry is still added, as the size of 4 below shows.
    EXPECT_FALSE(opened.file.MarkObjectDestroyed(3));
    EXPECT_TRUE(opened.file.IsDirty());
    const SerializedObjectTable& table = opened.file.GetObjects();
    ASSERT_EQ(table.size(), 4u);
    // The new entry lands at index 2, between 2 and 5, which keeps the table sorted by identifier.
    EXPECT_EQ(table[2].localIdentifier, 3);
    EXPECT_EQ(table[2].isDestroyed, 1);
    // New references go to the end of the list.
    opened.file.AddExternalRef("level1");
    EXPECT_EQ(opened.file.GetExternalRefs().back().pathName, "level1");
}

TEST(SerializedFile, OpensFromDiskWithItsResourceImages)
{
    std::string path = TestTempFolder() + "/level0";
    ASSERT_TRUE(WriteBytesToFile(path, Build(SampleObjects(), SampleExternals())));
    ByteVector image = {1, 2, 3, 4, 5};
    // The images sit beside the main file under its name plus a suffix, and must exist before
    // OpenResourceImages looks for them.
    ASSERT_TRUE(WriteBytesToFile(path + ".resS", image));
    ASSERT_TRUE(WriteBytesToFile(path + ".res", image));
    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(path, OpenResourceImages(path), kSerializedFileBlockSize, kSerializedFileBlockCount, 0));
    EXPECT_EQ(file.GetObjects().size(), 3u);
    const ResourceImageGroup& images = file.GetResourceImages();
    // No file was written for this kind, so its slot stays null.
    EXPECT_EQ(images.images[kResourceImageGPU], nullptr);
    ASSERT_NE(images.images[kResourceImageResource], nullptr);
    EXPECT_EQ(images.images[kResourceImageResource]->GetSize(), 5u);
    ASSERT_NE(images.images[kResourceImageStreamed], nullptr);
    // Both images were written with the same five bytes, but the streamed one exposes no data
    // pointer.
    EXPECT_EQ(images.images[kResourceImageStreamed]->GetData(), nullptr);
    // 1 + 4 = 5 ends exactly at the image's size and fits, while 1 + 5 = 6 does not.
    EXPECT_TRUE(images.images[kResourceImageResource]->ContainsRange(1, 4));
    EXPECT_FALSE(images.images[kResourceImageResource]->ContainsRange(1, 5));
    // The sum wraps round to 1, so a check that merely added offset and size would accept this
    // range.
    EXPECT_FALSE(images.images[kResourceImageResource]->ContainsRange(size_t(-1), 2));

    SerializedFile missing;
    // Created after the successful open, so it captures messages from the missing path alone.
    LogCapture log;
    EXPECT_FALSE(missing.InitializeRead(path + "-missing", ResourceImageGroup(), kSerializedFileBlockSize, 2, 0));
    EXPECT_TRUE(log.Contains("Could not open file " + path + "-missing for read"));
}
