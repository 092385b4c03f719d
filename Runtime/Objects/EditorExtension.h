#pragma once
#include "Runtime/Objects/BaseObject.h"

// Common base of scene objects and assets.
class EditorExtension : public Object
{
public:
    static constexpr int kClassID = 18;
    EditorExtension(MemoryLabel label, ObjectCreationMode mode);
    ~EditorExtension() override;
    int GetClassID() const override { return kClassID; }
};
