#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/NameTableTransfer.h"
#include <algorithm>
#include <type_traits>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
template<class T>
constexpr bool kReading = std::is_same_v<T, BinaryReadTransfer>;
template<class T>
constexpr bool kWriting = std::is_same_v<T, BinaryWriteTransfer>;
template<class T>
constexpr bool kDescribing = std::is_same_v<T, TypeTreeTransfer>;
} // namespace

Avatar::Avatar(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_Allocator(kBlockSize), m_Users(this) {}

Avatar::~Avatar()
{
    m_Users.SendMessage(kOnDidModifyAvatar);
    m_Users.Clear();
    m_TOS.clear();
    ReleaseAvatar();
}

void Avatar::ReleaseAvatar()
{
    m_Avatar = nullptr;
    m_Allocator.Release();
}

void Avatar::RefuseAvatar(const std::string& why)
{
    ErrorStringObject("Avatar '" + std::string(GetName()) + "' " + why + "; it drives nothing", GetInstanceID());
    ReleaseAvatar();
}

kinetra::memory::ChainedAllocator& Avatar::BeginAvatar()
{
    m_Users.SendMessage(kOnDidModifyAvatar);
    ReleaseAvatar();
    return m_Allocator;
}

bool Avatar::EndAvatar(kinetra::AvatarConstant* constant)
{
    m_Avatar = constant;
    // The size a reader reserves for this constant in one block.
    size_t used = 0;
    for (const auto* block = m_Allocator.GetFirstBlock(); m_Avatar != nullptr && block != nullptr; block = block->next)
        used += block->size;
    m_AvatarSize = uint32_t(std::min<size_t>(used, UINT32_MAX));
    const char* reason = nullptr;
    if (m_Avatar != nullptr && !kinetra::ValidateAvatarConstant(*m_Avatar, reason))
    {
        RefuseAvatar(std::string("has an invalid avatar constant: ") + reason);
        return false;
    }
    m_Users.SendMessage(kOnDidModifyAvatar);
    return m_Avatar != nullptr;
}

std::string Avatar::LookupName(uint32_t id) const
{
    auto found = m_TOS.find(id);
    return found != m_TOS.end() ? std::string(found->second.c_str()) : std::string();
}

void Avatar::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    m_Users.SendMessage(kOnDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    NamedObject::CheckConsistency();
    if (m_Avatar != nullptr)
        kinetra::BuildHumanSkeletonIndexArray(*m_Avatar, m_Allocator);
}

template<class TransferFunction>
void Avatar::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    if constexpr (kWriting<TransferFunction>)
    {
        // A constant never read is created with its defaults, so a complete
        // one is written.
        if (m_Avatar == nullptr)
        {
            m_Allocator.Reserve(m_AvatarSize);
            m_Avatar = kinetra::memory::Construct<kinetra::AvatarConstant>(m_Allocator, 16);
        }
        if (m_Avatar != nullptr)
            kinetra::WriteAvatarConstant(*m_Avatar, transfer, m_Allocator);
    }
    else if constexpr (kReading<TransferFunction>)
    {
        // Only a load reads an avatar, before any animator binds to it:
        // nothing re-reads a live one (no reload from disk or serialized
        // copy reaches this class). A re-read would have to tell the users
        // first, as BeginAvatar does, since their bindings point into the
        // constant released here.
        ReleaseAvatar();
        // The stored size is a hint for one exact block; one beyond the file
        // it came from cannot be right and is not reserved.
        CachedReader& reader = transfer.GetCachedReader();
        const size_t fileLength = reader.GetCacher() != nullptr ? reader.GetCacher()->GetFileLength() : 0;
        if (m_AvatarSize <= fileLength)
            m_Allocator.Reserve(m_AvatarSize);
        m_Avatar = kinetra::memory::Construct<kinetra::AvatarConstant>(m_Allocator, 16);
        if (m_Avatar == nullptr || !kinetra::ReadAvatarConstant(*m_Avatar, transfer, m_Allocator))
            RefuseAvatar("has an avatar constant that cannot be read");
    }
    else if constexpr (kDescribing<TransferFunction>)
    {
        transfer.BeginField("m_Avatar", "AvatarConstant", m_Avatar, 0);
        transfer.SetVersion(kinetra::kAvatarConstantVersion);
        kinetra::DescribeAvatarConstant(transfer);
        transfer.EndField();
    }

    TransferNameTable(transfer, m_TOS);
    if constexpr (kReading<TransferFunction>)
    {
        if (transfer.GetCachedReader().IsOutOfBounds())
            RefuseAvatar("is cut short or corrupt");
        else if (m_Avatar != nullptr)
        {
            const char* reason = nullptr;
            if (!kinetra::ValidateAvatarConstant(*m_Avatar, reason))
                RefuseAvatar(std::string("has an invalid avatar constant: ") + reason);
        }
    }
}

TEVLO_IMPLEMENT_TRANSFERS(Avatar);
