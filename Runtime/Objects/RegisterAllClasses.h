#pragma once
#include <initializer_list>
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/Transform.h"

// Records the class callbacks of every built-in class (before
// Object::RegisterClassesAndBuildTables runs them), then lets every engine
// module record its own classes.
void RegisterAllClasses();
// Number of rows in the class table, module classes included.
int GetBuiltinClassCount();
// Records the callbacks of every class the module owns in the class table.
// The engine modules' class-registration functions call it.
void RecordModuleClasses(StaticEngineModule module);

// The code of a class: its factory, object size and class callbacks. A layer
// above the object model registers the classes it implements, one call for
// all of them (RegisterEngineClasses); until then the class is its table row's
// stand-in.
//
// Timing: register before RegisterAllClasses and
// Object::RegisterClassesAndBuildTables run (each layer has one start-up
// function for this: RegisterPlayerClasses, RegisterScriptingEngineClasses,
// Install...Module). Once the tables are built it is too late: that is
// reported and the table is left alone. A class ID without a row is ignored; a
// second record for the same class replaces the first.
struct ClassImplementation
{
    int classID = 0;
    ObjectFactoryFunction factory = nullptr;
    int size = 0;
    ClassCallbackFunction initialize = nullptr;
    ClassCallbackFunction postInitialize = nullptr;
    ClassCallbackFunction cleanup = nullptr;
};

struct EngineClassCallbacks
{
    ClassCallbackFunction initialize = nullptr;
    ClassCallbackFunction postInitialize = nullptr;
    ClassCallbackFunction cleanup = nullptr;
};

// The record of a class declared with TEVLO_CLASS: a concrete class is made
// by its constructor (T(MemoryLabel, ObjectCreationMode)), an abstract one by
// nothing.
template<class T>
constexpr ClassImplementation EngineClass(EngineClassCallbacks callbacks = {})
{
    ClassImplementation implementation;
    implementation.classID = T::kClassID;
    if constexpr (!IsClassTableAbstract(T::kClassID))
    {
        implementation.factory = &ProduceObjectOfClass<T>;
        implementation.size = int(sizeof(T));
    }
    implementation.initialize = callbacks.initialize;
    implementation.postInitialize = callbacks.postInitialize;
    implementation.cleanup = callbacks.cleanup;
    return implementation;
}

void RegisterEngineClasses(std::initializer_list<ClassImplementation> classes);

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
