#pragma once
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"

class Camera;
class Material;

// A camera's own skybox material, in place of the render settings' one.
class Skybox : public Behaviour
{
public:
    TEVLO_CLASS(Skybox, Behaviour)
    Skybox(MemoryLabel label, ObjectCreationMode mode);
    void AddToManager() override {}
    void RemoveFromManager() override {}
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    Material* GetMaterial() const;
    void SetMaterial(Material* material);

    // Draws `material` as a large cube around the camera on the far end of
    // the depth range: six passes draw one face each, any other count the
    // whole cube per pass.
    static void RenderSkybox(Material* material, const Camera& camera);

private:
    PPtr<Material> m_CustomSkybox;
};
