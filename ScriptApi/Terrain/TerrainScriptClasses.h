/*
 * Declares the script-visible terrain types and the table of native calls behind them. Each member
 * list is a macro that takes another macro, so one row yields a member declaration, an entry point
 * and a registration row that agree. The terrain component adds ordinary methods on top, which
 * fetch the native instance and pass it to the private static calls from the table. Its settings
 * live in fields of the component, so they outlast any single native instance.
 */
#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Core/ScriptCalls.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"

// Declared outside the namespace on purpose: inside it, these would name new, unrelated types and
// the registration function would no longer match the runtime's pointers.
struct ScriptClass;
struct ScriptImage;

// The terrain classes of "TevloEngine.dll": the terrain data asset, and the
// terrain component, a script component of the engine's own whose settings
// are serialized fields kept in step with a native terrain instance it makes
// on first use.
namespace TevloEngine
{
// What a change of terrain data touches (the native terrain's bits).
enum class TerrainChangedFlags : int32_t
{
    // The values are single bits and can be combined: a change of heights and trees together is 1
    // + 2 = 3. As this is a scoped enum, combining needs a cast through the integer type.
    NoChange = 0,
    Heightmap = 1,
    TreeInstances = 2,
    DelayedHeightmapUpdate = 4,
    FlushEverythingImmediately = 8,
    RemoveDirtyDetailsImmediately = 16,
    // Not the next bit after 16; 32, 64 and 128 have no name here. The flags reach the native
    // instance as a plain integer, so these numbers must not be renumbered.
    WillBeDestroyed = 256,
};

// What a terrain draws.
enum class TerrainRenderFlags : int32_t
{
    heightmap = 1,
    trees = 2,
    details = 4,
    // The union of the three bits above, 1 + 2 + 4 = 7. A new bit has to be added to this value
    // too, or "all" would leave it out.
    all = 7,
};

// One tree placed on a terrain, as scripts pass it by reference.
struct TreeInstance
{
    // Terrain::AddTreeInstance passes the address of the whole struct to the native side, so the
    // order and types of these fields are part of that contract and not just a private detail.
    Vector3 m_Position;
    float m_WidthScale;
    float m_HeightScale;
    Color32 m_Color;
    Color32 m_LightmapColor;
    // Scripts see this as prototypeIndex. It is stored without a check against the prototypes that
    // the terrain data holds.
    int32_t m_Index;
    // Has no accessor, yet it is registered as a field and takes up room in the struct, so it
    // cannot be dropped without changing the layout.
    float m_TemporaryDistance;

    // The accessors are plain copies in and out. A script that changes a tree it got by value
    // changes that copy and not a tree on a terrain.
    Vector3 get_position() { return m_Position; }
    void set_position(Vector3 value) { m_Position = value; }
    float get_widthScale() { return m_WidthScale; }
    void set_widthScale(float value) { m_WidthScale = value; }
    float get_heightScale() { return m_HeightScale; }
    void set_heightScale(float value) { m_HeightScale = value; }
    Color32 get_color() { return m_Color; }
    void set_color(Color32 value) { m_Color = value; }
    Color32 get_lightmapColor() { return m_LightmapColor; }
    void set_lightmapColor(Color32 value) { m_LightmapColor = value; }
    int32_t get_prototypeIndex() { return m_Index; }
    void set_prototypeIndex(int32_t value) { m_Index = value; }
};

// A row gives the class, the call kind, the access, the return type, the name, the parameters, the
// argument names and the body. In a Call row the body can use self, the object the call is made
// on; a StaticCall row has none and must take what it needs as parameters. The argument names must
// repeat the parameters in the same order, since they are listed separately.
#define TEVLO_TERRAIN_DATA_MEMBERS(X) \
    X(TerrainData, Call, Public, bool, HasUser, (GameObject* user), (user), { return TerrainDataHasUser(self, user); })

// Adds no fields of its own to Object here; what it offers is a call answered on the native side.
struct TerrainData : Object
{
    // First expansion of the list, inside the struct, which makes the calls usable as ordinary
    // members such as data->HasUser(gameObject).
    TEVLO_TERRAIN_DATA_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};

// Second expansion, at namespace scope, which declares the entry points for the same rows.
TEVLO_TERRAIN_DATA_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

#define TEVLO_TERRAIN_COLLIDER_MEMBERS(X) \
    X(TerrainCollider, Call, Public, void, set_terrainData, (TerrainData* value), (value), { TerrainColliderSetTerrainData(self, value); })

// The collider over a terrain data's heightmap and trees.
struct TerrainCollider : Collider
{
    // The setter is the one member listed: the collider is told its data, and this list has no way
    // to read it back.
    TEVLO_TERRAIN_COLLIDER_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)
};

// Follows the struct as for the terrain data, so the two types keep the same pattern of member and
// entry expansions.
TEVLO_TERRAIN_COLLIDER_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

struct Terrain;

// A plain setting of the native instance: its getter and setter rows.
#define TEVLO_TERRAIN_SETTING(X, type, name, member) \
    X(Terrain, StaticCall, Private, type, Internal_Get##name, (void* terrainInstance), (terrainInstance), \
        { return type(AsTerrainInstance(terrainInstance).member); }) \
    X(Terrain, StaticCall, Private, void, Internal_Set##name, (void* terrainInstance, type value), (terrainInstance, value), \
        { AsTerrainInstance(terrainInstance).member = value; })

// The internal calls of the terrain component, in the order of their
// managed members. They take the native instance as their first argument
// and trust it, as the component hands over only the instance it made.
#define TEVLO_TERRAIN_MEMBERS(X) \
    X(Terrain, Call, Private, void, MakeSureObjectIsAlive, (), (), { TerrainMakeSureObjectIsAlive(self); }) \
    X(Terrain, Call, Private, void*, Construct, (), (), { return TerrainConstruct(self); }) \
    X(Terrain, StaticCall, Private, void, Cleanup, (void* terrainInstance), (terrainInstance), { TerrainCleanup(terrainInstance); }) \
    X(Terrain, StaticCall, Private, TerrainData*, Internal_GetTerrainData, (void* terrainInstance), (terrainInstance), \
        { return TerrainGetTerrainData(terrainInstance); }) \
    X(Terrain, StaticCall, Private, void, Internal_SetTerrainData, (void* terrainInstance, TerrainData* assignTerrain), \
        (terrainInstance, assignTerrain), { TerrainSetTerrainData(terrainInstance, assignTerrain); }) \
    TEVLO_TERRAIN_SETTING(X, float, TreeDistance, treeDistance) \
    TEVLO_TERRAIN_SETTING(X, float, TreeBillboardDistance, treeBillboardDistance) \
    TEVLO_TERRAIN_SETTING(X, float, TreeCrossFadeLength, treeCrossFadeLength) \
    TEVLO_TERRAIN_SETTING(X, int32_t, TreeMaximumFullLODCount, treeMaximumFullLODCount) \
    TEVLO_TERRAIN_SETTING(X, float, DetailObjectDistance, detailObjectDistance) \
    X(Terrain, StaticCall, Private, float, Internal_GetDetailObjectDensity, (void* terrainInstance), (terrainInstance), \
        { return AsTerrainInstance(terrainInstance).GetDetailObjectDensity(); }) \
    X(Terrain, StaticCall, Private, void, Internal_SetDetailObjectDensity, (void* terrainInstance, float density), (terrainInstance, density), \
        { AsTerrainInstance(terrainInstance).SetDetailObjectDensity(density); }) \
    TEVLO_TERRAIN_SETTING(X, float, HeightmapPixelError, heightmapPixelError) \
    TEVLO_TERRAIN_SETTING(X, int32_t, HeightmapMaximumLOD, heightmapMaximumLOD) \
    TEVLO_TERRAIN_SETTING(X, float, BasemapDistance, basemapDistance) \
    X(Terrain, StaticCall, Private, int32_t, Internal_GetLightmapIndex, (void* terrainInstance), (terrainInstance), \
        { return AsTerrainInstance(terrainInstance).GetLightmapIndex(); }) \
    X(Terrain, StaticCall, Private, void, Internal_SetLightmapIndex, (void* terrainInstance, int32_t value), (terrainInstance, value), \
        { AsTerrainInstance(terrainInstance).SetLightmapIndex(value); }) \
    X(Terrain, StaticCall, Private, int32_t, Internal_GetLightmapSize, (void* terrainInstance), (terrainInstance), \
        { return AsTerrainInstance(terrainInstance).GetLightmapSize(); }) \
    X(Terrain, StaticCall, Private, void, Internal_SetLightmapSize, (void* terrainInstance, int32_t value), (terrainInstance, value), \
        { AsTerrainInstance(terrainInstance).SetLightmapSize(value); }) \
    TEVLO_TERRAIN_SETTING(X, bool, CastShadows, castShadows) \
    X(Terrain, StaticCall, Private, Material*, Internal_GetMaterialTemplate, (void* terrainInstance), (terrainInstance), \
        { return TerrainGetMaterialTemplate(terrainInstance); }) \
    X(Terrain, StaticCall, Private, void, Internal_SetMaterialTemplate, (void* terrainInstance, Material* value), (terrainInstance, value), \
        { TerrainSetMaterialTemplate(terrainInstance, value); }) \
    TEVLO_TERRAIN_SETTING(X, bool, DrawTreesAndFoliage, drawTreesAndFoliage) \
    TEVLO_TERRAIN_SETTING(X, bool, CollectDetailPatches, collectDetailPatches) \
    X(Terrain, StaticCall, Private, int32_t, GetEditorRenderFlags, (void* terrainInstance), (terrainInstance), \
        { return AsTerrainInstance(terrainInstance).editorRenderFlags; }) \
    X(Terrain, StaticCall, Private, void, SetEditorRenderFlags, (void* terrainInstance, int32_t flags), (terrainInstance, flags), \
        { AsTerrainInstance(terrainInstance).editorRenderFlags = flags; }) \
    X(Terrain, StaticCall, Private, float, INTERNAL_CALL_Internal_SampleHeight, (Terrain * self, void* terrainInstance, Vector3* worldPosition), \
        (self, terrainInstance, worldPosition), { return TerrainSampleHeight(terrainInstance, worldPosition); }) \
    X(Terrain, StaticCall, Private, void, Internal_ApplyDelayedHeightmapModification, (void* terrainInstance), (terrainInstance), \
        { AsTerrainInstance(terrainInstance).ApplyDelayedHeightmapModification(); }) \
    X(Terrain, StaticCall, Private, void, INTERNAL_CALL_Internal_AddTreeInstance, (Terrain * self, void* terrainInstance, TreeInstance* tree), \
        (self, terrainInstance, tree), { TerrainAddTreeInstance(terrainInstance, tree); }) \
    X(Terrain, StaticCall, Private, void, Internal_SetNeighbors, \
        (void* terrainInstance, void* left, void* top, void* right, void* bottom), (terrainInstance, left, top, right, bottom), \
        { TerrainSetNeighbors(terrainInstance, left, top, right, bottom); }) \
    X(Terrain, StaticCall, Private, Vector3, Internal_GetPosition, (void* terrainInstance), (terrainInstance), \
        { return TerrainGetPosition(terrainInstance); }) \
    X(Terrain, StaticCall, Private, void, Internal_Flush, (void* terrainInstance), (terrainInstance), { AsTerrainInstance(terrainInstance).Flush(); }) \
    X(Terrain, StaticCall, Private, int32_t, INTERNAL_CALL_Internal_RemoveTrees, \
        (Terrain * self, void* terrainInstance, Vector2* position, float radius, int32_t prototypeIndex), \
        (self, terrainInstance, position, radius, prototypeIndex), { return TerrainRemoveTrees(terrainInstance, position, radius, prototypeIndex); }) \
    X(Terrain, StaticCall, Private, void, Internal_OnTerrainChanged, (void* terrainInstance, TerrainChangedFlags flags), (terrainInstance, flags), \
        { AsTerrainInstance(terrainInstance).OnTerrainChanged(int(flags)); }) \
    X(Terrain, StaticCall, Private, void, Internal_OnEnable, (void* terrainInstance), (terrainInstance), { TerrainOnEnable(terrainInstance); }) \
    X(Terrain, StaticCall, Private, void, Internal_OnDisable, (void* terrainInstance), (terrainInstance), { TerrainOnDisable(terrainInstance); }) \
    X(Terrain, StaticCall, Public, Terrain*, get_activeTerrain, (), (), { return TerrainGetActiveTerrain(); }) \
    X(Terrain, StaticCall, Public, ScriptArrayOf<Terrain*>*, get_activeTerrains, (), (), { return TerrainGetActiveTerrains(); })

// The component scripts work with. The fields hold the authoritative settings, and the handle at
// the end points to the native copy that uses them. Writing a field directly leaves the native
// side unchanged until the matching getter runs, so code should prefer the setters.
struct Terrain : MonoBehaviour
{
    // The two object references among the settings, this and m_MaterialTemplate, may be null;
    // their getters compare them with the engine's own inequality operator.
    TerrainData* m_TerrainData;
    float m_TreeDistance;
    float m_TreeBillboardDistance;
    float m_TreeCrossFadeLength;
    int32_t m_TreeMaximumFullLODCount;
    float m_DetailObjectDistance;
    float m_DetailObjectDensity;
    float m_HeightmapPixelError;
    // Backs both the basemapDistance and the splatmapDistance property. Registration uses this
    // spelling as the field's name, so renaming it there would break the match with saved data.
    float m_SplatMapDistance;
    int32_t m_HeightmapMaximumLOD;
    bool m_CastShadows;
    int32_t m_LightmapIndex;
    int32_t m_LightmapSize;
    bool m_DrawTreesAndFoliage;
    bool m_CollectDetailPatches;
    Material* m_MaterialTemplate;
    // Null until get_InstanceObject has made the instance, and null again after OnDestroy. It is
    // an untyped native pointer, and the static calls cast it without checking.
    void* m_TerrainInstance;

    // Declares the private calls as members, so the inline methods below can name them without a
    // qualifier.
    TEVLO_TERRAIN_MEMBERS(TEVLO_SCRIPT_MEMBER_DECLARATION)

    // The defaults, set before the base constructor runs.
    void ConstructTerrain();
    // Use this instead of reading m_TerrainInstance, which may be null and skips the liveness
    // check.
    void* get_InstanceObject();
    // Replaces the handle and nothing else: no settings are pushed into the new instance, and
    // Cleanup is not called on the old one.
    void set_InstanceObject(void* value) { m_TerrainInstance = value; }

    TerrainData* get_terrainData();
    void set_terrainData(TerrainData* value);
    float get_treeDistance();
    void set_treeDistance(float value);
    float get_treeBillboardDistance();
    void set_treeBillboardDistance(float value);
    float get_treeCrossFadeLength();
    void set_treeCrossFadeLength(float value);
    int32_t get_treeMaximumFullLODCount();
    void set_treeMaximumFullLODCount(int32_t value);
    float get_detailObjectDistance();
    void set_detailObjectDistance(float value);
    float get_detailObjectDensity();
    void set_detailObjectDensity(float value);
    float get_heightmapPixelError();
    void set_heightmapPixelError(float value);
    int32_t get_heightmapMaximumLOD();
    void set_heightmapMaximumLOD(int32_t value);
    float get_basemapDistance();
    void set_basemapDistance(float value);
    // The older name for the basemap distance, registered as obsolete. It forwards both ways, so
    // it has no state of its own.
    float get_splatmapDistance() { return get_basemapDistance(); }
    void set_splatmapDistance(float value) { set_basemapDistance(value); }
    int32_t get_lightmapIndex();
    void set_lightmapIndex(int32_t value);
    void SetLightmapIndex(int32_t value) { set_lightmapIndex(value); }
    // Reads through the reconciling getter and writes through the setter, so the field and the
    // native instance both move: an index of 3 with an offset of -1 becomes 2. The sum is not
    // checked for a range.
    void ShiftLightmapIndex(int32_t offset) { set_lightmapIndex(get_lightmapIndex() + offset); }
    int32_t get_lightmapSize();
    void set_lightmapSize(int32_t value);
    bool get_castShadows();
    void set_castShadows(bool value);
    Material* get_materialTemplate();
    void set_materialTemplate(Material* value);
    bool get_drawTreesAndFoliage();
    void set_drawTreesAndFoliage(bool value);
    bool get_collectDetailPatches();
    void set_collectDetailPatches(bool value);
    // Unlike the serialized settings, these flags exist on the native instance alone. They are
    // read straight from it, and a value set earlier does not carry over to an instance made after
    // OnDestroy.
    TerrainRenderFlags get_editorRenderFlags() { return TerrainRenderFlags(GetEditorRenderFlags(get_InstanceObject())); }
    // The enum is turned into its integer because the native call stores a plain number; trees
    // with details, for instance, goes over as 6.
    void set_editorRenderFlags(TerrainRenderFlags value) { SetEditorRenderFlags(get_InstanceObject(), int32_t(value)); }

    float SampleHeight(Vector3 worldPosition);
    // Like the other one-line forwards, this may first create the instance, so the action runs on
    // one that has the current settings.
    void ApplyDelayedHeightmapModification() { Internal_ApplyDelayedHeightmapModification(get_InstanceObject()); }
    void AddTreeInstance(TreeInstance instance);
    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    // Asks the native side each time; the component keeps no copy of the position.
    Vector3 GetPosition() { return Internal_GetPosition(get_InstanceObject()); }
    void Flush() { Internal_Flush(get_InstanceObject()); }
    void RemoveTrees(Vector2 position, float radius, int32_t prototypeIndex);
    void OnTerrainChanged(TerrainChangedFlags flags) { Internal_OnTerrainChanged(get_InstanceObject(), flags); }
    // Registered as private to scripts but called from C++ by CreateTerrainGameObject and
    // ReconnectTerrainData, so it must stay callable from outside the engine's own messages.
    void OnEnable() { Internal_OnEnable(get_InstanceObject()); }
    // Needs an instance to work on and creates one if none exists. OnDestroy relies on this being
    // called before the handle is released.
    void OnDisable() { Internal_OnDisable(get_InstanceObject()); }
    void OnDestroy();

    // A static game object "Terrain" with a terrain and a terrain collider
    // over `assignTerrain` (which may be null), enabled.
    static GameObject* CreateTerrainGameObject(TerrainData* assignTerrain);
    // Terrains whose data is gone are disabled; those whose data no longer
    // lists their game object are enabled again, which lists it.
    static void ReconnectTerrainData();
};

// Expands the same rows that declare the struct's private calls, now as entry points, so a
// signature is changed in the macro and not in either place. The hand-written methods of the
// struct are not part of this list.
TEVLO_TERRAIN_MEMBERS(TEVLO_SCRIPT_ENTRY_DECLARATION)

void RegisterTerrainScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* monoBehaviour);
// The terrain classes' internal calls, derived from their member lists.
InternalCallGroup GetTerrainBindings();
} // namespace TevloEngine
