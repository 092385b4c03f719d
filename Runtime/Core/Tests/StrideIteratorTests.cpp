/*
 * Walks one channel of an interleaved vertex block through strided iterators and checks where each
 * step lands. The address of element k is the block start plus stream offset, channel offset and k
 * strides. A fifth argument of 0 stands for an absent channel, whose begin and end compare equal.
 */
#include "Runtime/Core/StrideIterator.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{
struct Color32
{
    uint8_t r, g, b, a;
};
} // namespace

TEST(StrideIterator, ChannelOfInterleavedStream)
{
    // Stream 1 starts 16 bytes into the block; vertices of 24 bytes, colour at 12.
    alignas(16) uint8_t block[16 + 24 * 4] = {};
    for (int k = 0; k < 4; ++k)
    {
        Color32 c = {uint8_t(k), uint8_t(10 + k), uint8_t(20 + k), 255};
        memcpy(block + 16 + 12 + 24 * k, &c, sizeof(c));
    }
    auto begin = MakeChannelStrideIterator<Color32>(block, 16, 24, 12, 4);
    auto end = MakeChannelEndIterator<Color32>(block, 16, 24, 12, 4, 4);
    EXPECT_EQ(begin.GetPointer(), block + 16 + 12);
    // Compared as integers because the end is 16 + 12 + 96 = 124 bytes in, past the 112 bytes of
    // the block.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(end.GetPointer()), reinterpret_cast<uintptr_t>(block) + 16 + 12 + 24 * 4);
    int k = 0;
    for (auto it = begin; it != end; ++it, ++k)
    {
        EXPECT_EQ(static_cast<void*>(&*it), block + 16 + 12 + 24 * k);
        EXPECT_EQ(it->g, 10 + k);
    }
    EXPECT_EQ(k, 4);
    EXPECT_EQ(begin[2].b, 22);
    (begin + 3)->a = 7;
    EXPECT_EQ(block[16 + 12 + 24 * 3 + 3], 7);
}

TEST(StrideIterator, AbsentChannelIsNullAndEmpty)
{
    uint8_t block[64] = {};
    auto begin = MakeChannelStrideIterator<float>(block, 0, 24, 12, 0);
    auto end = MakeChannelEndIterator<float>(block, 0, 24, 12, 0, 2);
    EXPECT_TRUE(begin.IsNull());
    EXPECT_EQ(begin.GetStride(), 24);
    EXPECT_TRUE(begin == end);
}
