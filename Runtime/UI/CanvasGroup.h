#pragma once
#include "Runtime/Objects/Behaviour.h"

class Transform;

namespace UI
{
// Fades and gates everything below it: its alpha multiplies into the
// renderers and nested canvases below; the flags are read by scripts.
class CanvasGroup : public Behaviour
{
public:
    TEVLO_CLASS(CanvasGroup, Behaviour)
    CanvasGroup(MemoryLabel label, ObjectCreationMode mode);
    ~CanvasGroup() override;

    static void InitializeClass();
    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    TEVLO_DECLARE_TRANSFERS();

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Stores and tells the hierarchy; an alpha that is not a number is refused.
    void SetAlpha(float alpha);
    void SetInteractable(bool value);
    void SetBlocksRaycasts(bool value);
    void SetIgnoreParentGroups(bool value);

    // "OnCanvasGroupChanged" to the object and all its descendants, while active.
    void NotifyHierarchy();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);

    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the enabled first groups of the objects from `from` up to
// (not including) `stop`, times `startingFactor` unless a group ignores its
// parents.
float ComputeGroupAlpha(Transform* from, Transform* stop, float startingFactor);
} // namespace UI
