#include "Runtime/Text/TextModule.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
void StartFontEngine() { InitializeFontEngine(); }
void StopFontEngine()
{
    TextMeshGenerator::Flush();
    CleanupFontEngine();
}
void AdvanceFontFrame() { Font::SetFrameStamp(Font::GetFrameStamp() + 1); }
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
    ClassImplementation textMesh;
    textMesh.classID = TextMesh::kClassID;
    textMesh.factory = &ProduceObjectOfClass<TextMesh>;
    textMesh.size = int(sizeof(TextMesh));
    textMesh.initialize = &TextMesh::InitializeClass;
    SetClassImplementation(textMesh);
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.collectTextMeshes = &TextMeshGenerator::GarbageCollect;
    steps.advanceFontFrame = &AdvanceFontFrame;
}
