#pragma once
#include <cstdint>
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"

struct ScriptImage;
struct ZoomCamera;
namespace TevloEngine
{
struct Camera;
struct CharacterController;
struct GUITexture;
} // namespace TevloEngine

// Tap-to-move for a third-person character: one finger walks it to the
// touched ground, a button jumps, two fingers twist the camera pivot or
// pinch the zoom.
struct tapcontrol : TevloEngine::MonoBehaviour
{
    enum class ControlState : int32_t
    {
        WaitingForFirstTouch = 0,
        WaitingForSecondTouch = 1,
        MovingCharacter = 2,
        WaitingForMovement = 3,
        ZoomingCamera = 4,
        RotatingCamera = 5,
        WaitingForNoFingers = 6,
    };

    TevloEngine::GameObject* cameraObject;
    TevloEngine::Transform* cameraPivot;
    TevloEngine::GUITexture* jumpButton;
    float speed;
    float jumpSpeed;
    float inAirMultiplier;
    float minimumDistanceToMove;
    float minimumTimeUntilMove;
    bool zoomEnabled;
    float zoomEpsilon;
    float zoomRate;
    bool rotateEnabled;
    float rotateEpsilon;
    ZoomCamera* zoomCamera;
    TevloEngine::Camera* cam;
    TevloEngine::Transform* thisTransform;
    TevloEngine::CharacterController* character;
    TevloEngine::Vector3 targetLocation;
    bool moving;
    float rotationTarget;
    float rotationVelocity;
    TevloEngine::Vector3 velocity;
    ControlState state;
    ScriptArrayOf<int32_t>* fingerDown;
    ScriptArrayOf<TevloEngine::Vector2>* fingerDownPosition;
    ScriptArrayOf<int32_t>* fingerDownFrame;
    float firstTouchTime;

    void Construct();
    void Start();
    void OnEndGame();
    void FaceMovementDirection();
    void CameraControl(TevloEngine::Touch touch0, TevloEngine::Touch touch1);
    void CharacterControl();
    void ResetControlState();
    void Update();
    void LateUpdate();
    void Main() {}
};

// The twist between two finger vectors in degrees, 0 when either is too
// short to normalise (no direction to measure); cos is clamped first.
float TwistDegrees(TevloEngine::Vector2 from, TevloEngine::Vector2 to);

void RegisterTapControl(ScriptImage* image);
