#pragma once
#include <string>
#include <vector>
#include "Runtime/Core/Color.h"

class DataFolderBuilder;
class Material;
class Mesh;

// A scene of a skinned mesh and a line in the plane z = 0, for a view of
// 0..32 in x and y from a camera in front of the plane:
// - "Bent Strip": two 4 x 8 quads, the lower one on bone "Hip" at (12, 2),
//   the upper one on bone "Knee" 8 above it, which is turned 90 degrees
//   counter-clockwise: drawn, the lower quad covers x 12..16, y 2..10 and
//   the upper one x 4..12, y 10..14 (material "Skin");
// - "Ribbon": a world-space line from (2, 20, 0) to (28, 20, 0), widths
//   2 and 2: x 2..28, y 19..21 (material "Line");
// - "Blend Grid": a 6 x 6 grid on four bones, every vertex weighted between
//   all four, with normals and tangents, its renderer's quality stored as 3,
//   placed off screen at (100, 100).
struct SkinnedSceneLayout
{
    struct Rect
    {
        int x, y, w, h;
        int material; // 0 skin, 1 line
    };
    std::vector<Rect> rects;
};
SkinnedSceneLayout GetSkinnedSceneLayout();
// Writes the scene; answers the materials (skin, line).
std::vector<Material*> AddSkinnedLineScene(DataFolderBuilder& builder, const std::string& fileName, const ColorRGBAf& skin,
                                           const ColorRGBAf& line);
