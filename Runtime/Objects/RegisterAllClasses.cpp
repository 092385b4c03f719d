// The registration of every class of the class table: its row gives the ID,
// base and name; its code comes from the layer that implements it, or, until
// that layer registers it, from the stand-in the row names.
#include "Runtime/Objects/RegisterAllClasses.h"
#include <array>
#include <string>
#include <utility>
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/ResourceManager.h"

namespace
{
constexpr int kClassTableSize = int(sizeof(kClassTable) / sizeof(kClassTable[0]));

// Ascending unique IDs below kClassCount, unique names, and every base chain
// reaching the root: a row typed wrong fails the build.
constexpr bool IsClassTableWellFormed()
{
    int previous = -1;
    for (const ClassTableRow& row : kClassTable)
    {
        if (row.classID <= previous || row.classID >= kClassCount || ClassTableIDOfName(row.name) != row.classID)
            return false;
        if (row.owner < kBuiltInClass || row.owner >= kStaticEngineModuleCount)
            return false;
        previous = row.classID;
        int id = row.classID;
        for (int depth = 0; id != 0; ++depth)
        {
            id = ClassTableBaseID(id);
            if (id < 0 || depth > kClassCount)
                return false;
        }
    }
    return kClassTable[0].classID == 0 && kClassTable[0].baseName == nullptr;
}
static_assert(IsClassTableWellFormed(), "the class table has a duplicate, an unordered row or a base that leads nowhere");

// The object model's own classes.
const ClassImplementation kObjectModelClasses[] = {
    EngineClass<GameObject>({.initialize = &GameObject::InitializeClass, .cleanup = &GameObject::CleanupClass}),
    EngineClass<Component>(),
    EngineClass<Transform>(),
    EngineClass<Behaviour>({.initialize = &CreateBehaviourManagers, .cleanup = &DestroyBehaviourManagers}),
    EngineClass<EditorExtension>(),
    EngineClass<TagManager>(),
    EngineClass<DelayedCallManager>(),
    EngineClass<ResourceManager>(),
};

// Every module above the object model supplies classes here (the physics
// modules alone some thirty); a fixed table needs no allocation
// before the runtime starts.
constexpr int kMaxClassImplementations = 256;
ClassImplementation g_Implementations[kMaxClassImplementations];
int g_ImplementationCount = 0;

const ClassImplementation* FindClassImplementation(int classID)
{
    for (int i = 0; i < g_ImplementationCount; ++i)
        if (g_Implementations[i].classID == classID)
            return &g_Implementations[i];
    for (const ClassImplementation& implementation : kObjectModelClasses)
        if (implementation.classID == classID)
            return &implementation;
    return nullptr;
}

template<int ID>
Object* ProduceStandInComponent(MemoryLabel label, ObjectCreationMode mode)
{
    // Behaviour stand-ins keep the enabled flag that queries read.
    if (IsDerivedFrom(ID, Behaviour::kClassID))
    {
        void* storage = AllocateWithLabel(sizeof(StandInBehaviour), TevloAlignOf(alignof(StandInBehaviour)), label, kAllocateOptionNone, __FILE__, __LINE__);
        return new (storage) StandInBehaviour(label, mode, ID);
    }
    void* storage = AllocateWithLabel(sizeof(StandInComponent), TevloAlignOf(alignof(StandInComponent)), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) StandInComponent(label, mode, ID);
}

template<int ID>
Object* ProduceStandInTransform(MemoryLabel label, ObjectCreationMode mode)
{
    void* storage = AllocateWithLabel(sizeof(StandInTransform), TevloAlignOf(alignof(StandInTransform)), label, kAllocateOptionNone, __FILE__, __LINE__);
    return new (storage) StandInTransform(label, mode, ID);
}

void RegisterTableClass(int index);

template<int Index>
void RegisterTableClassAt()
{
    RegisterTableClass(Index);
}

// What the object model knows of a row before any layer registers code.
struct TableClass
{
    int baseClassID;
    ObjectFactoryFunction standInFactory;
    int standInSize;
    ClassCallbackFunction registerClass;
};

template<int Index>
constexpr TableClass MakeTableClass()
{
    constexpr ClassTableRow row = kClassTable[Index];
    constexpr int id = row.classID;
    TableClass entry{ClassTableBaseID(id), nullptr, 0, &RegisterTableClassAt<Index>};
    if constexpr (row.standIn == kStandInComponent)
        entry = TableClass{entry.baseClassID, &ProduceStandInComponent<id>, int(sizeof(StandInComponent)), entry.registerClass};
    else if constexpr (row.standIn == kStandInTransform)
        entry = TableClass{entry.baseClassID, &ProduceStandInTransform<id>, int(sizeof(StandInTransform)), entry.registerClass};
    else if constexpr (row.standIn == kStandInGlobalManager)
        entry = TableClass{entry.baseClassID, &ProduceStandInGlobalManager<id>, int(sizeof(StandInGlobalGameManager)), entry.registerClass};
    else if constexpr (row.standIn == kStandInLevelManager)
        entry = TableClass{entry.baseClassID, &ProduceStandInLevelManager<id>, int(sizeof(StandInLevelGameManager)), entry.registerClass};
    return entry;
}

template<size_t... I>
constexpr std::array<TableClass, sizeof...(I)> MakeTableClasses(std::index_sequence<I...>)
{
    return {{MakeTableClass<int(I)>()...}};
}

constexpr std::array<TableClass, kClassTableSize> kTableClasses = MakeTableClasses(std::make_index_sequence<kClassTableSize>());

int FindTableIndex(int classID)
{
    for (int i = 0; i < kClassTableSize; ++i)
        if (kClassTable[i].classID == classID)
            return i;
    return -1;
}

void RegisterTableClass(int index)
{
    const ClassTableRow& row = kClassTable[index];
    const TableClass& entry = kTableClasses[size_t(index)];
    if (entry.baseClassID >= 0 && Object::GetClassRecord(entry.baseClassID) == nullptr)
    {
        const ClassCallbacks* base = Object::GetClassCallbacks(entry.baseClassID);
        if (base != nullptr && base->registerClass != nullptr)
            base->registerClass();
    }
    const ClassImplementation* implementation = FindClassImplementation(row.classID);
    ObjectFactoryFunction factory = implementation != nullptr ? implementation->factory : entry.standInFactory;
    int size = implementation != nullptr ? implementation->size : entry.standInSize;
    Object::RegisterClass(row.classID, entry.baseClassID, row.name, size, factory, row.standIn == kAbstractClass);
    if (implementation == nullptr && entry.standInFactory != nullptr)
        Object::MarkStandInClass(row.classID);
}

void RecordClassesOwnedBy(int owner)
{
    for (int i = 0; i < kClassTableSize; ++i)
    {
        const ClassTableRow& row = kClassTable[i];
        if (row.owner != owner)
            continue;
        // A class whose implementation lives in a higher layer brings its own callbacks.
        if (const ClassImplementation* implementation = FindClassImplementation(row.classID))
            ClassID(row.classID, kTableClasses[size_t(i)].registerClass, implementation->initialize, implementation->postInitialize,
                implementation->cleanup);
        else
            ClassID(row.classID, kTableClasses[size_t(i)].registerClass, nullptr, nullptr, nullptr);
    }
}

void RegisterEngineClass(const ClassImplementation& implementation)
{
    if (FindTableIndex(implementation.classID) < 0)
        return;
    // Too late: the stand-in's factory is already in the class table.
    if (Object::AreClassTablesBuilt())
    {
        ErrorString(std::string("The class ") + Object::ClassIDToString(implementation.classID) +
            " got its implementation after the class tables were built");
        return;
    }
    for (int i = 0; i < g_ImplementationCount; ++i)
    {
        if (g_Implementations[i].classID == implementation.classID)
        {
            g_Implementations[i] = implementation;
            return;
        }
    }
    if (g_ImplementationCount < kMaxClassImplementations)
        g_Implementations[g_ImplementationCount++] = implementation;
}
}

StandInTransform::StandInTransform(MemoryLabel label, ObjectCreationMode mode, int classID)
    : Transform(label, mode)
    , m_StandInClassID(classID)
{
}

int StandInTransform::GetClassID() const
{
    return m_StandInClassID;
}

StandInBehaviour::StandInBehaviour(MemoryLabel label, ObjectCreationMode mode, int classID)
    : Behaviour(label, mode)
    , m_StandInClassID(classID)
{
}

int StandInBehaviour::GetClassID() const
{
    return m_StandInClassID;
}

StandInComponent::StandInComponent(MemoryLabel label, ObjectCreationMode mode, int classID)
    : Component(label, mode)
    , m_StandInClassID(classID)
{
}

int StandInComponent::GetClassID() const
{
    return m_StandInClassID;
}

void RecordModuleClasses(StaticEngineModule module)
{
    RecordClassesOwnedBy(int(module));
}

void RegisterAllClasses()
{
    RecordClassesOwnedBy(kBuiltInClass);
    RegisterAllModuleClasses(nullptr);
}

void RegisterEngineClasses(std::initializer_list<ClassImplementation> classes)
{
    for (const ClassImplementation& implementation : classes)
        RegisterEngineClass(implementation);
}

int GetBuiltinClassCount()
{
    return kClassTableSize;
}
