#include "Runtime/Animation/SpriteRendererAnimationBinding.h"
#include <cstring>
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"

void SpriteRendererAnimationBinding::SetObjectReferenceValue(Object& target, int instanceID) const
{
    auto& renderer = static_cast<SpriteRenderer&>(target);
    PPtr<Sprite> sprite;
    sprite.SetInstanceID(instanceID);
    if (renderer.GetSprite().GetInstanceID() != instanceID)
        renderer.SetSprite(sprite.Get() != nullptr ? sprite : PPtr<Sprite>());
}

int SpriteRendererAnimationBinding::GetObjectReferenceValue(Object& target) const
{
    return static_cast<SpriteRenderer&>(target).GetSprite().GetInstanceID();
}

bool SpriteRendererAnimationBinding::Bind(const char* attribute, bool objectReferenceCurve) const
{
    return objectReferenceCurve && std::strcmp(attribute, "m_Sprite") == 0;
}
