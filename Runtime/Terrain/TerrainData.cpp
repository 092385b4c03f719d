/*
 * Binds the heightmap, splat, tree and detail databases into one serialized asset and carries it
 * from reading to use. A binary read ends in FinishRead, which swaps refused data for an empty
 * terrain and keeps the reason until AwakeFromLoad reports it. AwakeOnLoadingThread does base map
 * and atlas work ahead, noting in m_HeldSources the textures whose pixels it holds, and
 * ReleaseHeldSources lets them go later. Changes reach the terrains through NotifyUsers, which
 * looks each user up by instance ID.
 */
#include "Runtime/Terrain/TerrainData.h"
#include <type_traits>
#include <vector>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StringUtilities.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

// Members are built in the header's order, so m_TreeDatabase exists before m_DetailDatabase is
// given its address; keep those two declarations in that order.
TerrainData::TerrainData(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase), m_Heightmap(this)
{
}

TerrainData::~TerrainData()
{
    // Colliders let go of their shapes before the heightmap goes.
    NotifyUsers(kTerrainWillBeDestroyed);
    m_Users.clear();
    // The list is non-empty here only if the loading thread's step ran with no AwakeFromLoad after
    // it.
    ReleaseHeldSources();
}

template<class TransferFunction>
void TerrainData::TransferFields(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
    // Validation waits for the last field because it judges the databases as a whole. Writing,
    // remapping and type tree passes leave the load state alone.
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
        FinishRead(transfer.GetCachedReader().IsOutOfBounds());
}

TEVLO_IMPLEMENT_TRANSFERS(TerrainData);

// The first failure wins: a truncated asset whose heightmap is bad as well reports just the
// truncation. An accepted read stores an empty reason, which also clears the error of an earlier
// read.
void TerrainData::FinishRead(bool truncated)
{
    std::string reason;
    if (truncated)
        reason = "the data ends before the asset does";
    if (reason.empty())
        reason = m_Heightmap.Validate();
    if (reason.empty())
        reason = m_DetailDatabase.Validate();
    m_LoadError = reason;
    m_LoadErrorReported = reason.empty();
    if (!reason.empty())
        MakeEmpty();
}

// Leaves m_Users alone and sends no message, so a caller outside loading has to notify the users
// itself.
void TerrainData::MakeEmpty()
{
    m_SplatDatabase.Clear();
    m_DetailDatabase.Clear();
    m_TreeDatabase.Clear();
    m_Heightmap.MakeEmpty();
}

void TerrainData::AwakeFromLoad(int awakeMode)
{
    NamedObject::AwakeFromLoad(awakeMode);
    if (!m_LoadErrorReported)
    {
        m_LoadErrorReported = true;
        ErrorStringObject(FormatString("Terrain data '%s' is invalid: %s", GetName(), m_LoadError.c_str()), GetInstanceID());
    }
    // The alpha textures the splats lack are made before anything draws.
    m_SplatDatabase.AfterLoad(awakeMode);
    m_DetailDatabase.MarkPrototypesChanged();
    if ((awakeMode & 2) != 0)
        m_DetailDatabase.RefreshPrototypesIfChanged();
    m_TreeDatabase.RefreshPrototypes();
    // TerrainInstance::OnTerrainChanged answers this flag by dropping its renderers, so the next
    // cull builds them from the data just loaded.
    NotifyUsers(kTerrainFlushEverythingImmediately);
    m_Heightmap.AwakeFromLoad();
    if ((awakeMode & 2) != 0)
        m_SplatDatabase.UploadBaseMap();
    else
        m_SplatDatabase.RecalculateBaseMapIfStale();
    ReleaseHeldSources();
}

void TerrainData::ReleaseHeldSources()
{
    // A texture destroyed in the meantime is not found, the cast gives null, and the ID is
    // skipped.
    for (int32_t id : m_HeldSources)
        if (auto* texture = dynamic_cast<Texture2D*>(Object::FindObjectByInstanceID(id)))
            texture->ReleasePixels();
    m_HeldSources.clear();
}

void TerrainData::AwakeOnLoadingThread()
{
    NamedObject::AwakeOnLoadingThread();
    // The sources keep their pixels through the main thread's uploads until
    // the integration releases them; one whose pixels are gone already (an
    // earlier load's, integrated) leaves the base map to the first frame.
    if (m_SplatDatabase.HoldSourcePixels(m_HeldSources))
        m_SplatDatabase.RecalculateBaseMap(false);
    m_DetailDatabase.MarkPrototypesChanged();
    // Shares m_HeldSources with the base map step, so one ReleaseHeldSources serves both.
    m_DetailDatabase.BuildAtlasFromPreloadList(m_HeldSources);
}

void TerrainData::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_TreeDatabase.ValidateTrees();
}

// Users form a set, not a count: adding the same object twice leaves one entry, and a single
// RemoveUser (returning 1) undoes both.
void TerrainData::AddUser(GameObject* gameObject)
{
    m_Users.insert(gameObject != nullptr ? gameObject->GetInstanceID() : 0);
}

int TerrainData::RemoveUser(GameObject* gameObject)
{
    return int(m_Users.erase(gameObject != nullptr ? gameObject->GetInstanceID() : 0));
}

bool TerrainData::HasUser(GameObject* gameObject) const
{
    return m_Users.count(gameObject != nullptr ? gameObject->GetInstanceID() : 0) != 0;
}

void TerrainData::NotifyUsers(int flags)
{
    // A receiver may add or remove users while it is told.
    const std::vector<int> users(m_Users.begin(), m_Users.end());
    // Because of the copy, a user removed by an earlier receiver still gets this message while its
    // object lives; one added meanwhile does not.
    for (int id : users)
    {
        GameObject* gameObject = dynamic_cast<GameObject*>(Object::FindObjectByInstanceID(id));
        if (gameObject == nullptr)
            continue;
        MessageData data(kMessageParameterInt, intptr_t(flags));
        gameObject->SendMessageToComponents(kOnTerrainChanged, data);
    }
}
