#include "Runtime/Text/TextModule.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/GUIElement.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Camera/Camera.h"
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
    ClassImplementation layer;
    layer.classID = GUILayer::kClassID;
    layer.factory = &ProduceObjectOfClass<GUILayer>;
    layer.size = int(sizeof(GUILayer));
    layer.initialize = &GUILayer::InitializeClass;
    layer.cleanup = &GUILayer::CleanupClass;
    SetClassImplementation(layer);
    ClassImplementation text;
    text.classID = GUIText::kClassID;
    text.factory = &ProduceObjectOfClass<GUIText>;
    text.size = int(sizeof(GUIText));
    SetClassImplementation(text);
    ClassImplementation image;
    image.classID = GUITexture::kClassID;
    image.factory = &ProduceObjectOfClass<GUITexture>;
    image.size = int(sizeof(GUITexture));
    SetClassImplementation(image);
    CameraGUILayerHooks hooks;
    hooks.render = &RenderCameraGUILayer;
    hooks.hitTest = &HitTestCameraGUILayer;
    SetCameraGUILayerHooks(hooks);
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    steps.collectTextMeshes = &TextMeshGenerator::GarbageCollect;
    steps.advanceFontFrame = &AdvanceFontFrame;
}
