#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Vector3.h"

class KitStream;
class Mesh;
class MemoryStream;

// From a render mesh to the physics kit's collision meshes: positions and
// triangles are taken from the mesh's CPU copy, equal positions welded, and
// the result cooked through the kit.

// The positions and the triangle indices of every sub-mesh (strips turned
// into triangles), welded; `remap` gives the welded vertex of every
// original one. False for a mesh without vertices, one whose CPU copy is
// gone (logged) and one with lines or points (logged).
bool ExtractCollisionMeshData(Mesh& mesh, std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices, std::vector<uint16_t>& remap);

// Cooks the mesh into the stream: with `transformFlags` not 0 the vertices
// are taken through `matrix` first (flag 4, a mirroring matrix, also flips
// the winding). A single triangle is cooked twice.
bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformFlags, KitStream& stream);
// The cooked mesh, untransformed, in a new stream the caller deletes
// (DeleteCookedStream); null when cooking fails.
MemoryStream* CookMeshToNewStream(Mesh& mesh, bool convex);
void DeleteCookedStream(MemoryStream* stream);
// A kit convex mesh (when `convex`) or triangle mesh made from the mesh, or
// null. The caller owns the reference it gets.
void* CreateNxMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformFlags);

// Makes meshes cook their collision caches through the kit. It stays
// installed: meshes that outlive the physics classes still release their
// cooked meshes through it.
void InstallMeshCollisionCooker();
