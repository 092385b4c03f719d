#pragma once
// Start-up shared by the fuzzers of the script-side UI library, once per
// process: the runtime, the modules the library draws and lays out with,
// the class tables, the script bridge with the engine's and the library's
// assemblies, a null device and a 320 x 240 screen. False when an assembly
// or the script manager could not be made. `moreInternalCalls` (may be null)
// registers the fuzzer's further internal calls before the runtime starts.
#include <vector>
#include "Fuzz/FuzzRuntime.h"
#include "Libraries/UI/UIAssembly.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/RegisterAllInternalCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBridge.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/RegisterAllClasses.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/UIModule.h"
#include "ScriptApi/Core/TevloEngineAssembly.h"
#include "ScriptApi/Player/PlayerBindings.h"

inline bool StartUILibraryForFuzzing(void (*moreInternalCalls)())
{
    StartRuntimeForFuzzing();
    InstallShaderAssetModule();
    InstallMaterialModule();
    InstallTextureModule();
    InstallTextModule();
    InstallUIModule();
    RegisterPlayerClasses();
    RegisterScriptingEngineClasses();
    RegisterAllClasses();
    Object::RegisterClassesAndBuildTables();
    MessageDispatcher::StaticInitialize();
    Object::InitializeAllClasses();
    InstallScriptingBridge();
    SetInternalCallRegistrations(&RegisterAllInternalCalls, nullptr);
    InstallPlayerInternalCalls();
    if (moreInternalCalls != nullptr)
        moreInternalCalls();
    GetMessageDispatcher().Initialize();
    InitializeScriptingRuntime();
    RtString reason;
    if (RegisterTevloEngineAssembly() == nullptr || ScriptRegisterAssembly(kUIAssembly, &RegisterUILibraryClasses, &reason) == nullptr)
        return false;
    auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemScriptManager, kCreateObjectDefault));
    if (manager == nullptr)
        return false;
    manager->GetAssemblyNames() = {"TevloEngine.dll", kUIAssembly};
    manager->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    SetGfxDevice(TEVLO_NEW(NullGfxDevice, kMemGfxDevice)());
    if (GetScreenManagerPtr() == nullptr)
        InitializeScreenManager();
    GetScreenManager().SetSize(320.0f, 240.0f);
    return true;
}

// A font made up in memory, with the printable ASCII characters and two
// accented letters: a loaded text's own font reference resolves to nothing,
// and without a font no text lays out and no field takes focus.
inline ::Font* MakeFontForFuzzing()
{
    auto* font = static_cast<::Font*>(Object::Produce(::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    std::vector<CharacterInfo> rects;
    auto add = [&](int code) {
        CharacterInfo info;
        info.index = code;
        info.width = code == ' ' ? 5.0f : 9.0f;
        info.vert = code == ' ' ? Rectf() : Rectf(0.0f, 0.0f, 9.0f, -12.0f);
        info.uv = Rectf(0.0f, 0.0f, 0.125f, 0.125f);
        rects.push_back(info);
    };
    for (int c = 32; c < 127; ++c)
        add(c);
    add(0xE9);
    add(0xC9);
    font->SetCharacterRects(rects);
    font->SetFontSize(10);
    font->SetLineSpacing(12.0f);
    font->SetAscent(10.0f);
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}
