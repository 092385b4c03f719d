#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"

struct ScriptImage;
namespace TevloEngine
{
struct GUITexture;
}

// The pixel range the stick image may move in.
struct Boundary
{
    TevloEngine::Vector2 min;
    TevloEngine::Vector2 max;
};

// An on-screen stick or touch pad drawn by the object's GUITexture: touches
// become a two-axis value in [-1, 1]. Each joystick latches at most one
// finger; a finger one takes is released by all the others.
struct Joystick : TevloEngine::MonoBehaviour
{
    // Every joystick of the scene, valid while `enumeratedJoysticks`.
    static inline ScriptArrayOf<Joystick*>* joysticks = nullptr;
    static inline bool enumeratedJoysticks = false;
    static inline float tapTimeDelta = 0.3f;
    // The collector handle that keeps `joysticks` alive.
    static inline uint32_t s_JoysticksHandle = 0;

    bool touchPad;
    TevloEngine::Rect touchZone;
    TevloEngine::Vector2 deadZone;
    bool normalize;
    TevloEngine::Vector2 position;
    int32_t tapCount;
    int32_t lastFingerId;
    float tapTimeWindow;
    TevloEngine::Vector2 fingerDownPos;
    float fingerDownTime;
    float firstDeltaTime;
    TevloEngine::GUITexture* gui;
    TevloEngine::Rect defaultRect;
    Boundary guiBoundary;
    TevloEngine::Vector2 guiTouchOffset;
    TevloEngine::Vector2 guiCenter;

    void Construct();
    void Start();
    void Disable();
    void ResetJoystick();
    bool IsFingerDown();
    void LatchedFinger(int32_t fingerId);
    void Update();
    void Main() {}
    // A joystick that goes away makes the shared list stale, so the next
    // update lists the live ones.
    void OnDisable();
};

// One axis through the dead zone: 0 inside it; rescaled to [0, 1] outside
// it with `normalize`. A dead zone of 1 or more leaves nothing outside.
float ApplyDeadZone(float value, float deadZone, bool normalize);

void RegisterJoystick(ScriptImage* image);
