/*
 * Finds the shaders the renderer draws with internally and keeps one material per caller-owned
 * cache, holding it by instance ID so that a destroyed material looks up as null instead of
 * leaving a dangling pointer.
 */
#include "Runtime/Camera/HiddenShaders.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"

Shader* FindHiddenShader(const char* name, const char* resourceName)
{
    Shader* shader = Shader::Find(name);
    if (shader == nullptr)
        shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, resourceName));
    if (shader != nullptr)
        shader->ParseIfNeeded();
    return shader;
}

Material* HiddenMaterialFor(Shader* shader, int& cache)
{
    if (shader == nullptr)
        return nullptr;
    auto* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(cache));
    // A cached material whose shader has since changed is passed over, and a new one takes its
    // place in the cache.
    if (material != nullptr && material->GetShader() == shader)
        return material;
    material = Material::CreateMaterial(shader, 13);
    cache = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
