#pragma once
#include <cstdint>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Transfer/ByteVector.h"

// The engine without graphics, with the terrain module; every terrain data
// a test makes is destroyed after it.
class TerrainTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A terrain data named `name` with a heightmap of `levels` levels whose
    // sample (x, z) is sample(x, z), at `scale`.
    template<class Sample>
    TerrainData& MakeTerrain(const char* name, int levels, const Vector3f& scale, Sample sample)
    {
        TerrainData& data = MakeEmptyTerrain(name);
        const int side = Heightmap::GetResolutionForLevels(levels);
        std::vector<int16_t> samples(size_t(side) * side);
        for (int x = 0; x < side; ++x)
            for (int z = 0; z < side; ++z)
                samples[size_t(x) * side + z] = int16_t(sample(x, z));
        data.GetHeightmap().SetScale(scale);
        EXPECT_TRUE(data.GetHeightmap().SetSamples(levels, samples));
        return data;
    }
    TerrainData& MakeEmptyTerrain(const char* name);
    GameObject& MakeGameObject(const char* name);

    std::vector<int> m_Objects;
};

ByteVector WriteTerrain(TerrainData& data);
// False when the reader ran out of bytes.
bool ReadTerrain(TerrainData& data, const ByteVector& bytes);
