#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ControllerBindingSet.h"
#include "Runtime/Animation/Kinetra/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"
#include "Runtime/Animation/UserList.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class AnimationClip;
class MessageDescriptor;

// What an animator plays: a controller constant, the binding set of its
// clips, the clips and the names behind hashed IDs. Users (animators) hear
// "OnDidModifyAnimatorController" when any of it changes.
class RuntimeAnimatorController : public NamedObject
{
public:
    TEVLO_CLASS(RuntimeAnimatorController, NamedObject)
    RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode);
    ~RuntimeAnimatorController() override;

    virtual const kinetra::ControllerConstant* GetControllerConstant() = 0;
    // Built on first use and whenever a clip changed since.
    virtual const ControllerBindingSet* GetBindingSet() = 0;
    virtual std::vector<AnimationClip*> GetEffectiveClips() = 0;
    virtual std::string LookupName(uint32_t id) const = 0;

    void NotifyUsers(const MessageDescriptor& message) { m_Users.SendMessage(message); }
    UserList& GetUsers() { return m_Users; }
    // Links the controller to the user lists of the clips it plays.
    void RebuildClipDependencies();

protected:
    UserList m_Users;
    UserList m_ClipDependencies;
};

// A controller compiled into a constant, read from asset files or built by
// code.
class AnimatorController final : public RuntimeAnimatorController
{
public:
    using NameTable = std::map<uint32_t, AnimationString, std::less<uint32_t>, StlAllocatorWithLabel<std::pair<const uint32_t, AnimationString>, kMemAnimation>>;

    TEVLO_CLASS(AnimatorController, RuntimeAnimatorController)
    AnimatorController(MemoryLabel label, ObjectCreationMode mode);
    ~AnimatorController() override;
    void AwakeFromLoad(int awakeMode) override;
    TEVLO_DECLARE_TRANSFERS();

    static void InitializeClass();

    const kinetra::ControllerConstant* GetControllerConstant() override { return m_Controller; }
    const ControllerBindingSet* GetBindingSet() override;
    std::vector<AnimationClip*> GetEffectiveClips() override;
    std::string LookupName(uint32_t id) const override;

    // A constant built by code: Begin drops the current one and returns the
    // allocator to build in; End validates the constant against the clip
    // list and keeps it (false with a logged error: the controller then has
    // none).
    kinetra::memory::ChainedAllocator& BeginController();
    bool EndController(kinetra::ControllerConstant* constant);
    AnimationVector<PPtr<AnimationClip>>& GetAnimationClips() { return m_AnimationClips; }
    NameTable& GetNameTable() { return m_TOS; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    // The set as built so far, without building it.
    const ControllerBindingSet* GetBuiltBindingSet() const { return m_BindingSet; }

    // A clip the set refers to changed or went away: the set is dropped so
    // no animator keeps a freed clip constant, and the users rebind.
    void OnClipChanged();

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferConstant(TransferFunction& transfer);
    void ReleaseController();
    void ReleaseBindingSet();

    AnimationVector<PPtr<AnimationClip>> m_AnimationClips;
    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    // The set lives apart from the constant's block: a changed clip drops
    // it alone, and a chained block frees nothing until it is released.
    kinetra::memory::KinetraAllocator m_SetAllocator;
    ControllerBindingSet* m_BindingSet = nullptr;
    NameTable m_TOS;
};
