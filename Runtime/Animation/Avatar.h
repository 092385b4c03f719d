#pragma once
#include <cstdint>
#include <map>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Memory.h"
#include "Runtime/Animation/UserList.h"
#include "Runtime/Core/StlAllocatorWithRuntimeLabel.h"
#include "Runtime/Objects/NamedObject.h"

// The bone hierarchy an animator drives and, for humanoids, how it maps
// onto the human body model: one avatar constant read from the asset, and
// the transform paths behind its node IDs. Users (animators) hear
// "OnDidModifyAvatar" when it is loaded or goes away.
class Avatar final : public NamedObject
{
public:
    using NameTable = std::map<uint32_t, AnimationString, std::less<uint32_t>, StlAllocatorWithLabel<std::pair<const uint32_t, AnimationString>, kMemAnimation>>;

    TEVLO_CLASS(Avatar, NamedObject)
    static constexpr uint32_t kBlockSize = 4096;
    Avatar(MemoryLabel label, ObjectCreationMode mode);
    ~Avatar() override;
    void AwakeFromLoad(int awakeMode) override;
    void CheckConsistency() override;
    TEVLO_DECLARE_TRANSFERS();

    const kinetra::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    bool IsHuman() const { return kinetra::IsHumanAvatar(m_Avatar); }
    std::string LookupName(uint32_t id) const;
    NameTable& GetNameTable() { return m_TOS; }
    UserList& GetUsers() { return m_Users; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }

    // A constant built by code: Begin drops the current one and returns the
    // allocator to build in; End validates and keeps it (false with a
    // logged error: the avatar then has none).
    kinetra::memory::ChainedAllocator& BeginAvatar();
    bool EndAvatar(kinetra::AvatarConstant* constant);

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    void ReleaseAvatar();
    // The stored constant failed to read or validate: say so and drop it.
    void RefuseAvatar(const std::string& why);

    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::AvatarConstant* m_Avatar = nullptr;
    NameTable m_TOS;
    uint32_t m_AvatarSize = 0;
    UserList m_Users;
};
