/*
 * Gives the new blit texture its instance ID before reset and awake run; a failed allocation
 * returns null.
 */
#include "Runtime/Textures/LowerResBlitTexture.h"

Object* CreateLowerResBlitTexture(int awakeMode, MemoryLabel label)
{
    LowerResBlitTexture* texture = TEVLO_NEW(LowerResBlitTexture, label)(label, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    Object::AssignRunTimeInstanceID(texture);
    texture->Reset();
    texture->AwakeFromLoad(awakeMode);
    return texture;
}
