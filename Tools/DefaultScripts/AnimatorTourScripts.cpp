/*
 * Registers one behaviour that logs its own field values once, after something outside the script
 * has had time to write them. The registration function passes RegisterClasses to the script
 * runtime and keeps the resulting image in a file-wide pointer.
 */
#include "Tools/DefaultScripts/AnimatorTourScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

struct AnimatedDial : MonoBehaviour
{
    float m_Amount;
    bool m_Lit;
    int32_t m_Count;
    // Not serialized: frames seen, so the values are printed once the
    // animator has written them.
    int32_t m_LateUpdates;

    void LateUpdate()
    {
        // Testing for equality makes this print once: the counter runs on past 3 and later calls
        // stay silent.
        if (++m_LateUpdates == 3)
            ConsolePrintf("AnimatorTour: amount %g lit %d count %d\n", double(m_Amount), m_Lit ? 1 : 0, int(m_Count));
    }
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<AnimatedDial>(image, "", kAnimatorTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Amount", &AnimatedDial::m_Amount)
        .Field("m_Lit", &AnimatedDial::m_Lit)
        .Field("m_Count", &AnimatedDial::m_Count)
        .Method<&AnimatedDial::LateUpdate>("LateUpdate", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterAnimatorTourScriptsAssembly()
{
    // A failed registration leaves the pointer null, so the next call tries again.
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kAnimatorTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kAnimatorTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
