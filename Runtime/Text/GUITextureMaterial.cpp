/*
 * Makes one shared material from the GUI texture shader on demand and remembers it by instance ID,
 * so a material that has since been destroyed is noticed and made again.
 */
#include "Runtime/Text/GUITextureMaterial.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/GUITexture.h"

namespace
{
int g_MaterialID = 0;
}

Material* GetGUITextureMaterial()
{
    if (g_MaterialID != 0)
        if (auto* material = dynamic_cast<Material*>(Object::FindObjectByInstanceID(g_MaterialID)))
            return material;
    Material* material = Material::CreateMaterial(GetGUITextureShader(), kHideAndDontSave);
    // A failed creation stores 0, so the next call tries again.
    g_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

int GetGUITextureMaterialIDIfMade()
{
    return g_MaterialID != 0 && dynamic_cast<Material*>(Object::FindObjectByInstanceID(g_MaterialID)) != nullptr ? g_MaterialID : 0;
}
