#pragma once
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/Vector3.h"

struct ChannelBindings;
class Mesh;
class VBO;
class GfxDevice;

// Sets the device's world matrix for an object with its scale class.
void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType);

// Draws one sub-mesh from the buffer; an index past the last (compared
// unsigned, so -1 too) draws the last, and a mesh without sub-meshes draws
// nothing.
void DrawVBOSubset(VBO& vbo, const Mesh& mesh, const ChannelBindings& channels, int subMeshIndex);
// Through the mesh's shared buffer for the channels; nothing without one.
void DrawMeshSubset(const ChannelBindings& channels, Mesh& mesh, int subMeshIndex);
// Draws at once with an object matrix (-1: every sub-mesh), leaving the
// device's view and world matrices as they were.
void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex, int matrixMode);
void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex);
void DrawMeshNow(const ChannelBindings& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMeshIndex);
