#include "Runtime/Shaders/Materials/MaterialModule.h"

// Defined beside the class, which this file cannot see.
void RegisterMaterialClass();

void InstallMaterialModule()
{
    RegisterMaterialClass();
    InstallMaterialHooks();
}
