#pragma once
#include "Runtime/Objects/Component.h"

// A tree placed as its own game object beside a mesh renderer: before the
// renderer draws, it hands the tree's shader the wind of the active wind
// zones at the renderer's bounds ("_Wind", in the object's local space).
class Tree : public Component
{
public:
    // The supported-message bit of "OnWillRenderObject".
    static constexpr int kWillRenderMessageMask = 16;

    TEVLO_CLASS(Tree, Component)
    Tree(MemoryLabel label, ObjectCreationMode mode);
    TEVLO_DECLARE_TRANSFERS();

    int GetSupportedMessages() override { return kWillRenderMessageMask; }
    void OnWillRenderObject();

    static void InitializeClass();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
};
