#include "Runtime/Text/TextModule.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"

namespace
{
void StartFontEngine() { InitializeFontEngine(); }
void StopFontEngine() { CleanupFontEngine(); }
}

void InstallTextModule()
{
    ClassImplementation font;
    font.classID = Font::kClassID;
    font.factory = &ProduceObjectOfClass<Font>;
    font.size = int(sizeof(Font));
    font.initialize = &StartFontEngine;
    font.cleanup = &StopFontEngine;
    SetClassImplementation(font);
}
