#pragma once
#include <cstdint>
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Material;
class Shader;
struct CullResults;

// Projects a material onto the geometry inside its frustum: after the
// camera's opaque geometry it redraws every visible renderer its frustum
// touches with its material, whose shader reads the object-to-projector
// texture, distance and clip matrices.
class Projector : public Behaviour, public CameraRenderable
{
public:
    TEVLO_CLASS(Projector, Behaviour)
    // Run once before the message dispatcher starts.
    static void InitializeClass();

    // What a render computes: the three base matrices (world space in), the
    // projector's world-to-clip matrix, the material and its shader.
    struct Matrices
    {
        Matrix4x4f projector;
        Matrix4x4f distance;
        Matrix4x4f clip;
        Matrix4x4f worldToClip;
        Material* material = nullptr;
        Shader* shader = nullptr;
        int subShaderIndex = 0;
        int passCount = 0;
    };

    Projector(MemoryLabel label, ObjectCreationMode mode);
    ~Projector() override;

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    float GetNearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float v) { m_NearClipPlane = v; CheckConsistency(); }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float v) { m_FarClipPlane = v; CheckConsistency(); }
    float GetFieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float v) { m_FieldOfView = v; CheckConsistency(); }
    float GetAspectRatio() const { return m_AspectRatio; }
    void SetAspectRatio(float v) { m_AspectRatio = v; CheckConsistency(); }
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool v) { m_Orthographic = v; CheckConsistency(); }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float v) { m_OrthographicSize = v; CheckConsistency(); }
    Material* GetMaterial() const;
    // Moves the projector to the new material's queue when it is registered.
    void SetMaterial(Material* material);
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers = layers; }

    // The queue the render manager draws it at: the material's queue with
    // the geometry queue 2000 moved to 2501 (after the opaque geometry), or
    // 2501 without a material.
    int GetRenderQueue() const;
    void ComputeMatrices(Matrices& out) const;
    void Render(CullResults& cull);
    void RenderRenderable(Camera& camera, int32_t queue) override;

private:
    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    PPtr<Material> m_Material;
    uint32_t m_IgnoreLayers = 0;
    bool m_Registered = false;
};
