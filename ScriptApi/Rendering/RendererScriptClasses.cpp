/*
 * Registers the renderer and sprite classes with the script image and gives bodies to two static
 * methods that wrap pointer-taking internal calls. Registration expands each class's member list
 * into method rows, so a member added to a list is registered without a change here. Renderer goes
 * in before the classes that derive from it, because their builders need its handle.
 */
#include "ScriptApi/Rendering/RendererScriptClasses.h"

#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace TevloEngine
{
Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
{
    Vector4 border{0.0f, 0.0f, 0.0f, 0.0f};
    // The rect, pivot and border are locals of this function, so their addresses hold only for the
    // length of the call.
    return INTERNAL_CALL_Create(texture, &rect, &pivot, pixelsPerUnit, 0, SpriteMeshType::Tight, &border);
}

Vector2 Sprites::DataUtility::GetMinSize(Sprite* sprite)
{
    Vector2 output{0.0f, 0.0f};
    Internal_GetMinSize(sprite, &output);
    return output;
}

void RegisterRendererScriptClasses(ScriptImage* image, ScriptClass* object, ScriptClass* component)
{
    const char* const ns = "TevloEngine";
    ScriptRegisterEnum<SpriteMeshType>(image, ns, "SpriteMeshType", {{"FullRect", SpriteMeshType::FullRect}, {"Tight", SpriteMeshType::Tight}});
    // The handle is kept because both renderers below name it as their parent.
    ScriptClass* renderer = ScriptClassBuilder<Renderer>(image, ns, "Renderer", component)
        TEVLO_RENDERER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<MeshRenderer>(image, ns, "MeshRenderer", renderer, kScriptClassPublic | kScriptClassSealed);
    ScriptClassBuilder<SpriteRenderer>(image, ns, "SpriteRenderer", renderer, kScriptClassPublic | kScriptClassSealed)
        TEVLO_SPRITE_RENDERER_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    ScriptClassBuilder<Sprite>(image, ns, "Sprite", object, kScriptClassPublic | kScriptClassSealed)
        TEVLO_SPRITE_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
    using Sprites::DataUtility;
    // The using-declaration lets the member list name DataUtility unqualified. Its parent is the
    // core library's object class, matching the ScriptObject base of the struct.
    ScriptClassBuilder<DataUtility>(image, "TevloEngine.Sprites", "DataUtility", ScriptGetCorlib().objectClass,
        kScriptClassPublic | kScriptClassSealed) TEVLO_DATA_UTILITY_MEMBERS(TEVLO_SCRIPT_METHOD_ROW);
}
} // namespace TevloEngine
