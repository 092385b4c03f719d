#pragma once
#include <string>

class DataFolderBuilder;
class Material;

// A scene of a square cloth over a ball:
// - "Cloth Square": a 4 x 4 grid mesh of 8 x 8 cells in its local XZ plane,
//   centred on the origin, normals up, texture coordinates across it;
// - "Cloth": at (0, 3, 0) with an InteractiveCloth on that mesh (bending
//   0.5, damping 0.05, thickness 0.05) attached to "Pin A" and "Pin B", and a
//   ClothRenderer (with `material` when given);
// - "Pin A" at (-2, 3, -2) and "Pin B" at (2, 3, -2): box colliders of size
//   0.25 around two corners of the cloth; Pin B's attachment is tearable;
// - "Ball": a sphere collider of radius 1 at (0, 1, 0).
// Answers false when a class cannot be produced.
bool AddClothScene(DataFolderBuilder& builder, const std::string& fileName, Material* material);
