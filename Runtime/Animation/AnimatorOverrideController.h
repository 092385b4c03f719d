#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimatorController.h"

// Plays another controller's state machines with some of its clips
// replaced: states, parameters and names come from the base controller,
// the clips the binding set is built from come through the pairs.
class AnimatorOverrideController final : public RuntimeAnimatorController
{
public:
    TEVLO_CLASS(AnimatorOverrideController, RuntimeAnimatorController)
    // Overrides of overrides deeper than this (a cycle among them) play as
    // if the base were missing.
    static constexpr int kMaxChainDepth = 8;

    struct AnimationClipOverride
    {
        PPtr<AnimationClip> m_OriginalClip;
        PPtr<AnimationClip> m_OverrideClip;
        static const char* GetTypeString() { return "AnimationClipOverride"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_OriginalClip, "m_OriginalClip");
            transfer.Transfer(m_OverrideClip, "m_OverrideClip");
        }
    };
    using ClipOverrides = AnimationVector<AnimationClipOverride>;

    AnimatorOverrideController(MemoryLabel label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    static void InitializeClass();

    const kinetra::ControllerConstant* GetControllerConstant() override;
    const ControllerBindingSet* GetBindingSet() override;
    std::vector<AnimationClip*> GetEffectiveClips() override;
    std::string LookupName(uint32_t id) const override;
    // The base's clips with every paired clip replaced by its override
    // reference, resolvable or not.
    std::vector<PPtr<AnimationClip>> GetDependencyClips();

    RuntimeAnimatorController* GetController() const;
    void SetController(RuntimeAnimatorController* controller);
    ClipOverrides& GetClips() { return m_Clips; }
    // After the pairs were changed by code: the users rebind.
    void ClipsChanged() { OnBaseChanged(); }

    // The base controller or one of the clips changed: the set is dropped
    // and the animators that play this controller clear their bindings.
    void OnBaseChanged();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    // The base controller when the chain below it ends within the depth
    // limit, else null (logged once until the base changes).
    RuntimeAnimatorController* ResolveBase() const;
    void RebuildDependencies();
    void ClearBindingSet();

    PPtr<RuntimeAnimatorController> m_Controller;
    ClipOverrides m_Clips;
    kinetra::memory::KinetraAllocator m_SetAllocator;
    ControllerBindingSet* m_BindingSet = nullptr;
    UserListNode m_BaseNode;
    mutable bool m_ReportedChain = false;
};
