#pragma once
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Transform.h"

// Records the class callbacks of every built-in class (before
// Object::RegisterClassesAndBuildTables runs them), then lets every engine
// module record its own classes.
void RegisterAllClasses();
// Number of class rows known to this build, module classes included.
int GetBuiltinClassCount();
// Records the callbacks of the given rows (unknown IDs are skipped). The
// default registrations of engine modules record their classes with it.
void RecordBuiltinClassCallbacks(const int* classIDs, int count);

// The one way for a layer above the object model to supply the code of a
// class: every class has a row in the built-in list (its ID, base, name and
// a stand-in factory), and a subsystem that owns the class's real code
// (player managers, asset bundles, the scripting bridge's TextAsset,
// MonoScript, MonoManager and MonoBehaviour) records a ClassImplementation
// for it. Its factory, object size and class callbacks take the place of the
// row's when the class registers.
//
// Timing: record it before RegisterAllClasses and
// Object::RegisterClassesAndBuildTables run (each layer has one start-up
// function for this: RegisterPlayerClasses, RegisterScriptingEngineClasses,
// ...). Once the tables are built it is too late: that is reported and the
// table is left alone. A class ID without a row is ignored; a second record
// for the same class replaces the first.
struct ClassImplementation
{
    int classID = 0;
    ObjectFactoryFunction factory = nullptr;
    int size = 0;
    ClassCallbackFunction initialize = nullptr;
    ClassCallbackFunction postInitialize = nullptr;
    ClassCallbackFunction cleanup = nullptr;
};
void SetClassImplementation(const ClassImplementation& implementation);

// A component of a registered class whose own code is not in this build: it
// has the class's identity and the behaviour of a plain component.
class StandInComponent : public Component
{
public:
    StandInComponent(MemoryLabel label, ObjectCreationMode mode, int classID);
    int GetClassID() const override;

private:
    int m_StandInClassID;
};

// The same for a class derived from Transform, so that hierarchy code can use it.
class StandInTransform : public Transform
{
public:
    StandInTransform(MemoryLabel label, ObjectCreationMode mode, int classID);
    int GetClassID() const override;

private:
    int m_StandInClassID;
};

// The same for a class derived from Behaviour.
class StandInBehaviour : public Behaviour
{
public:
    StandInBehaviour(MemoryLabel label, ObjectCreationMode mode, int classID);
    int GetClassID() const override;

private:
    int m_StandInClassID;
};
