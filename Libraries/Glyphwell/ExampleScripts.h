/*
 * Declares components that mostly share one shape: public settings, private references to the
 * objects they drive, and engine callbacks such as Start and Update. Work that spans several
 * frames goes through a Step function, which receives an ExampleRoutine and returns a bool, so
 * whatever must outlive one call sits in the routine or in the component's fields. Simpler scripts
 * work from Update or LateUpdate and keep their timers in fields as well.
 * RegisterExampleScriptClasses makes the set known to a script image.
 */
#pragma once
#include <cstdint>
#include "Libraries/Glyphwell/TextComponent.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/NativeValueWrappers.h"
#include "ScriptApi/Text/TextScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Physics/NavigationScriptClasses.h"

// Only pointers to the image are passed here, so the forward declaration is enough.
struct ScriptImage;

// The text library's example and benchmark scripts (namespace Glyx): mass
// spawned labels, floating count-down labels, a frame-rate counter, an
// instruction overlay, a camera rig and small animation scripts, each an
// ordinary script component. Nothing else refers to them; a scene places
// them. Coroutines are ExampleRoutine objects whose body is one of the
// scripts' step functions.
namespace Glyx
{
using TevloEngine::Color32;
using TevloEngine::Quaternion;
using TevloEngine::Vector3;

// MoveNext and get_Current follow the usual enumerator contract: MoveNext advances the body and
// tells whether it goes on, and get_Current then hands out what the body left in current.
struct ExampleRoutine : ScriptObject
{
    // Typed as the common base because four different scripts have a Step function: Benchmark01,
    // FloatingText, GlyphwellFloatingText and ShaderPropAnimator.
    TevloEngine::MonoBehaviour* owner;
    ScriptObject* current;
    // The place to resume from has to live here, since a Step call returns at every pause and
    // loses its locals.
    int32_t step;
    int32_t kind;
    bool MoveNext();
    ScriptObject* get_Current() { return current; }
};

// The example scripts' own enumerations (nested in their classes for
// scripts) and text constants.
enum CameraModes : int32_t
{
    kCameraFollow = 0,
    kCameraIsometric = 1,
    kCameraFree = 2
};
enum MotionType : int32_t
{
    kMotionRotation = 0,
    kMotionBackAndForth = 1,
    kMotionTranslation = 2
};
// The overlays' corners; each overlay has its own enumeration of them.
#define GLYX_FPS_COUNTER_ANCHOR_POSITIONS                                                                              \
    enum FpsCounterAnchorPositions : int32_t                                                                           \
    {                                                                                                                  \
        kCornerTopLeft = 0,                                                                                            \
        kCornerBottomLeft = 1,                                                                                         \
        kCornerTopRight = 2,                                                                                           \
        kCornerBottomRight = 3                                                                                         \
    };
// This label carries a {0} placeholder for the number, while the next one has none and needs the
// number joined on behind it. Being constexpr, these arrays have internal linkage, so several
// sources can include this header without clashing.
constexpr const char kBenchmarkLabel01[] = "The <#0050FF>count is: </color>{0}";
constexpr const char kBenchmarkLabel02[] = "The <color=#0050FF>count is: </color>";
constexpr const char kSimpleScriptLabel[] = "The <#0050FF>count is: </color>{0:2}";
constexpr const char kInstructions[] = "Camera Control - <#ffff00>Shift + RMB\n</color>Zoom - <#ffff00>Mouse wheel.";
// Starts inside a colour that this text closes but never opens, so the tag from FrameRateColorTag
// has to stand directly before it. Placeholder 0 takes the frame rate and placeholder 1 the
// milliseconds.
constexpr const char kFpsLabel[] = "{0:2}</color> FPS \n{1:2} <#8080ff>MS";

// The colour tag the frame-rate counter puts before its numbers.
const char* FrameRateColorTag(float fps);
// The orbital angle kept in 0..360 after a change, as the camera rig keeps
// it (one turn added or taken away).
float WrapOrbitalAngle(float angle);

// Holds both kinds of label with their own font types: a GlyphwellFont for the library's component
// and an engine Font for the TextMesh.
struct Benchmark01 : TevloEngine::MonoBehaviour
{
    int32_t BenchmarkType;
    GlyphwellFont* GlyxFont;
    TevloEngine::Font* TextMeshFont;
    Glyphwell* m_glyphwell;
    TevloEngine::TextMesh* m_textMesh;
    TevloEngine::Material* m_material01;
    TevloEngine::Material* m_material02;
    int32_t m_count;
    void Start();
    bool Step(ExampleRoutine* r);
};

struct Benchmark02 : TevloEngine::MonoBehaviour
{
    int32_t SpawnType;
    int32_t NumberOfNPC;
    ScriptObject* floatingText_Script;
    void Construct();
    void Start();
};

struct Benchmark03 : TevloEngine::MonoBehaviour
{
    int32_t SpawnType;
    int32_t NumberOfNPC;
    TevloEngine::Font* TheFont;
    ScriptObject* floatingText_Script;
    void Construct();
    void Start();
};

// Unlike the other spawners it has no count of objects; its settings are a range of point sizes
// and a step.
struct Benchmark04 : TevloEngine::MonoBehaviour
{
    int32_t SpawnType;
    int32_t MinPointSize;
    int32_t MaxPointSize;
    int32_t Steps;
    TevloEngine::Transform* m_Transform;
    ScriptObject* floatingText_Script;
    void Construct();
    void Start();
};

// Has the same fields in the same order as Benchmark03, but is a separate class to scripts.
struct TextMeshSpawner : TevloEngine::MonoBehaviour
{
    int32_t SpawnType;
    int32_t NumberOfNPC;
    TevloEngine::Font* TheFont;
    ScriptObject* floatingText_Script;
    void Construct();
    void Start();
};

struct CameraController : TevloEngine::MonoBehaviour
{
    TevloEngine::Transform* CameraTarget;
    float FollowDistance, MaxFollowDistance, MinFollowDistance;
    float ElevationAngle, MaxElevationAngle, MinElevationAngle;
    // Meant to go through WrapOrbitalAngle after a change: 370 comes back as 10 and -15 as 345.
    float OrbitalAngle;
    CameraModes CameraMode;
    bool MovementSmoothing, RotationSmoothing;
    float MovementSmoothingValue, RotationSmoothingValue, MoveSensitivity;
    TevloEngine::Transform* cameraTransform;
    TevloEngine::Transform* dummyTarget;
    // Kept across frames, as smoothed movement has to continue from the speed it had reached.
    Vector3 currentVelocity;
    Vector3 desiredPosition;
    float mouseX, mouseY;
    Vector3 moveVector;
    float mouseWheel;
    bool previousSmoothing;
    void Construct();
    void Awake();
    void Start();
    void LateUpdate();
    void GetPlayerInput();
};

struct FloatingText : TevloEngine::MonoBehaviour
{
    int32_t SpawnType;
    TevloEngine::GameObject* m_floatingText;
    Glyphwell* m_glyphwell;
    TevloEngine::TextMesh* m_textMesh;
    TevloEngine::NavMeshAgent* m_navAgent;
    TevloEngine::Transform* m_transform;
    TevloEngine::Transform* m_floatingText_Transform;
    TevloEngine::Transform* m_cameraTransform;
    // The last position and rotation are remembered so that a later frame can tell whether
    // anything has moved.
    Vector3 lastPOS;
    Quaternion lastRotation;
    void Construct();
    void Awake();
    void Start();
    bool Step(ExampleRoutine* r);
};

struct GlyphwellFloatingText : TevloEngine::MonoBehaviour
{
    TevloEngine::Font* TheFont;
    int32_t SpawnType;
    TevloEngine::GameObject* m_floatingText;
    Glyphwell* m_glyphwell;
    TevloEngine::TextMesh* m_textMesh;
    TevloEngine::Transform* m_transform;
    TevloEngine::Transform* m_floatingText_Transform;
    TevloEngine::Transform* m_cameraTransform;
    Vector3 lastPOS;
    Quaternion lastRotation;
    // The count-down's state between frames.
    float m_countDuration, m_startingCount, m_currentCount, m_fadeDuration, m_alpha;
    // Like the count-down values above, these belong to the component and not to the routine, so
    // two count-downs running on one component would overwrite each other's state.
    Vector3 m_startPosition;
    Color32 m_startColor;
    void Construct();
    void Awake();
    void Start();
    bool Step(ExampleRoutine* r);
};

struct ObjectSpin : TevloEngine::MonoBehaviour
{
    float SpinSpeed;
    int32_t RotationRange;
    MotionType Motion;
    float m_time;
    // The starting rotation and position are kept so that motion can be worked out from a fixed
    // origin instead of from the previous frame's result.
    Vector3 m_initial_Rotation;
    Vector3 m_initial_Position;
    int32_t frames;
    void Construct();
    void Awake();
    void Update();
};

struct ShaderPropAnimator : TevloEngine::MonoBehaviour
{
    TevloEngine::AnimationCurve* GlowCurve;
    TevloEngine::Material* m_Material;
    float m_frame;
    void Awake();
    void Start();
    bool Step(ExampleRoutine* r);
};

struct SimpleScript : TevloEngine::MonoBehaviour
{
    Glyphwell* m_glyphwell;
    GlyphwellFont* m_FontAsset;
    float m_frame;
    void Start();
    void Update();
};

struct Glyx_InstructionOverlay : TevloEngine::MonoBehaviour
{
    // The macro brings its own closing semicolon and declares the enumeration inside this struct.
    // The frame-rate counter expands it again, which gives two unrelated types with equal values;
    // passing one as the other needs a cast.
    GLYX_FPS_COUNTER_ANCHOR_POSITIONS
    FpsCounterAnchorPositions AnchorPosition;
    Glyphwell* m_glyphwell;
    TevloEngine::Transform* m_frameCounter_transform;
    TevloEngine::Camera* m_camera;
    void Construct();
    void Awake();
};

struct Glyphwell_FrameRateCounter : TevloEngine::MonoBehaviour
{
    GLYX_FPS_COUNTER_ANCHOR_POSITIONS
    float UpdateInterval;
    FpsCounterAnchorPositions AnchorPosition;
    float m_LastInterval;
    int32_t m_Frames;
    // A managed string held in a field, so the tag chosen at one update remains available to later
    // ones.
    ScriptString* htmlColorTag;
    int32_t last_AnchorPosition;
    Glyphwell* m_glyphwell;
    TevloEngine::Transform* m_frameCounter_transform;
    TevloEngine::Camera* m_camera;
    void Construct();
    void Awake();
    void Start();
    void Update();
};

// RegisterGlyphwellClasses calls this last, after the font and text component classes that these
// scripts have fields of.
void RegisterExampleScriptClasses(ScriptImage* image);
} // namespace Glyx
