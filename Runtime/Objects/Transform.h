#pragma once
#include <vector>
#include "Runtime/Objects/Component.h"

// A game object's place in the scene hierarchy: its parent and its ordered
// children. Local values and change notification live with the rest of the
// transform code.
class Transform : public Component
{
public:
    static constexpr int kClassID = 4;
    using TransformList = std::vector<ImmediatePtr<Transform>, StlAllocatorWithLabel<ImmediatePtr<Transform>, kMemDynamicArray>>;

    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;
    int GetClassID() const override { return kClassID; }

    Transform* GetParent() const { return m_Father.Get(); }
    int GetChildrenCount() const { return int(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[size_t(index)].Get(); }

    // Direct access to the links for the hierarchy code and the loader.
    ImmediatePtr<Transform>& GetParentRef() { return m_Father; }
    TransformList& GetChildrenInternal() { return m_Children; }

    // Called when this transform replaces `removed` on one game object; the
    // local values follow when `takeLocalValues` is set.
    void TakeOverFrom(Transform& removed, bool takeLocalValues);

private:
    TransformList m_Children;
    ImmediatePtr<Transform> m_Father;
};
