#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Meshes/Mesh.h"

namespace UI
{

CanvasBatch::CanvasBatch() = default;

CanvasBatch::~CanvasBatch()
{
    if (mesh != nullptr)
        Object::DestroyImmediate(mesh);
}

CanvasBatch::CanvasBatch(CanvasBatch&& other) noexcept
    : materials(std::move(other.materials)), propertyBlocks(std::move(other.propertyBlocks)), mesh(other.mesh),
      nestedMarkers(std::move(other.nestedMarkers))
{
    other.mesh = nullptr;
}

CanvasBatch& CanvasBatch::operator=(CanvasBatch&& other) noexcept
{
    if (this != &other)
    {
        if (mesh != nullptr)
            Object::DestroyImmediate(mesh);
        materials = std::move(other.materials);
        propertyBlocks = std::move(other.propertyBlocks);
        mesh = other.mesh;
        other.mesh = nullptr;
        nestedMarkers = std::move(other.nestedMarkers);
    }
    return *this;
}

} // namespace UI
