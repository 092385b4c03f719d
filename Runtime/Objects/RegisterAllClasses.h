#pragma once
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Transform.h"

// Records the class callbacks of every built-in class (before
// Object::RegisterClassesAndBuildTables runs them).
void RegisterAllClasses();
int GetBuiltinClassCount();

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
