// The terrain classes' internal calls, expanded from their member lists.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "ScriptApi/Terrain/TerrainScriptClasses.h"

namespace TevloEngine
{
namespace
{
::TerrainInstance& AsTerrainInstance(void* terrainInstance)
{
    // The handle has to come from TerrainConstruct and not yet have been given to TerrainCleanup.
    // It is not checked here, so a null one is not turned into a script exception.
    return *static_cast<::TerrainInstance*>(terrainInstance);
}

bool TerrainDataHasUser(TerrainData* self, GameObject* user)
{
    // The terrain data is converted to a reference and has to exist, while the user goes through
    // the converter that allows null.
    return ScriptingObjectToObject<::TerrainData>(self).HasUser(ScriptingObjectToObjectOrNull<::GameObject>(user));
}

void TerrainColliderSetTerrainData(TerrainCollider* self, TerrainData* value)
{
    // The wrapper's instance ID as it stands: null or 0 clears the terrain.
    PPtr<::TerrainData> data;
    // Just the ID is copied; the native terrain data is not looked up at this point.
    data.SetInstanceID(value != nullptr ? value->GetInstanceID() : 0);
    ScriptingObjectToObject<::TerrainCollider>(self).SetTerrainData(data);
}

void TerrainMakeSureObjectIsAlive(Terrain* self)
{
    // The optional cast loads a component still in its file.
    ScriptingObjectToObjectOrNull<::MonoBehaviour>(self);
}

void* TerrainConstruct(Terrain* self)
{
    ::MonoBehaviour& behaviour = ScriptingObjectToObject<::MonoBehaviour>(self);
    // Makes the native half of the script component on the same game object. The returned pointer
    // is the handle the other terrain calls take, and the script side has to give it back to
    // TerrainCleanup.
    return TEVLO_NEW(::TerrainInstance, kMemTerrain)(behaviour.GetGameObjectPtr());
}

// Ends the life of the handle made by TerrainConstruct, with the same memory label it was
// allocated under. Null is accepted, so a component that has no instance can be cleaned up too.
void TerrainCleanup(void* terrainInstance)
{
    if (terrainInstance == nullptr)
        return;
    auto* instance = static_cast<::TerrainInstance*>(terrainInstance);
    TEVLO_DELETE(instance, kMemTerrain);
}

TerrainData* TerrainGetTerrainData(void* terrainInstance)
{
    return static_cast<TerrainData*>(ObjectToScriptingObject(AsTerrainInstance(terrainInstance).GetTerrainData().Get()));
}

void TerrainSetTerrainData(void* terrainInstance, TerrainData* assignTerrain)
{
    // The wrapper's instance ID as it stands; its class is not asked.
    PPtr<::TerrainData> data;
    data.SetInstanceID(assignTerrain != nullptr ? assignTerrain->GetInstanceID() : 0);
    AsTerrainInstance(terrainInstance).SetTerrainData(data);
}

Material* TerrainGetMaterialTemplate(void* terrainInstance)
{
    return static_cast<Material*>(ObjectToScriptingObject(AsTerrainInstance(terrainInstance).materialTemplate.Get()));
}

void TerrainSetMaterialTemplate(void* terrainInstance, Material* value)
{
    // Unlike the terrain data, the material is first converted to its native object, so a wrapper
    // with none behind it is stored as an empty reference.
    AsTerrainInstance(terrainInstance).materialTemplate = PPtr<::Material>(ScriptingObjectToObjectOrNull<::Material>(value));
}

float TerrainSampleHeight(void* terrainInstance, Vector3* worldPosition)
{
    // The position arrives by address, so the pointer is checked before the value behind it is
    // read.
    return AsTerrainInstance(terrainInstance).SampleHeight(ScriptValueAs<Vector3f>(ScriptingNullCheck(worldPosition)));
}

void TerrainAddTreeInstance(void* terrainInstance, TreeInstance* tree)
{
    // Comes before the copy because the lines below read through the pointer. The script and
    // native structs are separate types, so a field added to one also has to be copied here.
    ScriptingNullCheck(tree);
    ::TreeInstance native;
    native.position = Vector3f(tree->m_Position.x, tree->m_Position.y, tree->m_Position.z);
    native.widthScale = tree->m_WidthScale;
    native.heightScale = tree->m_HeightScale;
    native.color = ColorRGBA32(tree->m_Color.r, tree->m_Color.g, tree->m_Color.b, tree->m_Color.a);
    native.lightmapColor = ColorRGBA32(tree->m_LightmapColor.r, tree->m_LightmapColor.g, tree->m_LightmapColor.b, tree->m_LightmapColor.a);
    native.index = tree->m_Index;
    AsTerrainInstance(terrainInstance).AddTreeInstance(native);
}

void TerrainSetNeighbors(void* terrainInstance, void* left, void* top, void* right, void* bottom)
{
    // The four neighbours are handles of the same kind as the first argument. They are cast but
    // not dereferenced here, so a null side is passed on as null.
    AsTerrainInstance(terrainInstance)
        .SetNeighbors(static_cast<::TerrainInstance*>(left), static_cast<::TerrainInstance*>(top), static_cast<::TerrainInstance*>(right),
            static_cast<::TerrainInstance*>(bottom));
}

Vector3 TerrainGetPosition(void* terrainInstance)
{
    const Vector3f p = AsTerrainInstance(terrainInstance).GetPosition();
    return Vector3{p.x, p.y, p.z};
}

int32_t TerrainRemoveTrees(void* terrainInstance, Vector2* position, float radius, int32_t prototypeIndex)
{
    ScriptingNullCheck(position);
    return AsTerrainInstance(terrainInstance).RemoveTrees(Vector2f(position->x, position->y), radius, prototypeIndex);
}

void TerrainOnEnable(void* terrainInstance)
{
    ::TerrainInstance& instance = AsTerrainInstance(terrainInstance);
    // The instance is enabled before the manager gets it, so the manager is not handed a terrain
    // that is still disabled. Without a manager, the terrain is enabled but not listed.
    instance.OnEnable();
    if (ITerrainManager* manager = GetTerrainManagerInterface())
        manager->AddTerrainAndSetActive(instance);
}

void TerrainOnDisable(void* terrainInstance)
{
    ::TerrainInstance& instance = AsTerrainInstance(terrainInstance);
    // The reverse of TerrainOnEnable: the terrain leaves the manager's list first, so the manager
    // does not hold it while it is being disabled. The flush comes last and runs even without a
    // manager.
    if (ITerrainManager* manager = GetTerrainManagerInterface())
        manager->RemoveTerrain(instance);
    instance.OnDisable();
    instance.Flush();
}

// The script component of a terrain instance's game object, or null.
Terrain* ComponentOf(const ::TerrainInstance* instance)
{
    ::GameObject* go = instance != nullptr ? instance->GetGameObject() : nullptr;
    // The class pointer can be null, so it is checked along with the game object before the
    // component search, which needs both.
    ScriptingClassPtr klass = GetCommonScriptingClasses().terrain;
    if (go == nullptr || klass == nullptr)
        return nullptr;
    return static_cast<Terrain*>(GetComponentOfScriptClass(*go, klass));
}

Terrain* TerrainGetActiveTerrain()
{
    ITerrainManager* manager = GetTerrainManagerInterface();
    // Null has several causes: no manager, no active terrain, or an active one whose game object
    // lacks the script component.
    return manager != nullptr ? ComponentOf(manager->GetActiveTerrain()) : nullptr;
}

ScriptArrayOf<Terrain*>* TerrainGetActiveTerrains()
{
    ITerrainManager* manager = GetTerrainManagerInterface();
    // A copy: making the array may run script code that enables terrains.
    const TerrainInstanceList terrains = manager != nullptr ? manager->GetActiveTerrains() : TerrainInstanceList();
    // The length comes from the copied list, and places are not closed up: if the second of three
    // terrains has no script component, the array still has three entries, with null at index 1.
    auto* result = static_cast<ScriptArrayOf<Terrain*>*>(ScriptArrayNew(::ScriptClassSlot<Terrain>::klass, intptr_t(terrains.size())));
    if (result == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the array could not be made");
    for (size_t i = 0; i < terrains.size(); ++i)
        result->Data()[i] = ComponentOf(terrains[i]);
    return result;
}
} // namespace

// Each member list is used twice, once here to define its calls and once below to put them into
// the group, so a new list has to be added in both places.
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TERRAIN_DATA_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TERRAIN_COLLIDER_MEMBERS)
TEVLO_SCRIPT_CALL_DEFINITIONS(TEVLO_TERRAIN_MEMBERS)
TEVLO_SCRIPT_CALL_GROUP(GetTerrainBindings, TEVLO_TERRAIN_DATA_MEMBERS, TEVLO_TERRAIN_COLLIDER_MEMBERS, TEVLO_TERRAIN_MEMBERS)
} // namespace TevloEngine
