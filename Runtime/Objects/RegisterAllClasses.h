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
