/*
 * Connects object-reference curves to the sprite of a sprite renderer. GenerateBinding accepts the
 * property name, BindAttribute checks the target's type, and the getter and setter then exchange
 * the sprite's instance ID, casting the target again on each call.
 */
#include "Runtime/Animation/SpriteRendererAnimationBinding.h"
#include <cstring>
#include "Runtime/Meshes/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"

namespace
{
SpriteRenderer* AsSpriteRenderer(Object* target) { return dynamic_cast<SpriteRenderer*>(target); }
} // namespace

void SpriteRendererAnimationBinding::SetObjectReferenceValue(const AnimationBoundCurve& bound, int instanceID) const
{
    SpriteRenderer* renderer = AsSpriteRenderer(bound.target);
    if (renderer == nullptr)
        return;
    PPtr<Sprite> sprite;
    sprite.SetInstanceID(instanceID);
    // Comparing IDs first skips the setter when the curve holds the same sprite. An ID that
    // resolves to no object assigns an empty pointer, so the renderer does not keep an ID that
    // leads nowhere.
    if (renderer->GetSprite().GetInstanceID() != instanceID)
        renderer->SetSprite(sprite.Get() != nullptr ? sprite : PPtr<Sprite>());
}

int SpriteRendererAnimationBinding::GetObjectReferenceValue(const AnimationBoundCurve& bound) const
{
    SpriteRenderer* renderer = AsSpriteRenderer(bound.target);
    return renderer != nullptr ? renderer->GetSprite().GetInstanceID() : 0;
}

bool SpriteRendererAnimationBinding::GenerateBinding(const char* name, bool objectReferenceCurve, uint32_t& attribute) const
{
    if (!objectReferenceCurve || name == nullptr || std::strcmp(name, "m_Sprite") != 0)
        return false;
    // The binding type alone says what is animated.
    attribute = 0;
    return true;
}

int SpriteRendererAnimationBinding::BindAttribute(Object& target, uint32_t, bool objectReferenceCurve, uint32_t&) const
{
    if (!objectReferenceCurve || AsSpriteRenderer(&target) == nullptr)
        return -1;
    return kSpriteClassID;
}
