#include "Runtime/Textures/TextureModule.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/WebCamTexture.h"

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
    ClassImplementation sprite;
    sprite.classID = Sprite::kClassID;
    sprite.factory = &ProduceObjectOfClass<Sprite>;
    sprite.size = int(sizeof(Sprite));
    SetClassImplementation(sprite);
    ClassImplementation webCam;
    webCam.classID = WebCamTexture::kClassID;
    webCam.factory = &ProduceObjectOfClass<WebCamTexture>;
    webCam.size = int(sizeof(WebCamTexture));
    SetClassImplementation(webCam);
    InstallTextureHooks();
    InstallVideoTextureHooks();
}
