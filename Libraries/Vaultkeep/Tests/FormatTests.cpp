#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Le32(int32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One entry around `afterLength` (header, body, terminator).
Bytes Entry(const std::string& tag, const Bytes& afterLength)
{
    return Cat({{0x7E, uint8_t(tag.size())}, Bytes(tag.begin(), tag.end()), Le32(int32_t(afterLength.size())), afterLength});
}

const int32_t kIntHash = Vx2Type::GetHash("System.Int32");
const int32_t kStringHash = Vx2Type::GetHash("System.String");

Vx2Settings MemorySettings()
{
    Vx2Settings s;
    s.saveLocation = Vx2Settings::Memory;
    return s;
}

std::vector<std::string> TagsOf(const Bytes& content)
{
    Vx2Reader reader(content.data(), content.size(), MemorySettings());
    return reader.GetTags();
}
}

TEST(Vx2Format, IntUnderOneLetterTagHasTheExactBytes)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(5), "f?tag=a"));
    Bytes expected = {0x7E, 0x01, 0x61, 0x0A, 0x00, 0x00, 0x00, 0xFF, 0x56, 0x08, 0xA8, 0xE2, 0x05, 0x00, 0x00, 0x00, 0x7B};
    EXPECT_EQ(expected, folder.Read("f"));
    int32_t back = 0;
    ASSERT_EQ(kVx2Ok, Vx2::Load("f?tag=a", back));
    EXPECT_EQ(5, back);
}

TEST(Vx2Format, TheGamesInventoryFileHasTheExactBytesAndSavesStably)
{
    Vx2Folder folder;
    std::vector<std::string> inventory = {"ab", "c"};
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(inventory, "playerInventory"));
    Bytes expected = {0x7E, 0x00, 0x11, 0x00, 0x00, 0x00, 0x53, 0xFF, 0xEE, 0xF1, 0xE9, 0xFD, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x61, 0x62, 0x01, 0x63, 0x7B};
    EXPECT_EQ(expected, folder.Read("playerInventory"));
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(inventory, "playerInventory"));
    EXPECT_EQ(expected, folder.Read("playerInventory"));
    std::vector<std::string> back;
    ASSERT_EQ(kVx2Ok, Vx2::LoadList("playerInventory", back));
    EXPECT_EQ(inventory, back);
}

TEST(Vx2Format, HashesAndRegistryLookups)
{
    EXPECT_EQ(2058321224, Vx2Type::GetHash("abc"));
    EXPECT_EQ(-492304298, Vx2Type::GetHash("System.Int32"));
    EXPECT_EQ(-34999826, Vx2Type::GetHash("System.String"));
    EXPECT_EQ(0, Vx2Type::GetHash(""));
    // On a fresh registry shared keys find the first registered serializer.
    Vx2TypeManager::Register(Vx2TypeManager::DefaultTypes());
    EXPECT_STREQ("System.Enum", Vx2TypeManager::GetVx2TypeByKey(32)->typeName);
    EXPECT_STREQ("System.Decimal", Vx2TypeManager::GetVx2TypeByKey(34)->typeName);
    EXPECT_STREQ("System.String", Vx2TypeManager::GetVx2TypeByHash(kStringHash)->typeName);
    EXPECT_EQ(36u, Vx2TypeManager::Types().size());
}

namespace
{
// What a host's start did, for the registry tests.
int g_Starts = 0;
std::vector<Vx2Type> g_StartRegisters;
bool g_StartAnswers = false;
bool CountingStart()
{
    ++g_Starts;
    if (!g_StartRegisters.empty())
        Vx2TypeManager::Register(g_StartRegisters);
    return g_StartAnswers;
}

// Each test starts on an empty registry and leaves the library as the
// other tests expect it: no host start, the registry refilled on demand.
struct Vx2Registry : testing::Test
{
    void SetUp() override
    {
        g_Starts = 0;
        g_StartRegisters.clear();
        Vx2::SetStart(&CountingStart);
        Vx2TypeManager::Clear();
    }
    void TearDown() override
    {
        Vx2::SetStart(nullptr);
        Vx2TypeManager::Clear();
    }
};
} // namespace

// The first lookup on an empty registry starts the library once. What the
// host's registration object registers is the registry; a start that made
// nothing, or whose object registered nothing, leaves the library to
// register its own list from code (with a warning in the second case).
TEST_F(Vx2Registry, TheFirstLookupStartsTheLibrary)
{
    const std::vector<Vx2Type> small = {Vx2Type::Record("System.Int32", 2), Vx2Type::Record("item", 255)};
    struct Case
    {
        const char* name;
        std::vector<Vx2Type> registers;
        bool answers;
        size_t rows;
        bool warns;
    };
    const Case cases[] = {
        {"the object registers", small, true, 2, false},
        {"the object registers nothing", {}, true, 36, true},
        {"no object was made", {}, false, 36, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vx2TypeManager::Clear();
        g_Starts = 0;
        g_StartRegisters = c.registers;
        g_StartAnswers = c.answers;
        LogCapture log;
        EXPECT_FALSE(Vx2TypeManager::IsFilled());
        ASSERT_NE(nullptr, Vx2TypeManager::GetVx2TypeByKey(2));
        EXPECT_TRUE(Vx2::IsInitialised());
        EXPECT_EQ(nullptr, Vx2TypeManager::GetVx2Type("System.NoSuchType"));
        EXPECT_EQ(c.rows, Vx2TypeManager::Types().size());
        EXPECT_EQ(1, g_Starts) << "a filled registry starts nothing";
        EXPECT_EQ(c.warns, log.Contains("registered no types"));
    }
    // From code the registry is the library's list with the two records.
    const std::vector<Vx2Type> types = Vx2TypeManager::Types();
    const std::vector<Vx2Type> expected = Vx2TypeManager::DefaultTypes();
    ASSERT_EQ(expected.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i)
        EXPECT_STREQ(expected[i].typeName, types[i].typeName) << i;
    EXPECT_STREQ("TevloEngine.Sprite", types[34].typeName);
    EXPECT_EQ(31, types[34].key);
    EXPECT_STREQ("item", types[35].typeName);
}

// A registration in order: a later row of a type already listed takes its
// place; one serializer more goes last. A serializer a lookup returned stays
// readable after the registry was replaced.
TEST_F(Vx2Registry, RegistrationKeepsItsOrderAndEarlierLookups)
{
    Vx2TypeManager::Register({Vx2Type::Record("a", 40), Vx2Type::Record("b", 41), Vx2Type::Record("a", 42)});
    std::vector<Vx2Type> types = Vx2TypeManager::Types();
    ASSERT_EQ(2u, types.size());
    EXPECT_STREQ("a", types[0].typeName);
    EXPECT_EQ(42, types[0].key);
    EXPECT_EQ(nullptr, Vx2TypeManager::GetVx2TypeByKey(40));
    const Vx2Type* b = Vx2TypeManager::GetVx2TypeByKey(41);
    ASSERT_NE(nullptr, b);
    Vx2TypeManager::AddVx2Type(Vx2Type::Record("c", 41));
    Vx2TypeManager::AddVx2Type(Vx2Type::Record("b", 43));
    types = Vx2TypeManager::Types();
    ASSERT_EQ(3u, types.size());
    EXPECT_STREQ("b", types[1].typeName);
    EXPECT_EQ(43, types[1].key);
    EXPECT_STREQ("c", Vx2TypeManager::GetVx2TypeByKey(41)->typeName);
    Vx2TypeManager::Register(Vx2TypeManager::DefaultTypes());
    EXPECT_STREQ("b", b->typeName);
    EXPECT_EQ(41, b->key);
    EXPECT_EQ(0, g_Starts);
}

TEST(Vx2Format, ValueBodies)
{
    auto body = [](auto value) {
        Vx2Writer writer(MemorySettings());
        Vx2Body::WriteElement(writer, value);
        Vx2Bytes bytes;
        writer.Stream().ReadAllBytes(bytes);
        return Bytes(bytes.begin(), bytes.end());
    };
    auto floats = [](std::initializer_list<float> values) {
        Bytes b;
        for (float f : values)
        {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            Bytes le = Le32(int32_t(u));
            b.insert(b.end(), le.begin(), le.end());
        }
        return b;
    };
    EXPECT_EQ((Bytes{5, 0, 0, 0}), body(int32_t(5)));
    EXPECT_EQ((Bytes{1}), body(true));
    EXPECT_EQ((Bytes{1, 2, 3, 4}), body(ColorRGBA32(1, 2, 3, 4)));
    EXPECT_EQ(floats({1, 2, 3, 2, 2, 2}), body(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1))));
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = float(i);
    Bytes matrix = body(m);
    ASSERT_EQ(64u, matrix.size());
    // Column 0 first.
    EXPECT_EQ(floats({m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), m.Get(3, 0)}), Bytes(matrix.begin(), matrix.begin() + 16));
    EXPECT_EQ((Bytes{0xC3, 0xA9}), body(char16_t(0xE9)));
    EXPECT_EQ((Bytes{0xEF, 0xBF, 0xBD}), body(char16_t(0xD800)));
    Bytes longString = body(std::string(128, 'x'));
    EXPECT_EQ((Bytes{0x80, 0x01}), Bytes(longString.begin(), longString.begin() + 2));
}

TEST(Vx2Format, EveryValueTypeRoundTrips)
{
    Vx2Folder folder;
    auto roundTrip = [](auto value) {
        using T = decltype(value);
        ASSERT_EQ(kVx2Ok, Vx2::Save(value, "values?tag=v")) << Vx2Serializer<T>::kTypeName;
        T back{};
        ASSERT_EQ(kVx2Ok, Vx2::Load("values?tag=v", back)) << Vx2Serializer<T>::kTypeName;
        EXPECT_TRUE(value == back) << Vx2Serializer<T>::kTypeName;
    };
    roundTrip(true);
    roundTrip(uint8_t(200));
    roundTrip(int8_t(-100));
    roundTrip(char16_t(0x20AC));
    roundTrip(int16_t(-3));
    roundTrip(uint16_t(65000));
    roundTrip(int32_t(-70000));
    roundTrip(uint32_t(4000000000u));
    roundTrip(int64_t(-1) << 40);
    roundTrip(uint64_t(1) << 63);
    roundTrip(1.5f);
    roundTrip(-2.25);
    roundTrip(Vx2Decimal{1, 2, 3, 0x80020000});
    roundTrip(std::string("h\xc3\xa9llo"));
    roundTrip(Vector2f(1, 2));
    roundTrip(Vector3f(1, 2, 3));
    roundTrip(Vector4f(1, 2, 3, 4));
    roundTrip(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    roundTrip(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    roundTrip(ColorRGBA32(9, 8, 7, 6));
    roundTrip(Rectf(1, 2, 3, 4));
    roundTrip(Vx2BoneWeight{1, 2, 3, 4, 0.1f, 0.2f, 0.3f, 0.4f});
    roundTrip(Vx2Enum{7});
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    ASSERT_EQ(kVx2Ok, Vx2::Save(box, "values?tag=b"));
    AABB boxBack;
    ASSERT_EQ(kVx2Ok, Vx2::Load("values?tag=b", boxBack));
    EXPECT_TRUE(boxBack.m_Center == box.m_Center && boxBack.m_Extent == box.m_Extent);
}

TEST(Vx2Format, SavingMergesWithTheStoredTags)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(1), "m?tag=a"));
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(2), "m?tag=b"));
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(3), "m?tag=b"));
    // The saved tag moves to the front; its older copy is gone.
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), TagsOf(folder.Read("m")));
    int32_t b = 0;
    ASSERT_EQ(kVx2Ok, Vx2::Load("m?tag=b", b));
    EXPECT_EQ(3, b);

    // The same tag twice through one writer: two entries, the first is found.
    {
        Vx2Writer writer(Vx2Settings("twice"));
        Vx2Tagged::WriteValue(writer, "t", int32_t(10));
        Vx2Tagged::WriteValue(writer, "t", int32_t(20));
        ASSERT_EQ(kVx2Ok, writer.Save());
    }
    EXPECT_EQ((std::vector<std::string>{"t", "t"}), TagsOf(folder.Read("twice")));
    int32_t t = 0;
    ASSERT_EQ(kVx2Ok, Vx2::Load("twice?tag=t", t));
    EXPECT_EQ(10, t);

    // A bare identifier holds exactly one entry with the empty tag.
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{"x"}, "bare"));
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{"y"}, "bare"));
    EXPECT_EQ((std::vector<std::string>{""}), TagsOf(folder.Read("bare")));
}

TEST(Vx2Format, RenameAndDeleteOfTags)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(1), "r?tag=a"));
    ASSERT_EQ(kVx2Ok, Vx2::Save(std::string("later"), "r?tag=z"));
    Bytes before = folder.Read("r");

    // A tag that is not stored: the file stays byte for byte.
    ASSERT_EQ(kVx2Ok, Vx2::Rename("r?tag=missing", "r?tag=other"));
    EXPECT_EQ(before, folder.Read("r"));

    // Renaming to a longer name keeps the entries after it readable.
    ASSERT_EQ(kVx2Ok, Vx2::Rename("r?tag=a", "r?tag=abcdef"));
    Bytes after = folder.Read("r");
    EXPECT_EQ(before.size() + 5, after.size());
    EXPECT_EQ((std::vector<std::string>{"z", "abcdef"}), TagsOf(after));
    std::string later;
    ASSERT_EQ(kVx2Ok, Vx2::Load("r?tag=z", later));
    EXPECT_EQ("later", later);
    int32_t a = 0;
    ASSERT_EQ(kVx2Ok, Vx2::Load("r?tag=abcdef", a));
    EXPECT_EQ(1, a);

    // Deleting a tag keeps the others; deleting without a tag removes the file.
    ASSERT_EQ(kVx2Ok, Vx2::Delete("r?tag=abcdef"));
    EXPECT_EQ((std::vector<std::string>{"z"}), TagsOf(folder.Read("r")));
    bool exists = true;
    ASSERT_EQ(kVx2Ok, Vx2::Exists("r?tag=abcdef", exists));
    EXPECT_FALSE(exists);
    ASSERT_EQ(kVx2Ok, Vx2::Exists("r?tag=z", exists));
    EXPECT_TRUE(exists);
    ASSERT_EQ(kVx2Ok, Vx2::Delete("r"));
    ASSERT_EQ(kVx2Ok, Vx2::Exists("r", exists));
    EXPECT_FALSE(exists);
    ASSERT_EQ(kVx2Ok, Vx2::Exists("r?tag=z", exists));
    EXPECT_FALSE(exists);
}

TEST(Vx2Format, MissingTagsAndMismatchesFailInsteadOfReadingAnotherEntry)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(42), "x?tag=only"));
    LogCapture log;
    int32_t value = -1;
    EXPECT_EQ(kVx2NotFound, Vx2::Load("x?tag=other", value));
    EXPECT_EQ(-1, value);
    EXPECT_TRUE(log.Contains("does not exist"));
    float f = 0;
    EXPECT_EQ(kVx2TypeMismatch, Vx2::Load("x?tag=only", f));
    std::vector<int32_t> list;
    EXPECT_EQ(kVx2TypeMismatch, Vx2::LoadList("x?tag=only", list));
    EXPECT_TRUE(log.Contains("is not a Collection"));
    std::vector<std::string> strings;
    EXPECT_EQ(kVx2NotFound, Vx2::LoadList("nofile", strings));
    std::map<int32_t, int32_t> wrongKey;
    ASSERT_EQ(kVx2Ok, Vx2::SaveDictionary(std::map<std::string, int32_t>{{"k", 1}}, "x?tag=d"));
    EXPECT_EQ(kVx2TypeMismatch, Vx2::LoadDictionary("x?tag=d", wrongKey));
    EXPECT_TRUE(log.Contains("type of key"));
}

TEST(Vx2Format, OneByteHeadersAreRead)
{
    struct Case { Bytes header; Vx2Keys::Key collection; int32_t valueType; int32_t keyType; };
    const Case cases[] = {
        {{83, 1}, Vx2Keys::_List, kStringHash, 0},
        {{82, 2, 1}, Vx2Keys::_Dictionary, kIntHash, kStringHash},
        {{2}, Vx2Keys::_Null, kIntHash, 0},
        {{127, 83, 0xFF, 0x56, 0x08, 0xA8, 0xE2}, Vx2Keys::_List, kIntHash, 0},
        {Cat({{82, 0xFF}, Le32(kIntHash), Le32(kStringHash)}), Vx2Keys::_Dictionary, kIntHash, kStringHash},
    };
    for (const Case& c : cases)
    {
        Bytes content = Entry("t", Cat({c.header, {0, 0, 0, 0, 0, 0x7B}}));
        Vx2Reader reader(content.data(), content.size(), MemorySettings());
        ASSERT_TRUE(reader.ScanToTag("t"));
        Vx2Header header;
        ASSERT_TRUE(reader.ReadHeader(header));
        EXPECT_EQ(c.collection, header.collectionType);
        EXPECT_EQ(c.valueType, header.valueType);
        EXPECT_EQ(c.keyType, header.keyType);
    }
    // A one-byte single integer loads like a hashed one.
    Bytes content = Entry("", {2, 9, 0, 0, 0, 0x7B});
    Vx2Reader reader(content.data(), content.size(), MemorySettings());
    int32_t v = 0;
    ASSERT_EQ(kVx2Ok, Vx2Tagged::ReadValue(reader, "", v));
    EXPECT_EQ(9, v);
}

// Collection bytes 87 to 100 have no reader: the header names them, loading
// everything passes their entries over, and a header that cannot be read
// fails the walk over all headers instead of handing out part of them.
TEST(Vx2Format, CollectionsWithoutAReaderArePassedOver)
{
    Vx2Folder folder;
    const Bytes content = Cat({Entry("odd", Cat({{87, 0xFF}, Le32(kIntHash), {0, 0, 0, 0, 0, 0x7B}})),
        Entry("hundred", Cat({{100, 0xFF}, Le32(kIntHash), {0x7B}})),
        Entry("n", Cat({{0xFF}, Le32(kIntHash), {7, 0, 0, 0, 0x7B}}))});
    folder.Write("mixed", content);
    Vx2Data data;
    ASSERT_EQ(kVx2Ok, Vx2::LoadAll("mixed", data));
    EXPECT_EQ(std::vector<std::string>{"n"}, data.GetTags());

    Vx2Reader reader(content.data(), content.size(), MemorySettings());
    std::map<std::string, Vx2Header> headers = reader.ReadAllHeaders();
    ASSERT_EQ(3u, headers.size());
    EXPECT_EQ(87, int(headers["odd"].collectionType));
    EXPECT_EQ(100, int(headers["hundred"].collectionType));
    EXPECT_EQ(kIntHash, headers["odd"].valueType);

    const Bytes broken = Cat({content, Entry("bad", {124, 0xFF, 0, 0, 0, 0, 0x7B})});
    Vx2Reader damaged(broken.data(), broken.size(), MemorySettings());
    EXPECT_TRUE(damaged.ReadAllHeaders().empty());
    EXPECT_EQ(kVx2InvalidData, damaged.Status());
}

TEST(Vx2Format, TheCipherOfAnEntryFollowsItsMarker)
{
    Vx2Folder folder;
    Vx2Settings xor_("c?tag=x&encrypt=true&encryptiontype=obfuscate");
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{"secret"}, "c?tag=x", &xor_));
    Vx2Settings aes("c?tag=a&encrypt=true");
    ASSERT_EQ(kVx2Ok, Vx2::SaveList(std::vector<std::string>{"hidden"}, "c?tag=a", &aes));
    Bytes file = folder.Read("c");
    // The marker stands right after the length field, before the kind.
    EXPECT_EQ(127, file[7]);
    EXPECT_EQ(83, file[8]);
    // A reader whose settings say AES still reads the obfuscated entry, and
    // one whose settings say nothing reads both.
    std::vector<std::string> back;
    ASSERT_EQ(kVx2Ok, Vx2::LoadList("c?tag=x&encryptiontype=aes128", back));
    EXPECT_EQ(std::vector<std::string>{"secret"}, back);
    ASSERT_EQ(kVx2Ok, Vx2::LoadList("c?tag=a", back));
    EXPECT_EQ(std::vector<std::string>{"hidden"}, back);
    // An empty key cannot obfuscate.
    Vx2Settings noKey("c?tag=k&encrypt=true&encryptiontype=obfuscate&password=");
    EXPECT_EQ(kVx2InvalidData, Vx2::SaveList(std::vector<std::string>{"x"}, "c?tag=k", &noKey));
    EXPECT_EQ(file, folder.Read("c"));
    // Another password fails the AES padding check.
    EXPECT_EQ(kVx2InvalidData, Vx2::LoadList("c?tag=a&password=wrong", back));
}

TEST(Vx2Format, InvalidContentIsRefusedWithoutReadingPastTheEntry)
{
    Bytes good = Entry("t", Cat({{0xFF}, Le32(kIntHash), {5, 0, 0, 0, 0x7B}}));
    auto listEntry = [](const Bytes& body) { return Entry("t", Cat({{83, 0xFF}, Le32(kStringHash), body, {0x7B}})); };
    struct Case { const char* name; Bytes content; Vx2Error expected; };
    const Case cases[] = {
        {"first byte not a tag", {5, 1, 2}, kVx2InvalidData},
        {"negative length", Cat({{0x7E, 1, 't'}, Le32(-7), {0xFF}, Le32(kIntHash), {5, 0, 0, 0, 0x7B}}), kVx2InvalidData},
        {"length below six", Cat({{0x7E, 1, 't'}, Le32(5), {0xFF, 1, 2, 3, 0x7B}}), kVx2InvalidData},
        {"length past the end", Cat({{0x7E, 1, 't'}, Le32(100), {0xFF}, Le32(kIntHash), {5, 0, 0, 0, 0x7B}}), kVx2InvalidData},
        {"no terminator", Cat({{0x7E, 1, 't'}, Le32(10), {0xFF}, Le32(kIntHash), {5, 0, 0, 0, 0x7C}}), kVx2InvalidData},
        {"huge tag length", {0x7E, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 't'}, kVx2EndOfStream},
        {"overlong tag length", {0x7E, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, kVx2InvalidData},
        {"header byte 124", Entry("t", {124, 0xFF, 0, 0, 0, 0, 0x7B}), kVx2InvalidData},
        {"header byte 126", Entry("t", {126, 0xFF, 0, 0, 0, 0, 0x7B}), kVx2InvalidData},
        {"header byte 122", Entry("t", {122, 0xFF, 0, 0, 0, 0, 0x7B}), kVx2InvalidData},
        {"collection 101", Entry("t", {101, 0xFF, 0, 0, 0, 0, 0x7B}), kVx2InvalidData},
        {"key with no serializer", Entry("t", {50, 0, 0, 0, 0, 0x7B}), kVx2InvalidData},
        {"header runs into the terminator", Entry("t", {83, 83, 83, 83, 83, 0x7B}), kVx2EndOfStream},
        {"huge list count", listEntry(Cat({{0}, Le32(INT32_MAX)})), kVx2EndOfStream},
        {"list count past the entry", listEntry(Cat({{0}, Le32(2), {1, 'a'}})), kVx2EndOfStream},
        {"huge string length", listEntry(Cat({{0}, Le32(1), {0xFF, 0xFF, 0xFF, 0xFF, 0x07}})), kVx2EndOfStream},
        {"string past the entry", Cat({listEntry(Cat({{0}, Le32(1), {9, 'a'}})), Entry("u", Cat({{0xFF}, Le32(kIntHash), {1, 0, 0, 0, 0x7B}}))}), kVx2EndOfStream},
        {"negative encrypted length", Entry("t", Cat({{127, 83, 0xFF}, Le32(kStringHash), Le32(-16), {0x7B}})), kVx2InvalidData},
        {"huge encrypted length", Entry("t", Cat({{127, 83, 0xFF}, Le32(kStringHash), Le32(INT32_MAX), {0x7B}})), kVx2EndOfStream},
        {"AES length not a block multiple", Entry("t", Cat({{127, 83, 0xFF}, Le32(kStringHash), Le32(5), {1, 2, 3, 4, 5, 0x7B}})), kVx2InvalidData},
        {"AES length zero", Entry("t", Cat({{127, 83, 0xFF}, Le32(kStringHash), Le32(0), {0x7B}})), kVx2InvalidData},
        {"AES bad padding", Entry("t", Cat({{127, 83, 0xFF}, Le32(kStringHash), Le32(16), Bytes(16, 0xAB), {0x7B}})), kVx2InvalidData},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<std::string> list;
        Vx2Reader typed(c.content.data(), c.content.size(), MemorySettings());
        Vx2Error typedError = Vx2Tagged::ReadSequence(typed, "t", Vx2Keys::_List, list, [](auto& l, std::string&& e) { l.push_back(e); return true; });
        Vx2Reader all(c.content.data(), c.content.size(), MemorySettings());
        Vx2Data data;
        Vx2Error allError = data.ReadAll(all);
        EXPECT_TRUE(typedError == c.expected || allError == c.expected) << typedError << " " << allError;
        EXPECT_NE(kVx2Ok, allError);
    }

    // Every truncation of a valid file fails cleanly.
    for (size_t n = 1; n < good.size(); ++n)
    {
        Vx2Reader reader(good.data(), n, MemorySettings());
        Vx2Data data;
        EXPECT_NE(kVx2Ok, data.ReadAll(reader)) << n;
    }
    // A zero byte where an entry should start ends the content quietly.
    Bytes ended = Cat({good, {0, 0x55, 0x66}});
    Vx2Reader reader(ended.data(), ended.size(), MemorySettings());
    Vx2Data data;
    EXPECT_EQ(kVx2Ok, data.ReadAll(reader));
    EXPECT_EQ(1u, data.loadedData.size());
    Bytes empty;
    EXPECT_TRUE(TagsOf(empty).empty());
    EXPECT_TRUE(TagsOf(Bytes{0}).empty());
}

// The serializer the last lookup returned answers first: a shared key finds
// it rather than the first registered one, until a lookup by a type the
// registry lacks forgets it or a registration replaces the registry.
TEST_F(Vx2Registry, TheLastSerializerFoundIsTriedFirst)
{
    Vx2TypeManager::Register(Vx2TypeManager::DefaultTypes());
    EXPECT_STREQ("System.Enum", Vx2TypeManager::GetVx2TypeByKey(32)->typeName);
    const Vx2Type* signedByte = Vx2TypeManager::GetVx2Type("System.SByte");
    ASSERT_NE(nullptr, signedByte);
    EXPECT_EQ(signedByte, Vx2TypeManager::GetVx2TypeByKey(32));
    // A key the cached one lacks walks the registry and is cached in turn.
    EXPECT_STREQ("System.Decimal", Vx2TypeManager::GetVx2TypeByKey(34)->typeName);
    EXPECT_STREQ("TevloEngine.Matrix4x4", Vx2TypeManager::GetVx2Type("TevloEngine.Matrix4x4")->typeName);
    EXPECT_STREQ("TevloEngine.Matrix4x4", Vx2TypeManager::GetVx2TypeByKey(32)->typeName);
    EXPECT_STREQ("TevloEngine.SkinnedMeshRenderer", Vx2TypeManager::GetVx2Type("TevloEngine.SkinnedMeshRenderer")->typeName);
    EXPECT_STREQ("TevloEngine.SkinnedMeshRenderer", Vx2TypeManager::GetVx2TypeByKey(34)->typeName);
    EXPECT_STREQ("TevloEngine.SkinnedMeshRenderer", Vx2TypeManager::GetVx2TypeByHash(Vx2Type::GetHash("TevloEngine.SkinnedMeshRenderer"))->typeName);

    // A miss by type forgets it; a miss by key does not.
    Vx2TypeManager::GetVx2Type("System.SByte");
    EXPECT_EQ(nullptr, Vx2TypeManager::GetVx2TypeByKey(250));
    EXPECT_EQ(signedByte, Vx2TypeManager::GetVx2TypeByKey(32));
    EXPECT_EQ(nullptr, Vx2TypeManager::GetVx2Type("System.NoSuchType"));
    EXPECT_STREQ("System.Enum", Vx2TypeManager::GetVx2TypeByKey(32)->typeName);

    // A replaced serializer is never the answer.
    Vx2TypeManager::GetVx2Type("System.SByte");
    Vx2TypeManager::AddVx2Type(Vx2Type::Record("System.SByte", 32));
    const Vx2Type* replaced = Vx2TypeManager::GetVx2Type("System.SByte");
    ASSERT_NE(nullptr, replaced);
    EXPECT_NE(signedByte, replaced);
    EXPECT_EQ(nullptr, replaced->read);
    EXPECT_EQ(0, g_Starts);
}
