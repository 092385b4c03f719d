#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Objects/RegisterAllClasses.h"

void InstallTextureModule()
{
    TextureClassRow rows[kTextureClassRowCount];
    GetTextureClassRows(rows);
    for (const TextureClassRow& row : rows)
    {
        ClassImplementation implementation;
        implementation.classID = row.classID;
        implementation.factory = row.factory;
        implementation.size = row.size;
        SetClassImplementation(implementation);
    }
    InstallTextureHooks();
}
