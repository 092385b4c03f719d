#pragma once
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

struct ScriptImage;

// TevloEngine.SendMouseEvents: the pointer (the mouse, which the shell makes
// of the touches) into the seven mouse messages of script components, found
// under the pointer by hit tests through every camera: GUI elements of the
// camera's GUI layer, 3D colliders and 2D colliders, each a channel of its
// own. The engine calls DoSendMouseEvents once per frame.
namespace TevloEngine
{
struct SendMouseEvents : ScriptObject
{
    // What one channel points at. Both null: nothing.
    struct HitInfo
    {
        GameObject* target;
        Object* camera;

        void SendMessage(ScriptString* name);
        static bool Compare(HitInfo lhs, HitInfo rhs);
        static bool op_Implicit(HitInfo exists);
    };

    static constexpr int32_t m_HitIndexGUI = 0;
    static constexpr int32_t m_HitIndexPhysics3D = 1;
    static constexpr int32_t m_HitIndexPhysics2D = 2;
    static inline ScriptArrayOf<HitInfo>* m_LastHit = nullptr;
    static inline ScriptArrayOf<HitInfo>* m_MouseDownHit = nullptr;
    static inline ScriptArrayOf<HitInfo>* m_CurrentHit = nullptr;
    static inline ScriptArrayOf<RaycastHit2D>* m_MouseRayHits2D = nullptr;
    // The cameras of the last frame's query, in their order; made anew only
    // when their number changes. Null before the first query.
    static inline ScriptArray* m_Cameras = nullptr;

    static void StaticConstruct();
    static void DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras);
    static void SendEvents(int32_t i, HitInfo hit);
};

void RegisterSendMouseEventsClasses(ScriptImage* image);
} // namespace TevloEngine

// The player-loop step that calls DoSendMouseEvents through the engine's
// invocation, which logs an exception that escapes and goes on.
void InstallSendMouseEventsStep();
