#pragma once
#include "Runtime/Objects/BaseObject.h"

// Common base of scene objects and assets.
class EditorExtension : public Object
{
public:
    TEVLO_CLASS(EditorExtension, Object)
    EditorExtension(MemoryLabel label, ObjectCreationMode mode);
    ~EditorExtension() override;
};
