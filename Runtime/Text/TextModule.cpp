/*
 * Registers the text and GUI classes with the engine and hooks their work into the camera and the
 * player loop. The font engine starts and stops with the Font class.
 */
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
    // Cached records go before the font engine does, so no layout made from its fonts remains
    // after the cleanup.
    TextMeshGenerator::Flush();
    CleanupFontEngine();
}
void AdvanceFontFrame() { Font::SetFrameStamp(Font::GetFrameStamp() + 1); }
}

void InstallTextModule()
{
    RegisterEngineClasses({
        EngineClass<Font>({.initialize = &StartFontEngine, .cleanup = &StopFontEngine}),
        EngineClass<TextMesh>({.initialize = &TextMesh::InitializeClass}),
        EngineClass<GUILayer>({.initialize = &GUILayer::InitializeClass, .cleanup = &GUILayer::CleanupClass}),
        EngineClass<GUIText>(),
        EngineClass<GUITexture>()
    });
    CameraGUILayerHooks hooks;
    hooks.render = &RenderCameraGUILayer;
    hooks.hitTest = &HitTestCameraGUILayer;
    SetCameraGUILayerHooks(hooks);
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    // The player loop calls back through these pointers, so the loop itself needs no knowledge of
    // the text classes.
    steps.collectTextMeshes = &TextMeshGenerator::GarbageCollect;
    steps.advanceFontFrame = &AdvanceFontFrame;
}
