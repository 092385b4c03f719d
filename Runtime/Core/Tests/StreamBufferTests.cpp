#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Core/StreamBuffer.h"
#include "Runtime/Core/Thread.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// The same pseudo-random sequence on both sides decides what is sent.
struct Sequence
{
    uint32_t state;
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

constexpr uint32_t kRingSize = 1024;
constexpr int kCommands = 3000;

uint8_t PayloadByte(int command, uint32_t index)
{
    return uint8_t(command * 31 + index * 7 + (index >> 8));
}

struct Transfer
{
    uint32_t chunkSize = 0;
    StreamBuffer stream;
    std::atomic<int> mismatches{0};
    std::atomic<int> commandsRead{0};
    int chunkedBlocks = 0;
};

void* Produce(void* data)
{
    Transfer* transfer = static_cast<Transfer*>(data);
    StreamBuffer& stream = transfer->stream;
    Sequence sequence{ 12345 };
    std::vector<uint8_t> block;
    for (int command = 0; command < kCommands; ++command)
    {
        const uint32_t kind = sequence.Next() % 8;
        stream.WriteValue<uint32_t>(uint32_t(command));
        if (kind == 0)
        {
            // A block larger than half the ring, sometimes larger than the ring.
            const uint32_t size = kRingSize / 2 + 1 + sequence.Next() % (2 * kRingSize);
            const uint32_t alignment = (sequence.Next() % 2) ? 16 : 4;
            block.resize(size);
            for (uint32_t i = 0; i < size; ++i)
                block[i] = PayloadByte(command, i);
            stream.WriteChunked(block.data(), size, alignment, transfer->chunkSize);
        }
        else
        {
            // Odd sizes and mixed alignments move the wrap points around.
            const uint32_t bytes = sequence.Next() % 40;
            for (uint32_t i = 0; i < bytes; ++i)
                stream.WriteValue<uint8_t>(PayloadByte(command, i));
            stream.WriteValue<uint64_t>(uint64_t(command) << 32 | bytes);
            stream.WriteValue<uint16_t>(uint16_t(command));
        }
        stream.PublishWrites();
    }
    return nullptr;
}

void* Consume(void* data)
{
    Transfer* transfer = static_cast<Transfer*>(data);
    StreamBuffer& stream = transfer->stream;
    Sequence sequence{ 12345 };
    std::vector<uint8_t> block;
    for (int command = 0; command < kCommands; ++command)
    {
        const uint32_t kind = sequence.Next() % 8;
        if (stream.ReadValue<uint32_t>() != uint32_t(command))
            transfer->mismatches.fetch_add(1);
        if (kind == 0)
        {
            const uint32_t size = kRingSize / 2 + 1 + sequence.Next() % (2 * kRingSize);
            const uint32_t alignment = (sequence.Next() % 2) ? 16 : 4;
            block.assign(size, 0);
            stream.ReadChunked(block.data(), size, alignment, transfer->chunkSize);
            for (uint32_t i = 0; i < size; ++i)
                if (block[i] != PayloadByte(command, i))
                {
                    transfer->mismatches.fetch_add(1);
                    break;
                }
            transfer->chunkedBlocks++;
        }
        else
        {
            const uint32_t bytes = sequence.Next() % 40;
            for (uint32_t i = 0; i < bytes; ++i)
                if (stream.ReadValue<uint8_t>() != PayloadByte(command, i))
                    transfer->mismatches.fetch_add(1);
            if (stream.ReadValue<uint64_t>() != (uint64_t(command) << 32 | bytes))
                transfer->mismatches.fetch_add(1);
            if (stream.ReadValue<uint16_t>() != uint16_t(command))
                transfer->mismatches.fetch_add(1);
        }
        stream.ReleaseReadSpace();
        transfer->commandsRead.fetch_add(1);
    }
    return nullptr;
}
}

TEST(StreamBuffer, ThreadedRingCarriesCommandsAndChunkedBlocks)
{
    // Small chunks, and chunks that take nearly the whole ring: a chunk that
    // starts a new lap must not leave writer and reader waiting for each other.
    for (uint32_t chunkSize : { 400u, 1000u, 1008u, 1020u })
    {
        Transfer transfer;
        transfer.chunkSize = chunkSize;
        transfer.stream.Create(StreamBuffer::kModeThreaded, kRingSize);
        Thread writer, reader;
        reader.Run(&Consume, &transfer);
        writer.Run(&Produce, &transfer);
        writer.WaitForExit(false);
        reader.WaitForExit(false);
        EXPECT_EQ(transfer.commandsRead.load(), kCommands) << chunkSize;
        EXPECT_EQ(transfer.mismatches.load(), 0) << chunkSize;
        EXPECT_GT(transfer.chunkedBlocks, 100) << chunkSize;
        EXPECT_GE(transfer.stream.GetReadWaitTime(), 0.0);
        EXPECT_GE(transfer.stream.GetWriteWaitTime(), 0.0);
    }
}

TEST(StreamBuffer, ValueThatDoesNotFitStartsTheNextLapOnBothSides)
{
    StreamBuffer stream;
    stream.Create(StreamBuffer::kModeThreaded, 64);
    for (uint32_t i = 0; i < 15; ++i)
        stream.WriteValue<uint32_t>(i);
    stream.PublishWrites();
    for (uint32_t i = 0; i < 15; ++i)
        EXPECT_EQ(stream.ReadValue<uint32_t>(), i);
    stream.ReleaseReadSpace();

    // At offset 60 an 8-byte value would end at 72: it goes to offset 0.
    stream.WriteValue<uint64_t>(0x1122334455667788ull);
    stream.PublishWrites();
    uint64_t atStart;
    memcpy(&atStart, stream.GetBuffer(), sizeof(atStart));
    EXPECT_EQ(atStart, 0x1122334455667788ull);
    EXPECT_EQ(stream.ReadValue<uint64_t>(), 0x1122334455667788ull);
    stream.ReleaseReadSpace();

    // After a reset both sides start at offset 0 of a fresh lap again.
    stream.Reset();
    stream.WriteValue<uint32_t>(77);
    stream.PublishWrites();
    uint32_t first;
    memcpy(&first, stream.GetBuffer(), sizeof(first));
    EXPECT_EQ(first, 77u);
    EXPECT_EQ(stream.ReadValue<uint32_t>(), 77u);
}

namespace
{
struct LapData
{
    StreamBuffer stream;
    std::atomic<int> written{0};
};
void* WriteSeventeen(void* data)
{
    LapData* lap = static_cast<LapData*>(data);
    for (uint32_t i = 0; i < 17; ++i)
    {
        lap->stream.WriteValue<uint32_t>(i);
        lap->stream.PublishWrites();
        lap->written.store(int(i + 1));
    }
    return nullptr;
}
}

TEST(StreamBuffer, WriterThatLapsTheReaderWaitsForReleasedSpace)
{
    LapData lap;
    lap.stream.Create(StreamBuffer::kModeThreaded, 64);
    Thread writer;
    writer.Run(&WriteSeventeen, &lap);
    while (lap.written.load() < 16)
        Thread::Sleep(0.0001);
    // The ring is full: the seventeenth value waits for the reader.
    Thread::Sleep(0.02);
    EXPECT_EQ(lap.written.load(), 16);

    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(lap.stream.ReadValue<uint32_t>(), i);
    EXPECT_EQ(lap.written.load(), 16);
    lap.stream.ReleaseReadSpace();
    // Reading on catches up with the writer and waits for its publish.
    EXPECT_EQ(lap.stream.ReadValue<uint32_t>(), 16u);
    writer.WaitForExit(false);
    EXPECT_EQ(lap.written.load(), 17);
    EXPECT_GT(lap.stream.GetWriteWaitTime(), 0.0);
}

TEST(StreamBuffer, GrowableRecordingAndReadOnlyReplay)
{
    StreamBuffer recording;
    recording.Create(StreamBuffer::kModeGrowable, 0);
    EXPECT_EQ(recording.GetCurrentSize(), 0u);
    recording.WriteValue<uint32_t>(0xABCD);
    EXPECT_EQ(recording.GetBufferSize(), 8192u);
    EXPECT_EQ(recording.GetCurrentSize(), 4u);

    // Filling the buffer exactly does not grow it; a block wider than the
    // grow step then grows it by its span.
    memset(recording.GetWriteDataPointer(8188, 1), 0x11, 8188);
    EXPECT_EQ(recording.GetBufferSize(), 8192u);
    std::vector<uint8_t> big(9001);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 13);
    memcpy(recording.GetWriteDataPointer(uint32_t(big.size()), 1), big.data(), big.size());
    EXPECT_EQ(recording.GetCurrentSize(), 17193u);
    EXPECT_EQ(recording.GetBufferSize(), 17193u);

    // Aligning pushes this block's start past the buffer's end: the buffer
    // must still hold all of it.
    uint8_t* aligned = static_cast<uint8_t*>(recording.GetWriteDataPointer(9000, 16));
    EXPECT_EQ(aligned - recording.GetBuffer(), 17200);
    EXPECT_EQ(recording.GetBufferSize(), 26200u);
    memset(aligned, 0x5A, 9000);
    recording.WriteChunked(big.data(), 100, 4, 30);

    StreamBuffer replay;
    replay.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
    EXPECT_EQ(replay.ReadValue<uint32_t>(), 0xABCDu);
    EXPECT_EQ(static_cast<const uint8_t*>(replay.GetReadDataPointer(8188, 1))[8187], 0x11);
    EXPECT_EQ(memcmp(replay.GetReadDataPointer(9001, 1), big.data(), big.size()), 0);
    const uint8_t* filled = static_cast<const uint8_t*>(replay.GetReadDataPointer(9000, 16));
    EXPECT_EQ(filled[0], 0x5A);
    EXPECT_EQ(filled[8999], 0x5A);
    std::vector<uint8_t> back(100);
    replay.ReadChunked(back.data(), 100, 4, 30);
    EXPECT_EQ(memcmp(back.data(), big.data(), 100), 0);

    // Past the recorded bytes a read-only stream refuses.
    LogCapture capture;
    EXPECT_EQ(replay.ReadValue<uint32_t>(), 0u);
    EXPECT_EQ(capture.Take(), std::vector<std::string>{ "StreamBuffer: read beyond the end of the data" });
}

// A block size from a damaged recording can run far past the recorded bytes:
// the chunked read stops at the first refusal instead of refusing every chunk.
TEST(StreamBuffer, ChunkedReadPastRecordedDataStopsAtTheFirstRefusal)
{
    StreamBuffer recording;
    recording.Create(StreamBuffer::kModeGrowable, 0);
    recording.WriteChunked("abcdefgh", 8, 4, 4);
    recording.GetWriteDataPointer(4, 4); // the first chunk of the next block
    StreamBuffer replay;
    replay.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());

    LogCapture capture;
    std::vector<uint8_t> back(4096, 0);
    replay.ReadChunked(back.data(), uint32_t(back.size()), 4, 4);
    EXPECT_EQ(memcmp(back.data(), "abcdefgh", 8), 0);
    EXPECT_EQ(capture.Take(), std::vector<std::string>{ "StreamBuffer: read beyond the end of the data" });

    alignas(16) uint8_t memory[StreamBuffer::kCallerMemoryHeaderSize + 16] = {};
    StreamBuffer fixed;
    fixed.CreateWithMemory(StreamBuffer::kModeCallerMemory, sizeof(memory), memory);
    fixed.WriteChunked(back.data(), uint32_t(back.size()), 4, 4);
    EXPECT_EQ(capture.Take(), std::vector<std::string>{ "StreamBuffer: write beyond the end of the buffer" });
}

TEST(StreamBuffer, ChunkedTransferOfNothingIsOnlyTheSizeWord)
{
    StreamBuffer stream;
    stream.Create(StreamBuffer::kModeThreaded, 256);
    stream.WriteChunked(nullptr, 0, 4, 64);
    stream.WriteValue<uint32_t>(99);
    stream.PublishWrites();
    stream.ReadChunked(nullptr, 0, 4, 64);
    EXPECT_EQ(stream.ReadValue<uint32_t>(), 99u);

    StreamBuffer recording;
    recording.Create(StreamBuffer::kModeGrowable, 0);
    recording.WriteChunked(nullptr, 0, 4, 64);
    EXPECT_EQ(recording.GetCurrentSize(), 4u);
    uint32_t word;
    memcpy(&word, recording.GetBuffer(), sizeof(word));
    EXPECT_EQ(word, 0u);

    // A chunked read without a destination skips the data.
    recording.WriteChunked("abcdefgh", 8, 4, 3);
    recording.WriteValue<uint32_t>(5);
    StreamBuffer replay;
    replay.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
    replay.ReadChunked(nullptr, 0, 4, 64);
    replay.ReadChunked(nullptr, 8, 4, 3);
    EXPECT_EQ(replay.ReadValue<uint32_t>(), 5u);
}

TEST(StreamBuffer, CallerMemoryHoldsTheCursorsBeforeTheData)
{
    alignas(16) uint8_t memory[StreamBuffer::kCallerMemoryHeaderSize + 16] = {};
    StreamBuffer stream;
    stream.CreateWithMemory(StreamBuffer::kModeCallerMemory, sizeof(memory), memory);
    EXPECT_EQ(StreamBuffer::kCallerMemoryHeaderSize, 40u);
    EXPECT_EQ(stream.GetBuffer(), memory + 40);
    EXPECT_EQ(stream.GetCurrentSize(), 16u);
    stream.WriteValue<uint32_t>(0xCAFE);
    stream.WriteValue<uint32_t>(0xF00D);
    stream.PublishWrites();

    uint32_t words[10];
    memcpy(words, memory, sizeof(words));
    EXPECT_EQ(words[5], 8u);  // writer position
    EXPECT_EQ(words[6], 16u); // writer limit
    EXPECT_EQ(words[8], 8u);  // writer published position
    uint32_t data;
    memcpy(&data, memory + 44, sizeof(data));
    EXPECT_EQ(data, 0xF00Du);

    LogCapture capture;
    EXPECT_NE(stream.GetWriteDataPointer(8, 4), nullptr);
    EXPECT_EQ(stream.GetWriteDataPointer(4, 4), nullptr);
    EXPECT_EQ(capture.Take(), std::vector<std::string>{ "StreamBuffer: write beyond the end of the buffer" });

    // Too little memory for the cursors is refused outright.
    StreamBuffer tooSmall;
    tooSmall.CreateWithMemory(StreamBuffer::kModeCallerMemory, 39, memory);
    EXPECT_EQ(tooSmall.GetBuffer(), nullptr);
    EXPECT_EQ(capture.Take().size(), 1u);
}

TEST(StreamBuffer, ValueLargerThanTheRingIsRefusedInsteadOfWaitingForever)
{
    LogCapture capture;
    StreamBuffer stream;
    stream.Create(StreamBuffer::kModeThreaded, 64);
    EXPECT_EQ(stream.GetWriteDataPointer(65, 1), nullptr);
    EXPECT_EQ(stream.GetReadDataPointer(65, 1), nullptr);
    EXPECT_EQ(capture.Take(), (std::vector<std::string>{ "StreamBuffer: value larger than the whole buffer", "StreamBuffer: value larger than the whole buffer" }));
    stream.Destroy();
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    EXPECT_EQ(stream.GetMode(), StreamBuffer::kModeReadOnly);
}

namespace
{
// Commands above half a small ring, shifted through every 4-byte offset by a
// filler command before each, so that each kind wraps at every place it can.
constexpr uint32_t kSmallRing = 256;
constexpr uint32_t kShifts = kSmallRing / 4;
constexpr int kRounds = 2;

struct Record160
{
    uint32_t words[40];
};

enum class BigCommand
{
    // id, a 160-byte record copied out, a 64-bit tail: 172 bytes.
    Record,
    // id and 42 words read one at a time: 172 bytes.
    Words,
    // id, form and size published, then a 128-byte block read in place after
    // the fixed part is given back, then a word behind it.
    InlineBlock,
    // id, 32 bytes read in place, then 34 words that wrap while those bytes
    // must stay as they were.
    InPlaceThenWords,
};
constexpr BigCommand kBigCommands[] = { BigCommand::Record, BigCommand::Words, BigCommand::InlineBlock, BigCommand::InPlaceThenWords };

uint32_t Word(uint32_t command, uint32_t index)
{
    return command * 2654435761u + index * 40503u + 1;
}

struct SmallRing
{
    alignas(16) uint8_t memory[StreamBuffer::kCallerMemoryHeaderSize + kSmallRing] = {};
    StreamBuffer stream;
    BigCommand kind = BigCommand::Record;
    std::atomic<int> mismatches{0};
    std::atomic<int> releasedHeldBytes{0};
    std::atomic<uint32_t> commandsRead{0};

    const StreamBuffer::Cursor& ReaderCursor() const { return *reinterpret_cast<const StreamBuffer::Cursor*>(memory); }
    const StreamBuffer::Cursor& WriterCursor() const { return *reinterpret_cast<const StreamBuffer::Cursor*>(memory + sizeof(StreamBuffer::Cursor)); }
};

void WriteBig(StreamBuffer& s, BigCommand kind, uint32_t command)
{
    s.WriteValue<uint32_t>(command);
    switch (kind)
    {
    case BigCommand::Record:
    {
        Record160 record;
        for (uint32_t i = 0; i < 40; ++i)
            record.words[i] = Word(command, i);
        s.WriteValue(record);
        s.WriteValue<uint64_t>(uint64_t(Word(command, 99)) << 32 | command);
        break;
    }
    case BigCommand::Words:
        for (uint32_t i = 0; i < 42; ++i)
            s.WriteValue<uint32_t>(Word(command, i));
        break;
    case BigCommand::InlineBlock:
    {
        s.WriteValue<uint32_t>(0);
        s.WriteValue<uint32_t>(128);
        s.PublishWrites();
        uint32_t* block = static_cast<uint32_t*>(s.GetWriteDataPointer(128, 4));
        for (uint32_t i = 0; i < 32; ++i)
            block[i] = Word(command, i);
        s.PublishWrites();
        s.WriteValue<uint32_t>(Word(command, 99));
        break;
    }
    case BigCommand::InPlaceThenWords:
    {
        uint32_t* held = static_cast<uint32_t*>(s.GetWriteDataPointer(32, 4));
        for (uint32_t i = 0; i < 8; ++i)
            held[i] = Word(command, i);
        for (uint32_t i = 0; i < 34; ++i)
            s.WriteValue<uint32_t>(Word(command, 100 + i));
        break;
    }
    }
    s.PublishWrites();
}

void* WriteShiftedCommands(void* data)
{
    SmallRing* ring = static_cast<SmallRing*>(data);
    StreamBuffer& s = ring->stream;
    uint32_t command = 0;
    for (int round = 0; round < kRounds; ++round)
        for (uint32_t shift = 0; shift < kShifts; ++shift)
        {
            // The filler's length puts the big command's first byte at
            // offset 4 * shift (words never leave a gap before a wrap).
            const uint32_t position = ring->WriterCursor().position;
            const uint32_t fillerWords = (4 * shift + 2 * kSmallRing - position - 8) % kSmallRing / 4;
            s.WriteValue<uint32_t>(command++);
            s.WriteValue<uint32_t>(fillerWords);
            for (uint32_t i = 0; i < fillerWords; ++i)
                s.WriteValue<uint32_t>(i);
            s.PublishWrites();
            WriteBig(s, ring->kind, command++);
        }
    return nullptr;
}

bool ReadBig(SmallRing& ring, uint32_t command)
{
    StreamBuffer& s = ring.stream;
    bool ok = s.ReadValue<uint32_t>() == command;
    switch (ring.kind)
    {
    case BigCommand::Record:
    {
        const Record160 record = s.ReadValue<Record160>();
        for (uint32_t i = 0; i < 40; ++i)
            ok = ok && record.words[i] == Word(command, i);
        ok = ok && s.ReadValue<uint64_t>() == (uint64_t(Word(command, 99)) << 32 | command);
        break;
    }
    case BigCommand::Words:
        for (uint32_t i = 0; i < 42; ++i)
            ok = s.ReadValue<uint32_t>() == Word(command, i) && ok;
        break;
    case BigCommand::InlineBlock:
    {
        ok = s.ReadValue<uint32_t>() == 0 && ok;
        ok = s.ReadValue<uint32_t>() == 128 && ok;
        s.ReleaseReadSpace();
        const uint32_t* block = static_cast<const uint32_t*>(s.GetReadDataPointer(128, 4));
        ok = s.ReadValue<uint32_t>() == Word(command, 99) && ok;
        for (uint32_t i = 0; i < 32; ++i)
            ok = ok && block[i] == Word(command, i);
        break;
    }
    case BigCommand::InPlaceThenWords:
    {
        const uint32_t* held = static_cast<const uint32_t*>(s.GetReadDataPointer(32, 4));
        const uint32_t heldPosition = uint32_t(reinterpret_cast<const uint8_t*>(held) - s.GetBuffer());
        const uint32_t heldWrap = ring.ReaderCursor().wrapCount;
        for (uint32_t i = 0; i < 34; ++i)
            ok = s.ReadValue<uint32_t>() == Word(command, 100 + i) && ok;
        // Waiting for the words may give back what was copied out, never
        // the bytes still pointed into.
        const uint32_t publishedWrap = ring.ReaderCursor().publishedWrapCount.load();
        const uint32_t publishedPosition = ring.ReaderCursor().publishedPosition.load();
        if (publishedWrap > heldWrap || (publishedWrap == heldWrap && publishedPosition > heldPosition))
            ring.releasedHeldBytes.fetch_add(1);
        for (uint32_t i = 0; i < 8; ++i)
            ok = ok && held[i] == Word(command, i);
        break;
    }
    }
    return ok;
}

void* ReadShiftedCommands(void* data)
{
    SmallRing* ring = static_cast<SmallRing*>(data);
    StreamBuffer& s = ring->stream;
    uint32_t command = 0;
    for (int round = 0; round < kRounds; ++round)
        for (uint32_t shift = 0; shift < kShifts; ++shift)
        {
            bool ok = s.ReadValue<uint32_t>() == command++;
            const uint32_t fillerWords = s.ReadValue<uint32_t>();
            ok = fillerWords < kSmallRing / 4 && ok;
            for (uint32_t i = 0; i < fillerWords && i < kSmallRing / 4; ++i)
                ok = s.ReadValue<uint32_t>() == i && ok;
            s.ReleaseReadSpace();
            ok = ReadBig(*ring, command++) && ok;
            s.ReleaseReadSpace();
            if (!ok)
                ring->mismatches.fetch_add(1);
            ring->commandsRead.fetch_add(2);
        }
    return nullptr;
}
}

// A command longer than half the ring that wraps needs, at the start of the
// ring, space that the same command's own first fields occupy at its end. The
// writer shows what it has and the reader gives back what it copied out, so
// the two never wait for each other; bytes read in place stay untouched.
TEST(StreamBuffer, CommandsAboveHalfASmallRingWrapAtEveryOffset)
{
    for (BigCommand kind : kBigCommands)
    {
        SmallRing ring;
        ring.kind = kind;
        ring.stream.CreateWithMemory(StreamBuffer::kModeThreaded, sizeof(ring.memory), ring.memory);
        ASSERT_EQ(ring.stream.GetBufferSize(), kSmallRing);
        Thread writer, reader;
        reader.Run(&ReadShiftedCommands, &ring);
        writer.Run(&WriteShiftedCommands, &ring);
        writer.WaitForExit(false);
        reader.WaitForExit(false);
        EXPECT_EQ(ring.commandsRead.load(), 2u * kRounds * kShifts) << int(kind);
        EXPECT_EQ(ring.mismatches.load(), 0) << int(kind);
        EXPECT_EQ(ring.releasedHeldBytes.load(), 0) << int(kind);
    }
}
