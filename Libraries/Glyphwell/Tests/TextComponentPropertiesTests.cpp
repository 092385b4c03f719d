// The text component's properties as a script reaches them: the material
// setters found by name and called through the runtime compare materials as
// scripts do, and the rounding table of the number formatting holds the
// single-precision values nearest each decimal power.
#include <gtest/gtest.h>
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "Tools/TestMain/LogCapture.h"

using namespace Glyx;

TEST(TextComponentProperties, ADestroyedMaterialSetOverNoneChangesNothing)
{
    LogCapture log;
    for (const char* setter : {"set_fontMaterial", "set_fontSharedMaterial"})
    {
        auto* text = NewObject<Glyphwell>();
        text->Construct();
        ScriptClass* materialClass = ScriptClassSlot<TevloEngine::Material>::klass;
        ASSERT_NE(materialClass, nullptr);
        const ScriptMethod* method = ScriptClassFindMethodByTypes(text->klass, setter, &materialClass, 1,
            kScriptBindingInstance | kScriptBindingPublic);
        ASSERT_NE(method, nullptr) << setter;
        // A wrapper whose engine object is gone, as a destroyed material leaves it.
        TevloEngine::Material* destroyed = NewObject<TevloEngine::Material>();
        ASSERT_TRUE(TevloEngine::Object::op_Equality(destroyed, nullptr));
        void* args[] = {destroyed};
        ScriptObject* exception = nullptr;
        ScriptRuntimeInvoke(method, text, args, &exception);
        EXPECT_EQ(exception, nullptr) << setter << ": " << log.AllText();
        EXPECT_FALSE(text->havePropertiesChanged) << setter;
        EXPECT_EQ(text->m_fontMaterial, nullptr) << setter;
        EXPECT_EQ(text->m_sharedMaterial, nullptr) << setter;
    }
}

TEST(TextComponentProperties, RoundingOffsetsAreTheExactDecimalPowers)
{
    auto* text = NewObject<Glyphwell>();
    text->Construct();
    ASSERT_NE(text->k_Power, nullptr);
    ASSERT_EQ(int(ScriptArrayLength(text->k_Power)), 10);
    // The nearest float to 5 * 10^-(i+1), from the decimal literal itself.
    const float exact[10] = {0.5f, 0.05f, 0.005f, 0.0005f, 0.00005f, 0.000005f, 0.0000005f, 0.00000005f,
        0.000000005f, 0.0000000005f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(text->k_Power->Data()[i], exact[i]) << i;
}
