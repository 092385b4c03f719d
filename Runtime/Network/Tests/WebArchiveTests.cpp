/*
 * Checks web archive code from the first header byte to the last file: the header parser on whole,
 * cut and contradictory headers, then the stored and compressed readers on data sections built
 * from known files. Each test builds its bytes with the fixtures, alters some where a refusal is
 * wanted, and compares results, error texts or memory use. The usual order for a reader is the
 * expected size (stored reader only) and the requested CRC, then the deliveries, then Finish, and
 * only then its error and file list. Where both readers are driven through FileStream, one loop
 * holds them to the same results.
 */
#include <gtest/gtest.h>
#include <zlib.h>
#include <algorithm>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <memory>
#include "Runtime/Network/FileStream.h"
#include "Runtime/Network/Tests/WebArchiveFixtures.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Network/WebStreamHeader.h"

using namespace webarchive_fixtures;

namespace
{
// The end is passed explicitly, so zero bytes inside the string do not cut it short. `header` is
// filled in place and its fields are checked after a complete result.
int Parse(WebStreamHeader& header, const std::string& bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    return ParseWebStreamHeader(header, p, p + bytes.size());
}

// The data section handed to a reader in deliveries of `split` bytes.
// The first delivery brings at least `first` bytes (the LZMA header must
// come whole: the web stream hands over full buffers).
void Feed(FileStream& reader, const std::string& section, size_t split, size_t first = 0)
{
    // `at` advances by the old step before the step is reset: with split 1 and first 13 the
    // deliveries are 13, 1, 1 and so on. `split` must be above 0 or the loop would stop advancing.
    // The last delivery is clipped to what is left, and an empty section makes none.
    size_t at = 0;
    for (size_t n = std::max(split, first); at < section.size(); at += n, n = split)
        reader.ProcessData(reinterpret_cast<const uint8_t*>(section.data()) + at, std::min(n, section.size() - at));
}

// Rebuilds a file from the blocks it spans by appending the visited pieces in call order. An entry
// whose offset equals its end gives an empty string.
std::string ReadFile(const FileStreamEntry& entry)
{
    std::string out;
    VisitWebArchiveBlocks(entry.blocks, entry.offset, entry.end, [&](const uint8_t* p, size_t n) { out.append(reinterpret_cast<const char*>(p), n); });
    return out;
}

// Only the stored reader is told its size here, before any data; the compressed one has to find it
// in the LZMA header at the start of its section.
std::unique_ptr<FileStream> MakeReader(bool compressed, size_t storedSize)
{
    if (compressed)
        return std::make_unique<CompressedFileStreamMemory>();
    auto stored = std::make_unique<UncompressedFileStream>();
    stored->SetExpectedSize(storedSize);
    return stored;
}
} // namespace

TEST(WebStreamHeader, EdgeCases)
{
    HeaderSpec spec;
    // Two levels needed out of three keeps the counts consistent; cases below break that relation
    // on purpose.
    spec.levelsNeeded = 2;
    spec.levelEnds = {100, 200, 300};
    const std::string v3 = BuildHeader(spec, 300);

    // Every prefix of a complete header asks for more, then it is complete.
    for (size_t n = 0; n < v3.size(); ++n)
    {
        WebStreamHeader header;
        ASSERT_EQ(Parse(header, v3.substr(0, n)), kWebStreamHeaderNeedsMore) << n << " bytes";
    }
    WebStreamHeader header;
    // Bytes after the header must not count as part of it: headerSize stays v3.size(), while the
    // complete size adds the 300 data bytes the header was built for.
    ASSERT_EQ(Parse(header, v3 + "data after it"), kWebStreamHeaderComplete);
    EXPECT_TRUE(header.complete);
    EXPECT_FALSE(header.compressed);
    EXPECT_EQ(header.version, 3u);
    EXPECT_EQ(header.firstText, "first");
    EXPECT_EQ(header.secondText, "second");
    EXPECT_EQ(header.headerSize, v3.size());
    EXPECT_EQ(header.completeFileSize, v3.size() + 300);
    EXPECT_EQ(header.levelsNeeded, 2u);
    ASSERT_EQ(header.levels.size(), 3u);
    EXPECT_EQ(header.levels[2].second, 300u);

    struct Case
    {
        const char* what;
        std::string bytes;
        int result;
        // Compared only when the result is complete. The 0 of version 1 is a real expectation; the
        // 0 of the refused cases is never looked at.
        uint32_t completeSize;
    };
    HeaderSpec v1 = spec, v2 = spec, extra = spec, fewLevels = spec, tooManyLevels = spec, tinyHeader = spec, webV2 = spec;
    v1.version = 1;
    v2.version = 2;
    extra.extraHeaderBytes = 37;
    // Four levels needed against the three listed.
    fewLevels.levelsNeeded = 4;
    tooManyLevels.overrideLevelCount = true;
    // The count claims 536870912 levels while levelEnds supplies three, so a parser must check it
    // against the header size before reading or reserving anything for it.
    tooManyLevels.levelCount = 0x20000000;
    tooManyLevels.levelsNeeded = 0;
    tinyHeader.overrideHeaderSize = true;
    tinyHeader.headerSize = 20;
    webV2.version = 2;
    webV2.compressed = true;
    std::string moreLetters = v3;
    // The signature is eight letters and a zero byte at index 8. The insert moves that zero to
    // index 9, so the first eight letters still match and only the terminator gives the difference
    // away.
    moreLetters.insert(8, "X");
    std::string version9 = v3;
    // The version follows the nine signature bytes, high byte first, in bytes 9 to 12. Byte 12 is
    // its low byte, so 3 becomes 9 and nothing else changes.
    version9[12] = 9;
    const Case cases[] = {
        {"version 1 has no complete size", BuildHeader(v1, 300), kWebStreamHeaderComplete, 0},
        {"version 2 stops after the complete size", BuildHeader(v2, 300), kWebStreamHeaderComplete, uint32_t(BuildHeader(v2, 300).size() + 300)},
        {"a higher version reads like 3", version9, kWebStreamHeaderComplete, uint32_t(v3.size() + 300)},
        {"extra header bytes are skipped", BuildHeader(extra, 300), kWebStreamHeaderComplete, uint32_t(BuildHeader(extra, 300).size() + 300)},
        {"compressed", BuildHeader(webV2, 10), kWebStreamHeaderComplete, uint32_t(BuildHeader(webV2, 10).size() + 10)},
        {"one letter more in the signature", moreLetters, kWebStreamHeaderNotArchive, 0},
        {"another signature", std::string("TevloZip\0", 9) + v3.substr(9), kWebStreamHeaderNotArchive, 0},
        {"level count below levels needed", BuildHeader(fewLevels, 300), kWebStreamHeaderNotArchive, 0},
        {"more levels than the header holds", BuildHeader(tooManyLevels, 300), kWebStreamHeaderNotArchive, 0},
        {"a header size below its own fields", BuildHeader(tinyHeader, 300), kWebStreamHeaderNotArchive, 0},
        {"no zero byte at all", std::string(4096, 'T'), kWebStreamHeaderNeedsMore, 0},
    };
    for (const Case& c : cases)
    {
        WebStreamHeader parsed;
        EXPECT_EQ(Parse(parsed, c.bytes), c.result) << c.what;
        // A header that was refused or is still waiting has no size worth comparing.
        if (c.result == kWebStreamHeaderComplete)
        {
            EXPECT_EQ(parsed.completeFileSize, c.completeSize) << c.what;
        }
    }

    // A header size past the bytes received waits for them.
    HeaderSpec big = spec;
    // The 1000 extra bytes belong to the header, so with one of them missing it is still
    // incomplete. `header` was already filled above, which also shows that a used object can be
    // parsed into again.
    big.extraHeaderBytes = 1000;
    const std::string bigHeader = BuildHeader(big, 0);
    EXPECT_EQ(Parse(header, bigHeader.substr(0, bigHeader.size() - 1)), kWebStreamHeaderNeedsMore);
    EXPECT_EQ(Parse(header, bigHeader), kWebStreamHeaderComplete);
}

// These headers all parse as complete; the refusal is a second step that checks whether a reader
// could work with the sizes they state.
TEST(WebStreamHeader, SizesTheReadersCannotTakeAreRefused)
{
    HeaderSpec spec;
    spec.levelEnds = {10};
    struct Case
    {
        const char* what;
        HeaderSpec spec;
        bool refused;
    };
    HeaderSpec v1 = spec, below = spec, allOnes = spec, overCap = spec, fine = spec, compressedV1 = spec;
    v1.version = 1;
    below.overrideCompleteSize = true;
    // The data size is the complete size less the header size, so 5 would leave less than nothing
    // for the data.
    below.completeSize = 5;
    allOnes.overrideCompleteSize = true;
    allOnes.completeSize = 0xFFFFFFFFu;
    overCap.overrideCompleteSize = true;
    // The complete size includes the header, so it is raised by 4096 above the cap to keep the
    // data size over it once the header is taken off.
    overCap.completeSize = uint32_t(kWebArchiveMaxDataSize + 4096);
    compressedV1.version = 1;
    compressedV1.compressed = true;
    const Case cases[] = {
        {"a stored version-1 archive has no data size", v1, true},
        {"complete size below the header size", below, true},
        {"all-ones complete size", allOnes, true},
        {"a data size over the cap", overCap, true},
        {"a stored archive", fine, false},
        {"a compressed version-1 archive sizes itself from its LZMA header", compressedV1, false},
    };
    for (const Case& c : cases)
    {
        WebStreamHeader header;
        ASSERT_EQ(Parse(header, BuildHeader(c.spec, 10)), kWebStreamHeaderComplete) << c.what;
        // Null means the sizes are accepted, so the two outcomes need different comparisons: text
        // for a refusal, the pointer itself for none.
        const char* error = GetWebStreamHeaderSizeError(header);
        if (c.refused)
            EXPECT_STREQ(error, kWWWArchiveHeaderError) << c.what;
        else
            EXPECT_EQ(error, nullptr) << c.what;
    }
}

TEST(WebArchiveReaders, DecodeToTheirSourceInAnySplit)
{
    // Files spanning several blocks and the output buffer, and an empty one.
    std::vector<ArchiveFile> files = PatternFiles(3, 150000);
    // These two names also test path clean-up: "sub/./empty" must be listed as "sub/empty" and
    // "/abs/../tail" as "tail". The empty file sits between others to show that it does not shift
    // its neighbours.
    files.insert(files.begin() + 1, ArchiveFile{"sub/./empty", ""});
    files.push_back({"/abs/../tail", "tail bytes"});
    const std::string data = BuildData(files);
    const std::string compressed = CompressLzma(data);
    ASSERT_FALSE(compressed.empty());
    for (bool isCompressed : {false, true})
        for (size_t split : {size_t(1), size_t(13), size_t(4096), size_t(131071), size_t(1) << 20})
        {
            if (split == 1 && !isCompressed)
                continue; // the stored copy byte by byte adds nothing over 13
            auto reader = MakeReader(isCompressed, data.size());
            // 13 bytes are the whole LZMA header: one of properties, four of dictionary size,
            // eight of decoded size. With split 1 the first delivery is therefore 13 bytes, and
            // single bytes follow.
            Feed(*reader, isCompressed ? compressed : data, split, 13);
            reader->Finish();
            EXPECT_EQ(reader->GetError(), "") << split;
            // Both sizes count decoded bytes, so they equal data.size() for the compressed reader
            // too, whatever the length of its input.
            EXPECT_EQ(reader->GetProcessedSize(), data.size()) << split;
            EXPECT_EQ(reader->GetExpectedSize(), data.size()) << split;
            EXPECT_EQ(reader->GetKind(), isCompressed ? kFileStreamCompressedMemory : kFileStreamStoredMemory);
            const std::vector<FileStreamEntry> listed = reader->CopyFiles();
            // Stops the test on a wrong count, since the loop below indexes `listed` and `names`
            // by the position in `files`.
            ASSERT_EQ(listed.size(), files.size()) << split;
            const char* names[] = {"level0", "sub/empty", "level1", "level2", "tail"};
            for (size_t i = 0; i < files.size(); ++i)
            {
                EXPECT_EQ(listed[i].name, names[i]);
                EXPECT_EQ(ReadFile(listed[i]), files[i].bytes) << names[i] << " split " << split;
            }
        }
}

TEST(WebArchiveReaders, FilesAreListedOnlyOnceAllTheirBytesArrived)
{
    const std::vector<ArchiveFile> files = {{"a", std::string(1000, 'a')}, {"b", std::string(2000, 'b')}, {"zero", ""}};
    std::vector<uint32_t> ends;
    const std::string data = BuildData(files, &ends);
    UncompressedFileStream reader;
    reader.SetExpectedSize(data.size());
    // Everything up to the last byte of "a" arrives. The directory comes before the file bytes, so
    // it can be read already.
    reader.ProcessData(reinterpret_cast<const uint8_t*>(data.data()), ends[0] - 1);
    // True says that the directory was read, not that a file is ready: the list is still empty.
    // The call is repeated after each delivery and must not list a file twice, which the counts 0,
    // 1 and 3 show.
    ASSERT_TRUE(reader.ParseDirectoryFromFirstBlock(true));
    EXPECT_TRUE(reader.CopyFiles().empty()) << "one byte short";
    reader.ProcessData(reinterpret_cast<const uint8_t*>(data.data()) + ends[0] - 1, 1);
    ASSERT_TRUE(reader.ParseDirectoryFromFirstBlock(true));
    ASSERT_EQ(reader.CopyFiles().size(), 1u) << "ending exactly at the processed size";
    reader.ProcessData(reinterpret_cast<const uint8_t*>(data.data()) + ends[0], data.size() - ends[0]);
    ASSERT_TRUE(reader.ParseDirectoryFromFirstBlock(true));
    const auto listed = reader.CopyFiles();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2].offset, listed[2].end) << "a size-0 file";

    // A directory cut short leaves no error while it may still arrive.
    UncompressedFileStream early;
    early.SetExpectedSize(data.size());
    // Six bytes hold the 4-byte file count and the name "a" with its zero byte, but none of the
    // numbers that follow the name.
    early.ProcessData(reinterpret_cast<const uint8_t*>(data.data()), 6);
    EXPECT_FALSE(early.ParseDirectoryFromFirstBlock(true));
    EXPECT_EQ(early.GetError(), "");
    // Finish says that no more will come, which turns the same incomplete directory into an error.
    early.Finish();
    EXPECT_EQ(early.GetError(), kWebArchiveDirectoryError);
}

TEST(WebArchiveReaders, CRCOverTheListedFiles)
{
    const std::vector<ArchiveFile> files = {{"a", "first file"}, {"empty", ""}, {"b", std::string(300000, 'q')}};
    const std::string data = BuildData(files);
    // The checksum runs over the files' contents in directory order, leaving out the directory
    // itself. Each call continues from the previous value, and an empty file leaves it unchanged.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (const ArchiveFile& file : files)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(file.bytes.data()), uInt(file.bytes.size()));
    std::string damaged = data;
    // One flipped bit near the end leaves the directory readable, so the checksum is what notices
    // it.
    damaged[damaged.size() - 5] ^= 1;
    struct Case
    {
        const char* what;
        uint32_t requested;
        bool damage;
        // "damaged" is a marker, not a full text: the checksum calculated over damaged data is not
        // worked out here, so only the start of the message is compared.
        std::string error;
    };
    // The expected texts print both checksums in hex without leading zeros, the requested one
    // first.
    const Case cases[] = {
        {"right", uint32_t(crc), false, ""},
        {"wrong", uint32_t(crc) ^ 0x10u, false,
            "CRC Mismatch. Provided " + (std::stringstream() << std::hex << (uint32_t(crc) ^ 0x10u)).str() + ", calculated " +
                (std::stringstream() << std::hex << uint32_t(crc)).str() + " from downloaded data. Will not load AssetBundle"},
        {"0 skips the check even over damaged data", 0, true, ""},
        {"damaged data", uint32_t(crc), true, "damaged"},
    };
    for (const Case& c : cases)
        for (bool isCompressed : {false, true})
        {
            const std::string& bytes = c.damage ? damaged : data;
            auto reader = MakeReader(isCompressed, bytes.size());
            // Set before the first delivery, so the reader knows the requested value from the
            // start.
            reader->SetRequestedCRC(c.requested);
            Feed(*reader, isCompressed ? CompressLzma(bytes) : bytes, 50000);
            reader->Finish();
            // rfind with position 0 can match only at the start of the text, so a result of 0
            // means that the error begins with these words.
            if (c.error == "damaged")
                EXPECT_EQ(reader->GetError().rfind("CRC Mismatch. Provided ", 0), 0u) << c.what;
            else
                EXPECT_EQ(reader->GetError(), c.error) << c.what << (isCompressed ? " compressed" : " stored");
        }
}

TEST(WebArchiveReaders, BadDataEndsWithItsError)
{
    const std::string data = BuildData(PatternFiles(2, 5000));
    const std::string compressed = CompressLzma(data);
    // Writes the decoded size over bytes 5 to 12 of the LZMA header, low byte first: 5000 is
    // 0x1388, so byte 5 becomes 0x88, byte 6 becomes 0x13 and the rest 0.
    auto withSize = [&](uint64_t size) {
        std::string bytes = compressed;
        for (int i = 0; i < 8; ++i)
            bytes[5 + i] = char((size >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::string dictionary4G = compressed;
    // Bytes 1 to 4 are the dictionary size; all ones ask for 4 GiB less one byte. The explicit
    // length keeps the replacement at exactly four bytes.
    dictionary4G.replace(1, 4, "\xff\xff\xff\xff", 4);
    std::string badProps = compressed;
    // LZMA packs three settings into this byte as (pb * 5 + lp) * 9 + lc, which reaches 224 at
    // most, so 225 (0xe1) is the first value out of range.
    badProps[0] = char(225);
    std::string damagedBody = compressed;
    // Starting at byte 20 leaves the 13 header bytes intact, so the failure has to come from
    // decoding and not from the header.
    for (size_t i = 20; i < damagedBody.size(); i += 7)
        damagedBody[i] = char(damagedBody[i] ^ 0x5A);
    // Directories that lie: a file past the data, a million files.
    std::string pastEnd = data;
    // Skips the 4-byte count, the 7 bytes of "level0" with its zero byte and one 4-byte number,
    // then sets the next number to 0x7fffffff.
    pastEnd.replace(4 + 7 + 4, 4, "\x7f\xff\xff\xff", 4);
    std::string million = data;
    // 0x000f4240 is 1000000, high byte first.
    million.replace(0, 4, "\x00\x0f\x42\x40", 4);
    struct Case
    {
        const char* what;
        std::string section;
        std::string error;
    };
    // The lying directories are compressed after the change, so they decode well and only the
    // directory check can refuse them. In the text with the properties, setw is repeated because
    // it holds for one output, while hex and setfill stay set.
    const Case cases[] = {
        {"a 12-byte first chunk", compressed.substr(0, 12), "Invalid Tevlo Web File (LZMA header to short, got 12, needed 13)."},
        {"all-ones size", withSize(~0ull), kWWWArchiveHeaderError},
        {"a size over the cap", withSize(kWebArchiveMaxDataSize + 1), kWWWArchiveHeaderError},
        {"a 4 GiB dictionary", dictionary4G, "Invalid Tevlo Web File (Couldn't Decode LZMA Header, Error 4, props: 5dffffffff)"},
        {"properties out of range", badProps,
            "Invalid Tevlo Web File (Couldn't Decode LZMA Header, Error 4, props: e1" + compressed.substr(1, 0) +
                (std::stringstream() << std::hex << std::setfill('0') << std::setw(2) << int(uint8_t(compressed[1])) << std::setw(2)
                                     << int(uint8_t(compressed[2])) << std::setw(2) << int(uint8_t(compressed[3])) << std::setw(2)
                                     << int(uint8_t(compressed[4])))
                    .str() +
                ")"},
        {"a damaged body", damagedBody, kWebArchiveDecompressionError},
        {"a file ending past the data", CompressLzma(pastEnd), kWebArchiveDirectoryError},
        {"a million files", CompressLzma(million), kWebArchiveDirectoryError},
    };
    for (const Case& c : cases)
    {
        // The peak is reset before the reader exists, so the difference below belongs to this case
        // alone.
        ResetWebArchiveMemoryPeak();
        const uint64_t before = GetWebArchiveMemoryInUse();
        {
            // The inner scope destroys the reader before memory is compared again. Feed does not
            // look at errors, so a reader that has failed may still get deliveries and Finish, and
            // must keep its error.
            CompressedFileStreamMemory reader;
            Feed(reader, c.section, 4096);
            reader.Finish();
            EXPECT_EQ(reader.GetError(), c.error) << c.what;
        }
        // The decoder's state, its 1 MiB dictionary, the output buffer and
        // the data's own blocks: nothing sized by the lie.
        EXPECT_LT(GetWebArchiveMemoryPeak() - before, uint64_t(4) << 20) << c.what;
        // A reader that ended in an error must give back everything it took.
        EXPECT_EQ(GetWebArchiveMemoryInUse(), before) << c.what;
    }

    // The stored reader: more bytes than expected, a lying directory.
    UncompressedFileStream overrun;
    // One byte less than is delivered: the reader counts the surplus instead of hiding it, so
    // processed exceeds expected by 1.
    overrun.SetExpectedSize(data.size() - 1);
    Feed(overrun, data, data.size());
    EXPECT_GT(overrun.GetProcessedSize(), overrun.GetExpectedSize()) << "the web stream reports the length";
    UncompressedFileStream lying;
    // Here the length is right, so only the file count can lead to the error.
    lying.SetExpectedSize(million.size());
    Feed(lying, million, 1000);
    lying.Finish();
    EXPECT_EQ(lying.GetError(), kWebArchiveDirectoryError);
}

TEST(WebArchiveReaders, TheCommonDictionaryIsSharedOnce)
{
    const std::string data = BuildData(PatternFiles(1, 1000));
    const std::string compressed = CompressLzma(data, kWebArchiveSharedDictionarySize);
    CompressedFileStreamMemory first, second;
    Feed(first, compressed, 100);
    first.Finish();
    // The first reader let the buffer go (but it stays allocated): the second
    // takes the same one.
    const uint64_t before = GetWebArchiveMemoryInUse();
    // Measured before Finish, while the second reader still holds its dictionary and the first
    // reader still exists. A second dictionary would add its full size, twice the limit allowed
    // here.
    Feed(second, compressed, 100);
    EXPECT_LT(GetWebArchiveMemoryInUse() - before, uint64_t(kWebArchiveSharedDictionarySize) / 2);
    second.Finish();
    EXPECT_EQ(second.GetError(), "");
    EXPECT_EQ(second.CopyFiles().size(), 1u);
}
