#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Objects/RegisterAllClasses.h"

// Defined beside the class, which this file cannot see.
Object* ProduceMaterialObject(MemoryLabel label, ObjectCreationMode mode);
int GetMaterialObjectSize();
int GetMaterialClassID();

void InstallMaterialModule()
{
    ClassImplementation implementation;
    implementation.classID = GetMaterialClassID();
    implementation.factory = &ProduceMaterialObject;
    implementation.size = GetMaterialObjectSize();
    SetClassImplementation(implementation);
    InstallMaterialHooks();
}
