/*
 * Keeps the terrain component's fields and its native terrain instance in step, and describes the
 * terrain types to the script runtime. The component's work goes through get_InstanceObject, which
 * creates the instance when the handle is null and pushes the stored settings into it. Getters
 * then compare field and native value and let the field win, while setters write both. OnDestroy
 * ends the cycle by disabling, cleaning up and clearing the handle. Registration has to come
 * before CreateTerrainGameObject, which looks up the terrain and collider classes through their
 * class slots.
 */
#include "ScriptApi/Terrain/TerrainScriptClasses.h"
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"

namespace TevloEngine
{
namespace
{
// A setting's getter: the serialized field is the authority, so a native
// value that differs from it is overwritten with it.
template<class T>
T Reconciled(Terrain* terrain, T Terrain::*field, T (*get)(void*), void (*set)(void*, T))
{
    // T is deduced from the field, the getter and the setter together, so a native row whose type
    // differs from the field's does not compile. The callbacks are plain function pointers, which
    // is why the rows passed here have to be StaticCall ones.
    const T value = terrain->*field;
    // May create the instance. In that case the field has just been pushed by get_InstanceObject,
    // and the comparison below normally finds nothing left to do.
    void* instance = terrain->get_InstanceObject();
    // With the field at 2000 and the native value at 5000, the native side is set to 2000 and 2000
    // is returned. A field written without its setter therefore reaches the instance at the next
    // read of that property. A NaN float compares unequal even to itself, so it is sent again on
    // each read.
    if (get(instance) != value)
        set(instance, terrain->*field);
    // The field is returned rather than the native value, so a caller sees what was stored even if
    // the native setter keeps something else.
    return terrain->*field;
}

// A setting's setter: the field first, then the instance.
template<class T>
void Stored(Terrain* terrain, T Terrain::*field, T value, void (*set)(void*, T))
{
    // The field has to be written before get_InstanceObject is called: if that call creates the
    // instance, it pushes the fields, and they then already include the new value. The explicit
    // set that follows covers an instance that existed before. No range check or clamping happens
    // on this path.
    terrain->*field = value;
    set(terrain->get_InstanceObject(), value);
}

// The object references compare as engine objects.
template<class T>
T* ReconciledObject(Terrain* terrain, T* Terrain::*field, T* (*get)(void*), void (*set)(void*, T*))
{
    // Here T is the pointed-to class, whereas Stored takes the whole pointer type as its T. That
    // is why object settings need their own getter helper but share the setter helper with the
    // plain ones.
    T* value = terrain->*field;
    void* instance = terrain->get_InstanceObject();
    // op_Inequality decides instead of a raw pointer comparison, so two references that the engine
    // counts as equal cause no native write even if their addresses differ.
    if (Object::op_Inequality(get(instance), value))
        set(instance, terrain->*field);
    return terrain->*field;
}
} // namespace

// Gives the numeric and boolean settings their starting values by writing the fields directly,
// without the setters, as those would go through get_InstanceObject. The terrain data, the
// material template and the instance handle are not assigned here.
void Terrain::ConstructTerrain()
{
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_HeightmapPixelError = 5.0f;
    // This field backs basemapDistance; the property and the native calls use that name, while the
    // serialized field keeps this one.
    m_SplatMapDistance = 1000.0f;
    m_HeightmapMaximumLOD = 0;
    m_CastShadows = true;
    // The starting index is negative, and ShiftLightmapIndex adds its offset to whatever is
    // stored: shifting this default by 2 stores 1.
    m_LightmapIndex = -1;
    m_LightmapSize = 1024;
    m_DrawTreesAndFoliage = true;
    m_CollectDetailPatches = true;
    Construct();
}

// Returns the native handle, creating it if needed. The pushes call the static native setters with
// the local handle, not the public setters, since those would come back into this method. A
// setting added to the class needs a line here too, or a new instance keeps its own value until
// that setting's getter or setter runs.
void* Terrain::get_InstanceObject()
{
    // Runs on each call, before the cached handle is even looked at, so the liveness check also
    // covers uses of an instance made long ago.
    MakeSureObjectIsAlive();
    if (m_TerrainInstance == nullptr)
    {
        // The handle is stored before any setting is pushed, so a nested call to this method would
        // find it and not construct a second instance.
        m_TerrainInstance = Construct();
        void* instance = m_TerrainInstance;
        Internal_SetTerrainData(instance, m_TerrainData);
        Internal_SetTreeDistance(instance, m_TreeDistance);
        Internal_SetTreeBillboardDistance(instance, m_TreeBillboardDistance);
        Internal_SetTreeCrossFadeLength(instance, m_TreeCrossFadeLength);
        Internal_SetTreeMaximumFullLODCount(instance, m_TreeMaximumFullLODCount);
        Internal_SetDetailObjectDistance(instance, m_DetailObjectDistance);
        // Density and the two lightmap settings go through native accessor functions, unlike
        // settings such as the tree distance, which are assigned straight to a member of the
        // instance.
        Internal_SetDetailObjectDensity(instance, m_DetailObjectDensity);
        Internal_SetHeightmapPixelError(instance, m_HeightmapPixelError);
        // Pairs the field named for the splat map with the native basemap setting; the
        // get_basemapDistance and set_basemapDistance methods make the same pairing.
        Internal_SetBasemapDistance(instance, m_SplatMapDistance);
        Internal_SetHeightmapMaximumLOD(instance, m_HeightmapMaximumLOD);
        Internal_SetCastShadows(instance, m_CastShadows);
        Internal_SetLightmapIndex(instance, m_LightmapIndex);
        Internal_SetLightmapSize(instance, m_LightmapSize);
        Internal_SetDrawTreesAndFoliage(instance, m_DrawTreesAndFoliage);
        Internal_SetCollectDetailPatches(instance, m_CollectDetailPatches);
        // The editor render flags are missing from this list because the component has no field
        // for them; a newly made instance keeps its own flags until set_editorRenderFlags is
        // called.
        Internal_SetMaterialTemplate(instance, m_MaterialTemplate);
    }
    // The component owns this handle. Callers should fetch it for each use and not hold it past
    // OnDestroy, which releases it.
    return m_TerrainInstance;
}

// The accessors from here on differ just in which field and which pair of native calls they name.
// These three have to belong together: mixing two float settings, for example, would still compile
// and would copy one setting over the other.
TerrainData* Terrain::get_terrainData() { return ReconciledObject(this, &Terrain::m_TerrainData, &Internal_GetTerrainData, &Internal_SetTerrainData); }
// Passing null is allowed by this path: the field becomes null and the null is handed to the
// native setter. Neither enabling nor disabling happens here, so code that swaps the data of a
// terrain has to consider that itself, as CreateTerrainGameObject does by calling OnEnable
// afterwards.
void Terrain::set_terrainData(TerrainData* value) { Stored(this, &Terrain::m_TerrainData, value, &Internal_SetTerrainData); }
// Reading is not passive: it can create the native instance and can overwrite a native value. The
// same holds for the other getters built on the two reconciling helpers.
float Terrain::get_treeDistance() { return Reconciled(this, &Terrain::m_TreeDistance, &Internal_GetTreeDistance, &Internal_SetTreeDistance); }
void Terrain::set_treeDistance(float value) { Stored(this, &Terrain::m_TreeDistance, value, &Internal_SetTreeDistance); }
float Terrain::get_treeBillboardDistance()
{
    return Reconciled(this, &Terrain::m_TreeBillboardDistance, &Internal_GetTreeBillboardDistance, &Internal_SetTreeBillboardDistance);
}
void Terrain::set_treeBillboardDistance(float value) { Stored(this, &Terrain::m_TreeBillboardDistance, value, &Internal_SetTreeBillboardDistance); }
float Terrain::get_treeCrossFadeLength()
{
    return Reconciled(this, &Terrain::m_TreeCrossFadeLength, &Internal_GetTreeCrossFadeLength, &Internal_SetTreeCrossFadeLength);
}
void Terrain::set_treeCrossFadeLength(float value) { Stored(this, &Terrain::m_TreeCrossFadeLength, value, &Internal_SetTreeCrossFadeLength); }
int32_t Terrain::get_treeMaximumFullLODCount()
{
    return Reconciled(this, &Terrain::m_TreeMaximumFullLODCount, &Internal_GetTreeMaximumFullLODCount, &Internal_SetTreeMaximumFullLODCount);
}
void Terrain::set_treeMaximumFullLODCount(int32_t value)
{
    Stored(this, &Terrain::m_TreeMaximumFullLODCount, value, &Internal_SetTreeMaximumFullLODCount);
}
float Terrain::get_detailObjectDistance()
{
    return Reconciled(this, &Terrain::m_DetailObjectDistance, &Internal_GetDetailObjectDistance, &Internal_SetDetailObjectDistance);
}
void Terrain::set_detailObjectDistance(float value) { Stored(this, &Terrain::m_DetailObjectDistance, value, &Internal_SetDetailObjectDistance); }
// Because the native side is read through GetDetailObjectDensity, the comparison uses what that
// function reports, not a raw member.
float Terrain::get_detailObjectDensity()
{
    return Reconciled(this, &Terrain::m_DetailObjectDensity, &Internal_GetDetailObjectDensity, &Internal_SetDetailObjectDensity);
}
void Terrain::set_detailObjectDensity(float value) { Stored(this, &Terrain::m_DetailObjectDensity, value, &Internal_SetDetailObjectDensity); }
float Terrain::get_heightmapPixelError()
{
    return Reconciled(this, &Terrain::m_HeightmapPixelError, &Internal_GetHeightmapPixelError, &Internal_SetHeightmapPixelError);
}
void Terrain::set_heightmapPixelError(float value) { Stored(this, &Terrain::m_HeightmapPixelError, value, &Internal_SetHeightmapPixelError); }
int32_t Terrain::get_heightmapMaximumLOD()
{
    return Reconciled(this, &Terrain::m_HeightmapMaximumLOD, &Internal_GetHeightmapMaximumLOD, &Internal_SetHeightmapMaximumLOD);
}
void Terrain::set_heightmapMaximumLOD(int32_t value) { Stored(this, &Terrain::m_HeightmapMaximumLOD, value, &Internal_SetHeightmapMaximumLOD); }
// get_splatmapDistance forwards here, so the two property names read one field and cannot drift
// apart.
float Terrain::get_basemapDistance() { return Reconciled(this, &Terrain::m_SplatMapDistance, &Internal_GetBasemapDistance, &Internal_SetBasemapDistance); }
void Terrain::set_basemapDistance(float value) { Stored(this, &Terrain::m_SplatMapDistance, value, &Internal_SetBasemapDistance); }
int32_t Terrain::get_lightmapIndex() { return Reconciled(this, &Terrain::m_LightmapIndex, &Internal_GetLightmapIndex, &Internal_SetLightmapIndex); }
// SetLightmapIndex and ShiftLightmapIndex both end here, so a change to how the index is stored
// applies to them as well.
void Terrain::set_lightmapIndex(int32_t value) { Stored(this, &Terrain::m_LightmapIndex, value, &Internal_SetLightmapIndex); }
int32_t Terrain::get_lightmapSize() { return Reconciled(this, &Terrain::m_LightmapSize, &Internal_GetLightmapSize, &Internal_SetLightmapSize); }
void Terrain::set_lightmapSize(int32_t value) { Stored(this, &Terrain::m_LightmapSize, value, &Internal_SetLightmapSize); }
bool Terrain::get_castShadows() { return Reconciled(this, &Terrain::m_CastShadows, &Internal_GetCastShadows, &Internal_SetCastShadows); }
void Terrain::set_castShadows(bool value) { Stored(this, &Terrain::m_CastShadows, value, &Internal_SetCastShadows); }
// Uses the object helper, as the material is a reference; a null template is an ordinary value and
// is compared like any other.
Material* Terrain::get_materialTemplate()
{
    return ReconciledObject(this, &Terrain::m_MaterialTemplate, &Internal_GetMaterialTemplate, &Internal_SetMaterialTemplate);
}
void Terrain::set_materialTemplate(Material* value) { Stored(this, &Terrain::m_MaterialTemplate, value, &Internal_SetMaterialTemplate); }
bool Terrain::get_drawTreesAndFoliage()
{
    return Reconciled(this, &Terrain::m_DrawTreesAndFoliage, &Internal_GetDrawTreesAndFoliage, &Internal_SetDrawTreesAndFoliage);
}
void Terrain::set_drawTreesAndFoliage(bool value) { Stored(this, &Terrain::m_DrawTreesAndFoliage, value, &Internal_SetDrawTreesAndFoliage); }
bool Terrain::get_collectDetailPatches()
{
    return Reconciled(this, &Terrain::m_CollectDetailPatches, &Internal_GetCollectDetailPatches, &Internal_SetCollectDetailPatches);
}
void Terrain::set_collectDetailPatches(bool value) { Stored(this, &Terrain::m_CollectDetailPatches, value, &Internal_SetCollectDetailPatches); }

float Terrain::SampleHeight(Vector3 worldPosition)
{
    // The native call takes the position by pointer. It points at the by-value parameter, so it is
    // valid for the duration of this call and the caller's vector cannot be changed through it.
    return INTERNAL_CALL_Internal_SampleHeight(this, get_InstanceObject(), &worldPosition);
}

void Terrain::AddTreeInstance(TreeInstance instance)
{
    // The tree is passed as the address of this method's own copy. Anything the native side writes
    // into it is lost when the method returns, so scripts do not see such changes.
    INTERNAL_CALL_Internal_AddTreeInstance(this, get_InstanceObject(), &instance);
}

// Turns the four script terrains into native handles and passes them on in the fixed order left,
// top, right, bottom. The call is made on this terrain's instance alone; the neighbours' own
// SetNeighbors is not called.
void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    // Fetched first, so this terrain's liveness check runs before any neighbour is touched.
    void* own = get_InstanceObject();
    // Starts as four nulls, so a side without a neighbour needs no further handling. With just a
    // right neighbour given, the native call receives null, null, its handle, null.
    void* handles[4] = {};
    Terrain* neighbours[4] = {left, top, right, bottom};
    // The engine comparison with null comes before the member call, so get_InstanceObject is not
    // called on a missing neighbour. For a present one, that call may create and fill its native
    // instance.
    for (int i = 0; i < 4; ++i)
        if (!Object::op_Equality(neighbours[i], nullptr))
            handles[i] = neighbours[i]->get_InstanceObject();
    Internal_SetNeighbors(own, handles[0], handles[1], handles[2], handles[3]);
}

void Terrain::RemoveTrees(Vector2 position, float radius, int32_t prototypeIndex)
{
    // The native call returns an integer, which is dropped here because the script method returns
    // nothing.
    INTERNAL_CALL_Internal_RemoveTrees(this, get_InstanceObject(), &position, radius, prototypeIndex);
}

void Terrain::OnDestroy()
{
    // Has to come before Cleanup, as it works on the native instance. It goes through
    // get_InstanceObject, so a terrain that had no instance yet gets one here, which the next line
    // then cleans up.
    OnDisable();
    Cleanup(m_TerrainInstance);
    // Without this reset, a later get_InstanceObject would hand out the released pointer; with it,
    // such a call constructs a new instance.
    m_TerrainInstance = nullptr;
}

GameObject* Terrain::CreateTerrainGameObject(TerrainData* assignTerrain)
{
    // The length has to match the component types stored below, one for each index.
    auto* types = static_cast<ScriptArrayOf<ScriptTypeObject*>*>(ScriptArrayNew(ScriptGetCorlib().typeClass, 2));
    auto* go = static_cast<GameObject*>(ScriptObjectNew(::ScriptClassSlot<GameObject>::klass));
    // Both allocations are checked before either is used, since the array is filled and the object
    // constructed right after.
    if (types == nullptr || go == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the terrain's game object could not be made");
    // The type objects come from the class slots, so both classes must be registered before this
    // method is called.
    ScriptArraySetReference(types, 0, ScriptClassGetTypeObject(::ScriptClassSlot<Terrain>::klass));
    ScriptArraySetReference(types, 1, ScriptClassGetTypeObject(::ScriptClassSlot<TerrainCollider>::klass));
    // The object is allocated above but constructed here, with its name and component list; the
    // component lookups below depend on this step.
    go->ConstructWithComponents(ScriptStringNew("Terrain"), types);
    go->set_isStatic(true);
    Terrain* terrain = ScriptNullCheck(go->GetComponent<Terrain>());
    TerrainCollider* collider = ScriptNullCheck(go->GetComponent<TerrainCollider>());
    // The collider and the terrain receive the same data reference, so the collision shape and the
    // drawn terrain describe one asset.
    collider->set_terrainData(assignTerrain);
    terrain->set_terrainData(assignTerrain);
    // Called once the data is assigned, so that the native enable works on an instance that
    // already holds it.
    terrain->OnEnable();
    return go;
}

// Works through the active terrains and leaves alone those whose data still lists their game
// object.
void Terrain::ReconnectTerrainData()
{
    ScriptArrayOf<Terrain*>* active = get_activeTerrains();
    // The array is a copy: disabling takes terrains off the active list.
    std::vector<Terrain*> terrains(active->Data(), active->Data() + active->length);
    for (Terrain* terrain : terrains)
    {
        ScriptNullCheck(terrain);
        // Reading through the getter also pushes the field's data to the native instance if the
        // two differ, so the disable and enable below act on the serialized reference.
        TerrainData* data = terrain->get_terrainData();
        if (Object::op_Equality(data, nullptr))
        {
            // The continue keeps HasUser from being called on missing data. There is no enable in
            // this branch, as there is no data to attach to.
            terrain->OnDisable();
            continue;
        }
        if (!data->HasUser(terrain->get_gameObject()))
        {
            // The terrain is still active at this point, so it is disabled first and enabled
            // again, rather than enabled twice in a row.
            terrain->OnDisable();
            terrain->OnEnable();
        }
    }
}

// Describes the types to the script runtime, with the supplied base classes for the data asset and
// the component. The registered names are what scripts bind to, so renaming a C++ member must not
// change its string.
void RegisterTerrainScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* monoBehaviour)
{
    const char* const ns = "TevloEngine";
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    // The enum's class record is passed straight to AddClassRecord to carry the flags mark,
    // because its values are bits meant to be combined.
    AddClassRecord(ScriptRegisterEnum<TerrainChangedFlags>(image, ns, "TerrainChangedFlags",
        {{"NoChange", TerrainChangedFlags::NoChange}, {"Heightmap", TerrainChangedFlags::Heightmap},
            {"TreeInstances", TerrainChangedFlags::TreeInstances}, {"DelayedHeightmapUpdate", TerrainChangedFlags::DelayedHeightmapUpdate},
            {"FlushEverythingImmediately", TerrainChangedFlags::FlushEverythingImmediately},
            {"RemoveDirtyDetailsImmediately", TerrainChangedFlags::RemoveDirtyDetailsImmediately},
            {"WillBeDestroyed", TerrainChangedFlags::WillBeDestroyed}}),
        FlagsRecord());
    // Registered without the flags record that the enum above receives, although its values are
    // bits as well.
    ScriptRegisterEnum<TerrainRenderFlags>(image, ns, "TerrainRenderFlags",
        {{"heightmap", TerrainRenderFlags::heightmap}, {"trees", TerrainRenderFlags::trees}, {"details", TerrainRenderFlags::details},
            {"all", TerrainRenderFlags::all}});
    // A value type, so no base class is passed. The fields are private to scripts and reached
    // through the accessors, except m_TemporaryDistance, which has none.
    ScriptClassBuilder<TreeInstance>(image, ns, "TreeInstance", nullptr)
        .Field("m_Position", &TreeInstance::m_Position, kScriptFieldPrivate)
        .Field("m_WidthScale", &TreeInstance::m_WidthScale, kScriptFieldPrivate)
        .Field("m_HeightScale", &TreeInstance::m_HeightScale, kScriptFieldPrivate)
        .Field("m_Color", &TreeInstance::m_Color, kScriptFieldPrivate)
        .Field("m_LightmapColor", &TreeInstance::m_LightmapColor, kScriptFieldPrivate)
        .Field("m_Index", &TreeInstance::m_Index, kScriptFieldPrivate)
        .Field("m_TemporaryDistance", &TreeInstance::m_TemporaryDistance, kScriptFieldPrivate)
        .Method<&TreeInstance::get_position>("get_position")
        .Method<&TreeInstance::set_position>("set_position")
        .Method<&TreeInstance::get_widthScale>("get_widthScale")
        .Method<&TreeInstance::set_widthScale>("set_widthScale")
        .Method<&TreeInstance::get_heightScale>("get_heightScale")
        .Method<&TreeInstance::set_heightScale>("set_heightScale")
        .Method<&TreeInstance::get_color>("get_color")
        .Method<&TreeInstance::set_color>("set_color")
        .Method<&TreeInstance::get_lightmapColor>("get_lightmapColor")
        .Method<&TreeInstance::set_lightmapColor>("set_lightmapColor")
        .Method<&TreeInstance::get_prototypeIndex>("get_prototypeIndex")
        .Method<&TreeInstance::set_prototypeIndex>("set_prototypeIndex");
    // The member list expands to chained method rows on this builder, so a call added to the macro
    // is registered without an edit here.
    ScriptClassBuilder<TerrainData>(image, ns, "TerrainData", object, kSealed) TEVLO_TERRAIN_DATA_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    // The base class is read from its slot at this moment, so the collider class has to be
    // registered before this function runs.
    ScriptClassBuilder<TerrainCollider>(image, ns, "TerrainCollider", ScriptClassSlot<Collider>::klass, kSealed)
        TEVLO_TERRAIN_COLLIDER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);

    // Field and method records attach to the entry just before them, so an entry and its record
    // must move together. The settings carry the serialize record, but m_TerrainInstance does not:
    // a native pointer means nothing in saved data, and get_InstanceObject can rebuild it. The
    // constructor is exposed under the runtime's name for it, ".ctor". The closing macro adds the
    // internal calls to the same chain; the methods written by hand need a row of their own here.
    ScriptClassBuilder<Terrain>(image, ns, "Terrain", monoBehaviour, kSealed)
        .Record(ExecuteInEditModeRecord())
        .Record(AddComponentMenuRecord(""))
        .Field("m_TerrainData", &Terrain::m_TerrainData, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_TreeDistance", &Terrain::m_TreeDistance, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_TreeBillboardDistance", &Terrain::m_TreeBillboardDistance, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_TreeCrossFadeLength", &Terrain::m_TreeCrossFadeLength, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_TreeMaximumFullLODCount", &Terrain::m_TreeMaximumFullLODCount, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_DetailObjectDistance", &Terrain::m_DetailObjectDistance, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_DetailObjectDensity", &Terrain::m_DetailObjectDensity, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_HeightmapPixelError", &Terrain::m_HeightmapPixelError, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_SplatMapDistance", &Terrain::m_SplatMapDistance, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_HeightmapMaximumLOD", &Terrain::m_HeightmapMaximumLOD, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_CastShadows", &Terrain::m_CastShadows, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_LightmapIndex", &Terrain::m_LightmapIndex, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_LightmapSize", &Terrain::m_LightmapSize, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_DrawTreesAndFoliage", &Terrain::m_DrawTreesAndFoliage, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_CollectDetailPatches", &Terrain::m_CollectDetailPatches, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_MaterialTemplate", &Terrain::m_MaterialTemplate, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_TerrainInstance", &Terrain::m_TerrainInstance, kScriptFieldPrivate)
        .Method<&Terrain::ConstructTerrain>(".ctor")
        .Method<&Terrain::get_InstanceObject>("get_InstanceObject", kScriptMethodPrivate)
        .Method<&Terrain::set_InstanceObject>("set_InstanceObject", kScriptMethodPrivate)
        .Method<&Terrain::get_terrainData>("get_terrainData")
        .Method<&Terrain::set_terrainData>("set_terrainData")
        .Method<&Terrain::get_treeDistance>("get_treeDistance")
        .Method<&Terrain::set_treeDistance>("set_treeDistance")
        .Method<&Terrain::get_treeBillboardDistance>("get_treeBillboardDistance")
        .Method<&Terrain::set_treeBillboardDistance>("set_treeBillboardDistance")
        .Method<&Terrain::get_treeCrossFadeLength>("get_treeCrossFadeLength")
        .Method<&Terrain::set_treeCrossFadeLength>("set_treeCrossFadeLength")
        .Method<&Terrain::get_treeMaximumFullLODCount>("get_treeMaximumFullLODCount")
        .Method<&Terrain::set_treeMaximumFullLODCount>("set_treeMaximumFullLODCount")
        .Method<&Terrain::get_detailObjectDistance>("get_detailObjectDistance")
        .Method<&Terrain::set_detailObjectDistance>("set_detailObjectDistance")
        .Method<&Terrain::get_detailObjectDensity>("get_detailObjectDensity")
        .Method<&Terrain::set_detailObjectDensity>("set_detailObjectDensity")
        .Method<&Terrain::get_heightmapPixelError>("get_heightmapPixelError")
        .Method<&Terrain::set_heightmapPixelError>("set_heightmapPixelError")
        .Method<&Terrain::get_heightmapMaximumLOD>("get_heightmapMaximumLOD")
        .Method<&Terrain::set_heightmapMaximumLOD>("set_heightmapMaximumLOD")
        .Method<&Terrain::get_basemapDistance>("get_basemapDistance")
        .Method<&Terrain::set_basemapDistance>("set_basemapDistance")
        .Method<&Terrain::get_splatmapDistance>("get_splatmapDistance")
        .MethodRecord(ObsoleteRecord("use basemapDistance", true))
        .Method<&Terrain::set_splatmapDistance>("set_splatmapDistance")
        .MethodRecord(ObsoleteRecord("use basemapDistance", true))
        .Method<&Terrain::get_lightmapIndex>("get_lightmapIndex")
        .Method<&Terrain::set_lightmapIndex>("set_lightmapIndex")
        .Method<&Terrain::SetLightmapIndex>("SetLightmapIndex", TEVLO_SCRIPT_ACCESS_Assembly)
        .Method<&Terrain::ShiftLightmapIndex>("ShiftLightmapIndex", kScriptMethodPrivate)
        .Method<&Terrain::get_lightmapSize>("get_lightmapSize")
        .Method<&Terrain::set_lightmapSize>("set_lightmapSize")
        .Method<&Terrain::get_castShadows>("get_castShadows")
        .Method<&Terrain::set_castShadows>("set_castShadows")
        .Method<&Terrain::get_materialTemplate>("get_materialTemplate")
        .Method<&Terrain::set_materialTemplate>("set_materialTemplate")
        .Method<&Terrain::get_drawTreesAndFoliage>("get_drawTreesAndFoliage")
        .Method<&Terrain::set_drawTreesAndFoliage>("set_drawTreesAndFoliage")
        .Method<&Terrain::get_collectDetailPatches>("get_collectDetailPatches")
        .Method<&Terrain::set_collectDetailPatches>("set_collectDetailPatches")
        .Method<&Terrain::get_editorRenderFlags>("get_editorRenderFlags")
        .Method<&Terrain::set_editorRenderFlags>("set_editorRenderFlags")
        .Method<&Terrain::SampleHeight>("SampleHeight")
        .Method<&Terrain::ApplyDelayedHeightmapModification>("ApplyDelayedHeightmapModification")
        .Method<&Terrain::AddTreeInstance>("AddTreeInstance")
        .Method<&Terrain::SetNeighbors>("SetNeighbors")
        .Method<&Terrain::GetPosition>("GetPosition")
        .Method<&Terrain::Flush>("Flush")
        .Method<&Terrain::RemoveTrees>("RemoveTrees", TEVLO_SCRIPT_ACCESS_Assembly)
        .Method<&Terrain::OnTerrainChanged>("OnTerrainChanged", TEVLO_SCRIPT_ACCESS_Assembly)
        .Method<&Terrain::OnEnable>("OnEnable", kScriptMethodPrivate)
        .Method<&Terrain::OnDisable>("OnDisable", kScriptMethodPrivate)
        .Method<&Terrain::OnDestroy>("OnDestroy", kScriptMethodPrivate)
        .Method<&Terrain::CreateTerrainGameObject>("CreateTerrainGameObject")
        .Method<&Terrain::ReconnectTerrainData>("ReconnectTerrainData")
        TEVLO_TERRAIN_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}
} // namespace TevloEngine
