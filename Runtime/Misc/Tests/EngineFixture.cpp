/*
 * Supplies the engine tests with small object classes, two shared event lists and a single engine
 * start. Probe objects append their label to the lists when they awake or are destroyed, and a
 * test clears a list, acts, and compares the order. The classes have to be recorded before the
 * initialisers run, as EnsureEngineStarted does.
 */
#include "Runtime/Misc/Tests/EngineFixture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
// In C++ this is just a NamedObject. Its place below class 128 comes from RegisterClass alone, so
// class checks by ID see it as derived while a cast to another C++ type would be wrong.
class TestFont : public NamedObject
{
public:
    TestFont(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kTestFontClassID; }
};

class TestTexture : public NamedObject
{
public:
    TestTexture(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kTestTextureClassID; }
};
}

// The label is set after production, so a probe that dies without one appends an empty string.
DeletionProbe::~DeletionProbe() { DeletionOrder().push_back(label); }

void DeletionProbe::AwakeFromLoad(int mode)
{
    Component::AwakeFromLoad(mode);
    AwakeEvents().push_back(label + ":Awake" + std::to_string(mode));
}

ProbeManager::~ProbeManager() { DeletionOrder().push_back(label); }

std::vector<std::string>& DeletionOrder()
{
    // Built on the first call, so the order of static initialisation between source files does not
    // matter. Entries pile up over the tests until one clears the list.
    static std::vector<std::string> order;
    return order;
}

std::vector<std::string>& AwakeEvents()
{
    static std::vector<std::string> events;
    return events;
}

namespace
{
// Registration runs in class-ID order, so a base with a higher ID is
// registered first here, as the built-in classes do.
void RegisterBaseFirst(int baseClassID)
{
    // A base that already has its record is left alone, so calling this for a base registered
    // earlier does no second registration.
    if (Object::GetClassRecord(baseClassID) != nullptr)
        return;
    const ClassCallbacks* base = Object::GetClassCallbacks(baseClassID);
    if (base != nullptr && base->registerClass != nullptr)
        base->registerClass();
}
}

// The lambdas do not run here; they are stored as callbacks and run when the engine registers its
// classes.
void RecordEngineTestClasses()
{
    ClassID(kDeletionProbeClassID,
        [] { Object::RegisterClass(kDeletionProbeClassID, 2, "DeletionProbe", int(sizeof(DeletionProbe)), &ProduceObjectOfClass<DeletionProbe>, false); },
        nullptr, nullptr, nullptr);
    ClassID(kProbeManagerClassID,
        [] { Object::RegisterClass(kProbeManagerClassID, 6, "ProbeManager", int(sizeof(ProbeManager)), &ProduceObjectOfClass<ProbeManager>, false); },
        nullptr, nullptr, nullptr);
    ClassID(kTestFontClassID,
        [] {
            // Class 32 comes before its base 128 in ID order, so the base would still be missing
            // at this point. The two probe classes have bases 2 and 6, below their own IDs, and
            // need no such step.
            RegisterBaseFirst(128);
            Object::RegisterClass(kTestFontClassID, 128, "TestFont", int(sizeof(TestFont)), &ProduceObjectOfClass<TestFont>, false);
        },
        nullptr, nullptr, nullptr);
    ClassID(kTestTextureClassID,
        [] {
            RegisterBaseFirst(28);
            Object::RegisterClass(kTestTextureClassID, 28, "TestTexture", int(sizeof(TestTexture)), &ProduceObjectOfClass<TestTexture>, false);
        },
        nullptr, nullptr, nullptr);
}

void EnsureEngineStarted()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    // Set before the work, so later calls return at once whatever the outcome of this one.
    s_Started = true;
    LogCapture quiet;
    RecordEngineTestClasses();
    // The player makes the persistent manager before the engine starts.
    CreatePersistentManager();
    InitializeEngineWithoutGraphics();
    InitializeEngineGraphics();
    std::string error;
    LoadOrCreateGlobalManagers(error, "mainData");
}

GameObject& MakeLabelledObject(const char* name, int hideFlags)
{
    // The null pointer ends the list of component names. The probe gets the object's name as its
    // label, so entries in DeletionOrder read as object names.
    GameObject& go = CreateGameObjectWithComponentList(name, true, hideFlags, "Transform", "DeletionProbe", nullptr);
    static_cast<DeletionProbe*>(go.QueryComponent(kDeletionProbeClassID))->label = name;
    return go;
}
