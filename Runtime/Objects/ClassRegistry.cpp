// The table of registered classes, the per-class callbacks, the derivation
// matrix and the class factory.
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/StartupCallbacks.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace
{
struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

template<class T>
using BaseObjectAllocator = StlAllocatorWithLabel<T, kMemBaseObject>;

using ClassRecordMap = std::map<int, ClassRecord*, std::less<int>, BaseObjectAllocator<std::pair<const int, ClassRecord*>>>;
using ClassNameMap = std::map<const char*, int, CStringLess, BaseObjectAllocator<std::pair<const char* const, int>>>;
using CallbackTable = std::vector<ClassCallbacks, BaseObjectAllocator<ClassCallbacks>>;
using BitWords = std::vector<uint32_t, BaseObjectAllocator<uint32_t>>;

struct ClassTables
{
    ClassRecordMap records;
    ClassNameMap names;
    BitWords derivation;
    BitWords registered;
    BitWords standIn;
    bool built = false;
};

ClassTables* g_Tables = nullptr;
// Copies the built tables' bits where the inline checks read them.
void PublishBits(const ClassTables* tables);
CallbackTable* g_Callbacks = nullptr;

ClassTables& Tables()
{
    // The start-up callback normally makes them; a registration that comes
    // earlier makes them itself.
    if (g_Tables == nullptr)
        g_Tables = TEVLO_NEW(ClassTables, kMemBaseObject)();
    return *g_Tables;
}

void CreateClassTables() { Tables(); }

void DestroyClassTables()
{
    if (g_Tables != nullptr)
    {
        for (auto& entry : g_Tables->records)
            TEVLO_DELETE(entry.second, kMemBaseObject);
        TEVLO_DELETE(g_Tables, kMemBaseObject);
        g_Tables = nullptr;
        PublishBits(nullptr);
    }
    TEVLO_DELETE(g_Callbacks, kMemBaseObject);
    g_Callbacks = nullptr;
}

int s_ClassTablesRegistered = RegisterStartupAndShutdownCallbacks(0, CreateClassTables, DestroyClassTables, -1);

void WriteBit(BitWords& words, size_t bit, bool value)
{
    uint32_t mask = 1u << (bit & 31);
    words[bit >> 5] = value ? (words[bit >> 5] | mask) : (words[bit >> 5] & ~mask);
}

void RunCallbacks(ClassCallbackFunction ClassCallbacks::*member)
{
    if (g_Callbacks == nullptr)
        return;
    // A callback may record further classes, so the bound is re-read each step.
    for (size_t i = 0; i < g_Callbacks->size(); ++i)
    {
        ClassCallbackFunction f = (*g_Callbacks)[i].*member;
        if (f != nullptr)
            f();
    }
}
}

void ClassID(int classID, ClassCallbackFunction registerClass, ClassCallbackFunction initialize,
    ClassCallbackFunction postInitialize, ClassCallbackFunction cleanup)
{
    if (classID < 0)
        return;
    if (g_Callbacks == nullptr)
        g_Callbacks = TEVLO_NEW(CallbackTable, kMemBaseObject)();
    if (g_Callbacks->size() < size_t(classID) + 1)
        g_Callbacks->resize(size_t(classID) + 1);
    ClassCallbacks& entry = (*g_Callbacks)[size_t(classID)];
    if (entry.registerClass != nullptr || entry.initialize != nullptr || entry.postInitialize != nullptr || entry.cleanup != nullptr)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "ClassID: %d is already registered. ClassID's have to be unique", classID);
        LogMessage(text, 0, "", __LINE__, 0x8011, 0, 0);
    }
    entry.registerClass = registerClass;
    entry.initialize = initialize;
    entry.postInitialize = postInitialize;
    entry.cleanup = cleanup;
}

const ClassCallbacks* Object::GetClassCallbacks(int classID)
{
    if (g_Callbacks == nullptr || classID < 0 || size_t(classID) >= g_Callbacks->size())
        return nullptr;
    return &(*g_Callbacks)[size_t(classID)];
}

void Object::RegisterClass(int classID, int baseClassID, const char* name, int size, ObjectFactoryFunction factory, bool isAbstract)
{
    ClassTables& tables = Tables();
    if (tables.records.count(classID) != 0)
        return;
    ClassRecord* record = TEVLO_NEW(ClassRecord, kMemBaseObject)();
    record->base = GetClassRecord(baseClassID);
    record->factory = factory;
    record->classID = classID;
    record->name = name;
    record->size = size;
    record->isAbstract = isAbstract;
    tables.records[classID] = record;
    tables.names[record->name] = classID;
}

void Object::MarkStandInClass(int classID)
{
    ClassTables& tables = Tables();
    auto it = tables.records.find(classID);
    if (it != tables.records.end())
        it->second->isStandIn = true;
}

const ClassRecord* Object::GetClassRecord(int classID)
{
    if (g_Tables == nullptr)
        return nullptr;
    auto it = g_Tables->records.find(classID);
    return it == g_Tables->records.end() ? nullptr : it->second;
}

const char* Object::ClassIDToString(int classID)
{
    const ClassRecord* record = GetClassRecord(classID);
    return record != nullptr ? record->name : "";
}

int Object::StringToClassID(const char* name)
{
    if (g_Tables == nullptr || name == nullptr)
        return -1;
    auto it = g_Tables->names.find(name);
    return it == g_Tables->names.end() ? -1 : it->second;
}

int Object::StringToClassIDOfString(const std::string& name)
{
    return StringToClassID(name.c_str());
}

int Object::GetSuperClassID(int classID)
{
    const ClassRecord* record = GetClassRecord(classID);
    return (record != nullptr && record->base != nullptr) ? record->base->classID : 0;
}

bool Object::IsClassAbstract(int classID)
{
    const ClassRecord* record = GetClassRecord(classID);
    return record != nullptr && record->isAbstract;
}

namespace ClassTableBits
{
uint32_t g_Derivation[kDerivationWords];
uint32_t g_StandIn[kClassWords];
} // namespace ClassTableBits

namespace
{
void PublishBits(const ClassTables* tables)
{
    using namespace ClassTableBits;
    std::memset(g_Derivation, 0, sizeof(g_Derivation));
    std::memset(g_StandIn, 0, sizeof(g_StandIn));
    if (tables == nullptr || !tables->built)
        return;
    std::memcpy(g_Derivation, tables->derivation.data(), std::min(sizeof(g_Derivation), tables->derivation.size() * sizeof(uint32_t)));
    std::memcpy(g_StandIn, tables->standIn.data(), std::min(sizeof(g_StandIn), tables->standIn.size() * sizeof(uint32_t)));
}
} // namespace

void Object::FindAllDerivedClasses(int baseClassID, std::vector<int>& output, bool onlyNonAbstract)
{
    if (g_Tables == nullptr)
        return;
    for (const auto& entry : g_Tables->records)
    {
        if (entry.first >= kClassCount || !IsDerivedFrom(entry.first, baseClassID))
            continue;
        if (onlyNonAbstract && entry.second->isAbstract)
            continue;
        output.push_back(entry.first);
    }
}

void Object::RegisterClassesAndBuildTables()
{
    RunCallbacks(&ClassCallbacks::registerClass);

    ClassTables& tables = Tables();
    tables.derivation.assign((size_t(kClassCount) * kClassCount + 31) / 32, 0u);
    tables.registered.assign((size_t(kClassCount) + 31) / 32, 0u);
    tables.standIn.assign((size_t(kClassCount) + 31) / 32, 0u);
    for (int k = 0; k < kClassCount; ++k)
    {
        const ClassRecord* record = GetClassRecord(k);
        WriteBit(tables.registered, size_t(k), record != nullptr);
        WriteBit(tables.standIn, size_t(k), record != nullptr && record->isStandIn);
        if (record == nullptr)
            continue;
        for (int l = 0; l < kClassCount; ++l)
        {
            const ClassRecord* candidate = GetClassRecord(l);
            if (candidate == nullptr)
                continue;
            bool derived = false;
            for (const ClassRecord* r = record; r != nullptr; r = r->base)
                if (r == candidate)
                {
                    derived = true;
                    break;
                }
            WriteBit(tables.derivation, size_t(k) * kClassCount + size_t(l), derived);
        }
    }
    tables.built = true;
    PublishBits(&tables);
}

bool Object::AreClassTablesBuilt()
{
    return g_Tables != nullptr && g_Tables->built;
}

void Object::InitializeAllClasses() { RunCallbacks(&ClassCallbacks::initialize); }
void Object::PostInitializeAllClasses() { RunCallbacks(&ClassCallbacks::postInitialize); }

void Object::CleanupAllClasses()
{
    RunCallbacks(&ClassCallbacks::cleanup);
    TEVLO_DELETE(g_Callbacks, kMemBaseObject);
    g_Callbacks = nullptr;
}

Object* Object::Produce(int classID, int instanceID, MemoryLabel label, ObjectCreationMode mode)
{
    const ClassRecord* record = GetClassRecord(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->SetInstanceID(instanceID);
        if (mode == kCreateObjectDefault)
            RegisterInstanceID(object);
        else if (mode == kCreateObjectDefaultNoLock)
            RegisterInstanceIDNoLock(object);
        return object;
    }
    if (mode == kCreateObjectDefaultNoLock)
        AssignRunTimeInstanceIDNoLock(object);
    else
        AssignRunTimeInstanceID(object);
    return object;
}
