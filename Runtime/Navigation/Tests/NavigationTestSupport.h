#pragma once
#include <gtest/gtest.h>

// The engine without graphics, with the terrain and navigation modules.
class NavigationTest : public ::testing::Test
{
protected:
    void SetUp() override;
};
