/*
 * Compares the metadata registered for the sample scripts with tables written out by hand. Each
 * row of the class table becomes its own test, which finds the class by name in the script image
 * and rebuilds its lists of fields, methods and attributes in registration order. Whole lists are
 * compared, so a missing, extra, renamed or moved entry fails. Static fields are left out of that
 * comparison, and Joystick's are checked separately. Enumerations have a table of their own that
 * pairs names with values.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Samples/SampleScripts.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
// A class as its table gives it: every field in declaration order, the
// stored ones marked with '*', then its methods in order.
struct SampleClass
{
    // Doubles as the test's name, so it must be unique in the table as well as match the
    // registered class name.
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> methods;
    std::vector<std::string> attributes;
    // Rows for behaviours leave this out. The plain data classes, such as CharacterMotorJumping,
    // end in "Object", and must therefore write out their empty method and attribute lists to
    // reach this position.
    const char* parent = "MonoBehaviour";
};

// Lets the test framework print a row as its class name when a test fails. It has to stay in the
// same namespace as SampleClass, because that is where the framework's printing looks it up.
std::ostream& operator<<(std::ostream& out, const SampleClass& c) { return out << c.name; }

// Order matters inside each list, but not between rows. The star is not part of a name:
// "*canControl" stands for a stored field canControl, while "grounded" is registered but not
// stored. Names are compared letter for letter. When a script gains, loses or moves a field or
// method, its row has to change in the same way; a new class is covered only once it has a row
// here.
const SampleClass kClasses[] = {
    {"CharacterMotor",
        {"*canControl", "*useFixedUpdate", "inputMoveDirection", "inputJump", "*movement", "*jumping", "*movingPlatform", "*sliding",
            "grounded", "groundNormal", "lastGroundNormal", "tr", "controller"},
        {"Awake", "FixedUpdate", "Update", "OnControllerColliderHit", "GetMaxAcceleration", "CalculateJumpVerticalSpeed", "IsJumping",
            "IsSliding", "IsTouchingCeiling", "IsGrounded", "TooSteep", "GetDirection", "SetControllable", "MaxSpeedInDirection",
            "SetVelocity", "Main", "UpdateFunction", "ApplyInputVelocityChange", "ApplyGravityAndJumping", "MoveWithPlatform",
            "IsGroundedTest", "SubtractNewPlatformVelocity", "GetDesiredHorizontalVelocity", "AdjustGroundVelocityToNormal"},
        {"RequireComponent", "AddComponentMenu"}},
    {"CharacterMotorMovement",
        {"*maxForwardSpeed", "*maxSidewaysSpeed", "*maxBackwardsSpeed", "*slopeSpeedMultiplier", "*maxGroundAcceleration",
            "*maxAirAcceleration", "*gravity", "*maxFallSpeed", "collisionFlags", "velocity", "frameVelocity", "hitPoint", "lastHitPoint"},
        {}, {}, "Object"},
    {"CharacterMotorJumping",
        {"*enabled", "*baseHeight", "*extraHeight", "*perpAmount", "*steepPerpAmount", "jumping", "holdingJumpButton", "lastStartTime",
            "lastButtonDownTime", "jumpDir"},
        {}, {}, "Object"},
    {"CharacterMotorMovingPlatform",
        {"*enabled", "*movementTransfer", "hitPlatform", "activePlatform", "activeLocalPoint", "activeGlobalPoint", "activeLocalRotation",
            "activeGlobalRotation", "lastMatrix", "platformVelocity", "newPlatform"},
        {}, {}, "Object"},
    {"CharacterMotorSliding", {"*enabled", "*slidingSpeed", "*sidewaysControl", "*speedControl"}, {}, {}, "Object"},
    {"FPSInputController", {"motor"}, {"Awake", "Update", "Main"}, {"RequireComponent", "AddComponentMenu"}},
    {"PlatformInputController", {"*autoRotate", "*maxRotationSpeed", "motor"},
        {"Awake", "Update", "ProjectOntoPlane", "ConstantSlerp", "Main"}, {"RequireComponent", "AddComponentMenu"}},
    {"MouseLook", {"*axes", "*sensitivityX", "*sensitivityY", "*minimumX", "*maximumX", "*minimumY", "*maximumY", "rotationY"},
        {"Start", "Update"}, {"AddComponentMenu"}},
    {"ThirdPersonController",
        {"*idleAnimation", "*walkAnimation", "*runAnimation", "*jumpPoseAnimation", "*walkMaxAnimationSpeed", "*trotMaxAnimationSpeed",
            "*runMaxAnimationSpeed", "*jumpAnimationSpeed", "*landAnimationSpeed", "_animation", "_characterState", "*walkSpeed",
            "*trotSpeed", "*runSpeed", "*inAirControlAcceleration", "*jumpHeight", "*gravity", "*speedSmoothing", "*rotateSpeed",
            "*trotAfterSeconds", "*canJump", "jumpRepeatTime", "jumpTimeout", "groundedTimeout", "lockCameraTimer", "moveDirection",
            "verticalSpeed", "moveSpeed", "collisionFlags", "jumping", "jumpingReachedApex", "movingBack", "isMoving", "walkTimeStart",
            "lastJumpButtonTime", "lastJumpTime", "lastJumpStartHeight", "inAirVelocity", "lastGroundedTime", "isControllable"},
        {"Awake", "UpdateSmoothedMovementDirection", "ApplyJumping", "ApplyGravity", "CalculateJumpVerticalSpeed", "DidJump", "Update",
            "OnControllerColliderHit", "GetSpeed", "IsJumping", "IsGrounded", "GetDirection", "IsMovingBackwards", "GetLockCameraTimer",
            "IsMoving", "HasJumpReachedApex", "IsGroundedWithTimeout", "Reset", "Main"},
        {"RequireComponent"}},
    {"ThirdPersonCamera",
        {"*cameraTransform", "_target", "*distance", "*height", "*angularSmoothLag", "*angularMaxSpeed", "*heightSmoothLag",
            "*snapSmoothLag", "*snapMaxSpeed", "*clampHeadPositionScreenSpace", "*lockCameraTimeout", "headOffset", "centerOffset",
            "heightVelocity", "angleVelocity", "snap", "controller", "targetHeight"},
        {"Awake", "DebugDrawStuff", "AngleDistance", "Apply", "LateUpdate", "Cut", "SetUpRotation", "GetCenterOffset", "Main"}, {}},
    {"Joystick",
        {"*touchPad", "*touchZone", "*deadZone", "*normalize", "*position", "*tapCount", "lastFingerId", "tapTimeWindow", "fingerDownPos",
            "fingerDownTime", "firstDeltaTime", "gui", "defaultRect", "guiBoundary", "guiTouchOffset", "guiCenter"},
        {"Start", "Disable", "ResetJoystick", "IsFingerDown", "LatchedFinger", "Update", "Main", "OnDisable"}, {"RequireComponent"}},
    {"CameraRelativeControl",
        {"*moveJoystick", "*rotateJoystick", "*cameraPivot", "*cameraTransform", "*speed", "*jumpSpeed", "*inAirMultiplier",
            "*rotationSpeed", "thisTransform", "character", "velocity", "canJump"},
        {"Start", "OnEndGame", "FaceMovementDirection", "Update", "Main"}, {"RequireComponent"}},
    {"FirstPersonControl",
        {"*moveTouchPad", "*rotateTouchPad", "*cameraPivot", "*forwardSpeed", "*backwardSpeed", "*sidestepSpeed", "*jumpSpeed",
            "*inAirMultiplier", "*rotationSpeed", "*tiltPositiveYAxis", "*tiltNegativeYAxis", "*tiltXAxisMinimum", "thisTransform",
            "character", "cameraVelocity", "velocity", "canJump"},
        {"Start", "OnEndGame", "Update", "Main"}, {"RequireComponent"}},
    {"PlayerRelativeControl",
        {"*moveJoystick", "*rotateJoystick", "*cameraPivot", "*forwardSpeed", "*backwardSpeed", "*sidestepSpeed", "*jumpSpeed",
            "*inAirMultiplier", "*rotationSpeed", "thisTransform", "character", "cameraVelocity", "velocity"},
        {"Start", "OnEndGame", "Update", "Main"}, {"RequireComponent"}},
    {"SidescrollControl",
        {"*moveTouchPad", "*jumpTouchPad", "*forwardSpeed", "*backwardSpeed", "*jumpSpeed", "*inAirMultiplier", "thisTransform",
            "character", "velocity", "canJump"},
        {"Start", "OnEndGame", "Update", "Main"}, {"RequireComponent"}},
    {"RollABall", {"*tilt", "*speed", "circ", "previousPosition"}, {"Start", "Update", "LateUpdate", "Main"}, {"RequireComponent"}},
    {"tapcontrol",
        {"*cameraObject", "*cameraPivot", "*jumpButton", "*speed", "*jumpSpeed", "*inAirMultiplier", "*minimumDistanceToMove",
            "*minimumTimeUntilMove", "*zoomEnabled", "*zoomEpsilon", "*zoomRate", "*rotateEnabled", "*rotateEpsilon", "zoomCamera", "cam",
            "thisTransform", "character", "targetLocation", "moving", "rotationTarget", "rotationVelocity", "velocity", "state",
            "fingerDown", "fingerDownPosition", "fingerDownFrame", "firstTouchTime"},
        {"Start", "OnEndGame", "FaceMovementDirection", "CameraControl", "CharacterControl", "ResetControlState", "Update", "LateUpdate",
            "Main"},
        {}},
    {"GameObjectSpawner",
        {"*particles", "*materials", "*cameraColors", "*maxButtons", "*spawnOnAwake", "*showInfo", "*removeTextFromButton",
            "*removeTextFromMaterialButton", "*autoChangeDelay", "*image", "page", "pages", "currentGOInfo", "currentGO", "currentColor",
            "isPS", "material", "_active", "counter", "matCounter", "colorCounter", "*bigStyle"},
        {"Start", "Update", "NextModel", "OnGUI", "Info", "ReplaceGO", "PlayPS", "InfoGO", "Instructions", "InfoPS", "Main"}, {}},
    {"MouseOrbit", {"*target", "*distance", "*xSpeed", "*ySpeed", "*yMinLimit", "*yMaxLimit", "x", "y"},
        {"Start", "LateUpdate", "ClampAngle", "Main"}, {"AddComponentMenu"}},
    {"SmoothFollow", {"*target", "*distance", "*height", "*heightDamping", "*rotationDamping"}, {"LateUpdate", "Main"},
        {"AddComponentMenu"}},
    {"SmoothLookAt", {"*target", "*damping", "*smooth"}, {"LateUpdate", "Start", "Main"}, {"AddComponentMenu"}},
    {"SmoothFollow2D", {"*target", "*smoothTime", "thisTransform", "velocity"}, {"Start", "Update", "Main"}, {}},
    {"FollowTransform", {"*targetTransform", "*faceForward", "thisTransform"}, {"Start", "Update", "Main"}, {}},
    {"ZoomCamera",
        {"*origin", "*zoom", "*zoomMin", "*zoomMax", "*seekTime", "*smoothZoomIn", "defaultLocalPosition", "thisTransform", "currentZoom",
            "targetZoom", "zoomVelocity"},
        {"Start", "Update", "Main"}, {}},
    {"ObliqueNear", {"*plane"}, {"OnPreCull", "CalculateObliqueMatrix", "Main"}, {}},
    {"RotationConstraint",
        {"*axis", "*min", "*max", "thisTransform", "rotateAround", "minQuaternion", "maxQuaternion", "range"},
        {"Start", "LateUpdate", "Main"}, {}},
    {"ActivateTrigger", {"*action", "*target", "*source", "*triggerCount", "*repeatTrigger"}, {"DoActivateTrigger", "OnTriggerEnter"},
        {}},
    {"TimedObjectDestructor", {"*timeOut", "*detachChildren"}, {"Awake", "DestroyNow", "Main"}, {}},
    {"DragRigidbody", {"*spring", "*damper", "*drag", "*angularDrag", "*distance", "*attachToCenterOfMass", "springJoint"},
        {"Update", "DragObject", "FindCamera", "Main"}, {}},
    {"FireParticles4", {"*ParticleA"}, {"Update", "Main"}, {}},
    {"RotateTornado", {"*speed", "*pivot"}, {"Update", "Main"}, {}},
    {"JSCall", {}, {"Start", "OnGUI", "Main"}, {}},
    {"LeaderboardMessages", {"*scoreCategory"}, {"InitGameCneter", "SubmitScore", "SubmitAchievement"}, {}},
};

// Needs no state of its own: it only gives the parameterized tests a suite that carries one
// SampleClass row.
class SampleFieldOrder : public testing::TestWithParam<SampleClass>
{
};
} // namespace

// The registration against the class's table: fields, stored or not, in
// the serialized order; methods in order (constructors aside); attributes.
TEST_P(SampleFieldOrder, RegistrationFollowsTheTable)
{
    // The ASSERT checks below guard pointers that later lines dereference. A failed one ends the
    // test for this row alone, and the other classes still run.
    const SampleClass& expected = GetParam();
    ScriptImage* image = ScriptImageFind(kSampleScriptsAssembly);
    ASSERT_NE(image, nullptr);
    RtString error;
    // Checks the layouts of the whole image before any one class is examined, so a layout error
    // anywhere in it fails every row, with the reason printed from error.
    ASSERT_TRUE(ScriptImageCheckLayouts(image, &error)) << error.c_str();
    // The sample classes are looked up in the empty namespace, by bare name.
    const ScriptClass* klass = ScriptClassFromName(image, "", expected.name);
    ASSERT_NE(klass, nullptr);
    ASSERT_NE(klass->parent, nullptr);
    EXPECT_EQ(std::string(klass->parent->name.c_str()), expected.parent);

    std::vector<std::string> fields;
    for (const ScriptField* field : klass->fields)
    {
        // Statics belong to no instance and are missing from the table. Joystick has three of
        // them, which would otherwise turn up in its list as extra entries.
        if ((field->flags & kScriptFieldStatic) != 0)
            continue;
        // Stored means public and not marked as kept out of serialization. Access is a value
        // inside a group of bits, so it is masked and compared as a whole rather than tested as a
        // single flag. A public field with the not-serialized mark and a private field both come
        // out without a star.
        const bool stored = (field->flags & kScriptFieldNotSerialized) == 0 && (field->flags & kScriptFieldAccessMask) == kScriptFieldPublic;
        fields.push_back((stored ? "*" : "") + std::string(field->name.c_str()));
    }
    // Comparing the complete vectors checks the names, the order and the stored marks at once: a
    // field that turns from stored to not stored changes "*speed" into "speed" and fails.
    EXPECT_EQ(fields, expected.fields);

    std::vector<std::string> methods;
    // Constructors are registered under the name ".ctor" and the table does not list them, so they
    // are skipped. The other methods keep their relative order, wherever the constructor stands
    // among them.
    for (const ScriptMethod* method : klass->methods)
        if (std::string(method->name.c_str()) != ".ctor")
            methods.push_back(method->name.c_str());
    EXPECT_EQ(methods, expected.methods);

    std::vector<std::string> attributes;
    // Attributes are classes themselves, so only their names are compared, not the arguments they
    // were given. Order counts here too: RequireComponent comes before AddComponentMenu in the
    // rows that have both.
    for (const ScriptClass* attribute : klass->attributes)
        attributes.push_back(attribute->name.c_str());
    EXPECT_EQ(attributes, expected.attributes);
}

// The last argument names each test after its class instead of a running index. The framework
// accepts only letters, digits and underscores there and rejects duplicates, which the class names
// satisfy.
INSTANTIATE_TEST_SUITE_P(EveryClass, SampleFieldOrder, testing::ValuesIn(kClasses),
    [](const testing::TestParamInfo<SampleClass>& info) { return std::string(info.param.name); });

// The joystick's shared fields are static, kept out of the serialized data,
// with the tap window's 0.3 s.
TEST(SampleStatics, JoystickSharesItsList)
{
    const ScriptClass* klass = ScriptClassFromName(ScriptImageFind(kSampleScriptsAssembly), "", "Joystick");
    ASSERT_NE(klass, nullptr);
    std::vector<std::string> statics;
    // Picks out exactly the fields that the table test passes over, so between them the two tests
    // cover all of Joystick's fields.
    for (const ScriptField* field : klass->fields)
        if ((field->flags & kScriptFieldStatic) != 0)
        {
            statics.push_back(field->name.c_str());
            // A static field's value is read through this address, as the tapTimeDelta check at
            // the end does, so each one needs real storage behind it.
            EXPECT_NE(field->staticAddress, nullptr);
        }
    EXPECT_EQ(statics, (std::vector<std::string>{"joysticks", "enumeratedJoysticks", "tapTimeDelta"}));
    const ScriptField* delta = ScriptClassGetFieldFromName(klass, "tapTimeDelta");
    ASSERT_NE(delta, nullptr);
    // The cast is right only while the field is a float: the address is untyped and nothing here
    // checks the field's type.
    EXPECT_FLOAT_EQ(*static_cast<const float*>(delta->staticAddress), 0.3f);
}

// The nested enumerations with their 32-bit values.
TEST(SampleEnumerations, NamedValuesInOrder)
{
    // Pairs are kept in a vector rather than a map, so that the order of declaration is compared
    // along with the values.
    struct Enumeration
    {
        const char* name;
        std::vector<std::pair<std::string, int32_t>> values;
    };
    // An enumeration nested in a class is looked up as "Outer/Inner", as in
    // "MouseLook/RotationAxes"; one at the top level goes by its bare name. The values are spelled
    // out although they simply count up from 0, because inserting a name in the middle would
    // silently shift those after it: a new entry before "Walking" would make it 2 instead of 1.
    const Enumeration enumerations[] = {
        {"RotationConstraint/ConstraintAxis", {{"X", 0}, {"Y", 1}, {"Z", 2}}},
        {"MouseLook/RotationAxes", {{"MouseXAndY", 0}, {"MouseX", 1}, {"MouseY", 2}}},
        {"ControlState", {{"WaitingForFirstTouch", 0}, {"WaitingForSecondTouch", 1}, {"MovingCharacter", 2}, {"WaitingForMovement", 3},
                             {"ZoomingCamera", 4}, {"RotatingCamera", 5}, {"WaitingForNoFingers", 6}}},
        {"CharacterState", {{"Idle", 0}, {"Walking", 1}, {"Trotting", 2}, {"Running", 3}, {"Jumping", 4}}},
        {"MovementTransferOnJump", {{"None", 0}, {"InitTransfer", 1}, {"PermaTransfer", 2}, {"PermaLocked", 3}}},
        {"ActivateTrigger/Mode", {{"Trigger", 0}, {"Replace", 1}, {"Activate", 2}, {"Enable", 3}, {"Animate", 4}, {"Deactivate", 5}}},
    };
    for (const Enumeration& e : enumerations)
    {
        const ScriptClass* klass = ScriptClassFromName(ScriptImageFind(kSampleScriptsAssembly), "", e.name);
        ASSERT_NE(klass, nullptr) << e.name;
        // The instance size counts the object header, so taking it off leaves the value alone: 4
        // bytes, one int32_t. The cast keeps the subtraction signed, so a size smaller than the
        // header shows as a negative number rather than a huge one.
        EXPECT_EQ(klass->instanceSize - int32_t(kObjectHeaderSize), 4) << e.name;
        std::vector<std::pair<std::string, int32_t>> values;
        // Only literal fields are named values; any other field of the enumeration is passed over.
        // Each literal's constant is read through staticAddress as an int32_t, which relies on the
        // 4-byte size checked above.
        for (const ScriptField* field : klass->fields)
            if ((field->flags & kScriptFieldLiteral) != 0)
                values.emplace_back(field->name.c_str(), *static_cast<const int32_t*>(field->staticAddress));
        EXPECT_EQ(values, e.values) << e.name;
    }
}
