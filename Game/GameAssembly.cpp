/*
 * Sets up the dice game's script image and keeps it in g_Image. RegisterGameAssembly tries that
 * pointer, then a lookup by name, and only then registers, handing over RegisterGameClasses as the
 * callback that fills the image. The two alpha functions let the tween kit fade text.
 */
#include "Game/GameAssembly.h"
#include <string>
#include "Game/Battle/BattleScripts.h"
#include "Game/Items/ItemsScripts.h"
#include "Game/Map/MapScripts.h"
#include "Game/Screens/ScreensScripts.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"

namespace
{
ScriptImage* g_Image = nullptr;

float TextAlpha(TevloEngine::Component* component)
{
    return float(static_cast<Glyx::Glyphwell*>(component)->get_color().a) / 255.0f;
}

void SetTextAlpha(TevloEngine::Component* component, float alpha)
{
    auto* text = static_cast<Glyx::Glyphwell*>(component);
    TevloEngine::Color32 color = text->get_color();
    // Adding 0.5 rounds to the nearest step: an alpha of 0.5 gives 128, which TextAlpha reads back
    // as about 0.502. Alpha has to stay within 0 to 1, since a result too large for the byte has
    // no defined conversion.
    color.a = uint8_t(alpha * 255.0f + 0.5f);
    text->set_color(color);
}
} // namespace

void RegisterGameClasses(ScriptImage* image)
{
    // The tween kit's runner lives in the game's assembly; its fades reach
    // the game's labels too.
    TweenKit::RegisterTweenClasses(image);
    TweenKit::AddFadeTarget({ScriptClassSlot<Glyx::Glyphwell>::klass, &TextAlpha, &SetTextAlpha});
    RegisterScreensScripts(image);
    RegisterBattleScripts(image);
    RegisterMapScripts(image);
    RegisterItemsScripts(image);
}

ScriptImage* RegisterGameAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    // A host may have registered the classes under the assembly's name
    // already (the tests' start-up does).
    g_Image = ScriptImageFind(kGameAssembly);
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kGameAssembly, &RegisterGameClasses, &error);
    // A failure leaves g_Image null, so the next call goes through the lookup and the registration
    // again.
    if (g_Image == nullptr)
    {
        std::string message = kGameAssembly;
        message.append(" could not be registered: ").append(error.c_str());
        ErrorString(message);
    }
    return g_Image;
}
