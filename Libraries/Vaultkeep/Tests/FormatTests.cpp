#include <gtest/gtest.h>
#include "Libraries/Vaultkeep/Tests/Vx2TestSupport.h"
#include "Libraries/Vaultkeep/Vx2.h"

TEST(Vx2Format, IntUnderOneLetterTagHasTheExactBytes)
{
    Vx2Folder folder;
    ASSERT_EQ(kVx2Ok, Vx2::Save(int32_t(5), "f?tag=a"));
    std::vector<uint8_t> expected = {0x7E, 0x01, 0x61, 0x0A, 0x00, 0x00, 0x00, 0xFF, 0x56, 0x08, 0xA8, 0xE2, 0x05, 0x00, 0x00, 0x00, 0x7B};
    EXPECT_EQ(expected, folder.Read("f"));
    int32_t back = 0;
    ASSERT_EQ(kVx2Ok, Vx2::Load("f?tag=a", back));
    EXPECT_EQ(5, back);
}
