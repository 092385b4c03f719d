/*
 * Runs the example behaviours: label spawners and benchmarks, an orbiting camera, floating labels,
 * spinning objects, a glow animator and screen overlays. Behaviours that work over several frames
 * start an ExampleRoutine, whose MoveNext calls back into the owner's Step. Step keeps its stage
 * in the routine and its data in the owner's fields, and leaves what to wait for in the routine's
 * current. The floating labels and overlays cache their camera and transforms in Awake, and the
 * per-frame code relies on that. Registration at the end publishes the classes, including the one
 * NewRoutine instantiates.
 */
#include "Libraries/Glyphwell/ExampleScripts.h"
#include <cmath>
#include <string>
#include "Libraries/Glyphwell/ExtensionMethods.h"
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/ShaderUtilities.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Rendering/MaterialScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

namespace Glyx
{
namespace
{
using namespace TevloEngine;
using V3 = TevloEngine::Vector3;

constexpr Color32 kYellow = {255, 255, 0, 255};
// Routine kinds: which script's step a routine runs.
enum RoutineKind : int32_t
{
    kBenchmark01 = 0,
    kFloatingText = 1,
    kGlyphwellFloatingText = 2,
    kShaderPropAnimator = 3,
};

// Goes through c_str(), so a string with an embedded zero character would be cut there.
ScriptString* Text(const std::string& s) { return ScriptStringNew(s.c_str()); }
// Narrows a script string to ASCII for building object names. Each character unit of 128 or above
// becomes a question mark, so "Tür" gives "T?r"; a null object or a null name gives an empty
// string.
std::string NameOf(TevloEngine::Object* o)
{
    ScriptString* n = o != nullptr ? o->get_name() : nullptr;
    std::string out;
    for (int32_t i = 0; n != nullptr && i < n->length; ++i)
        out += char(ScriptStringChars(n)[i] < 128 ? ScriptStringChars(n)[i] : '?');
    return out;
}

V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Allocation does not run a constructor, so ConstructWithName has to follow before the object is
// used.
GameObject* NewGameObject(const std::string& name)
{
    auto* go = static_cast<GameObject*>(ScriptObjectNew(ScriptClassSlot<GameObject>::klass));
    go->ConstructWithName(Text(name));
    return go;
}

// Asks for a resource of T's type and then checks the class of the result, so callers get either a
// T or null and must handle the null themselves.
template<class T>
T* Load(const char* path)
{
    return static_cast<T*>(AsClassOrNull(Resources::Load(Text(path), TypeOf<T>()), ScriptClassSlot<T>::klass));
}

// Makes the enumerator that StartCoroutine drives. MoveNext casts owner according to kind without
// a check, so kind must name the owner's real class. The reinterpret_cast relies on ExampleRoutine
// being registered with the enumerator interface.
IEnumeratorObject* NewRoutine(MonoBehaviour* owner, int32_t kind)
{
    auto* r = static_cast<ExampleRoutine*>(ScriptObjectNew(ScriptClassSlot<ExampleRoutine>::klass));
    r->owner = owner;
    r->kind = kind;
    return reinterpret_cast<IEnumeratorObject*>(r);
}

ScriptObject* EndOfFrame() { return ScriptObjectNew(ScriptClassSlot<WaitForEndOfFrame>::klass); }

Color32 RandomColor()
{
    return Color32{uint8_t(Random::Range(0, 255)), uint8_t(Random::Range(0, 255)), uint8_t(Random::Range(0, 255)), 255};
}

Color ToColor(Color32 c) { return Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// An engine text mesh in the engine font `font` (its material on the
// renderer), anchored, sized and coloured.
TextMesh* AddTextMesh(GameObject* go, Font* font, int32_t anchor, int32_t size, Color32 color)
{
    // The renderer is fetched after AddComponent and must exist by then, otherwise the null check
    // raises. The font must be non-null too, because its material goes on the renderer; without
    // that material the glyphs would be drawn with whatever the renderer held.
    TextMesh* mesh = go->AddComponent<TextMesh>();
    ScriptNullCheck(mesh)->set_font(font);
    static_cast<Renderer*>(ScriptNullCheck(go->GetComponent<Renderer>()))->set_sharedMaterial(ScriptNullCheck(font)->get_material());
    mesh->set_fontSize(size);
    mesh->set_anchor(TextAnchor(anchor));
    mesh->set_color(ToColor(color));
    return mesh;
}

// The navigation agent's remaining distance; a missing agent raises the
// runtime's null-reference error.
float RemainingDistance(TevloEngine::NavMeshAgent* agent)
{
    return ScriptNullCheck(agent)->get_remainingDistance();
}

// Reports whether the camera's pose differs from the stored one, and stores the new pose only when
// it does. Small movements that the comparison lets pass are therefore measured against the last
// stored pose and not the last frame, so a slow drift still registers in the end. Callers use
// lastRotation straight after a true result, when it holds the camera's present rotation.
bool CameraMoved(Transform* camera, V3& lastPosition, Quaternion& lastRotation)
{
    const V3 p = camera->get_position();
    const Quaternion q = camera->get_rotation();
    if (Glyx_ExtensionMethods::CompareVector3(lastPosition, p, 1000) && Glyx_ExtensionMethods::CompareQuaternion(lastRotation, q, 1000))
        return false;
    lastPosition = p;
    lastRotation = q;
    return true;
}

// Both overlays' corners: the text's anchor and the viewport point it sits
// at, 100 units in front of the main camera.
void PlaceAtCorner(Glyphwell* text, Transform* t, Camera* camera, int32_t corner)
{
    static const struct
    {
        AnchorPositions anchor;
        float x, y;
    } kCorners[4] = {{kAnchorTopLeft, 0, 1}, {kAnchorBottomLeft, 0, 0}, {kAnchorTopRight, 1, 1}, {kAnchorBottomRight, 1, 0}};
    // The corner value indexes the table, so the rows must stay in the order of the corner
    // enumerations. Anything outside 0 to 3 falls back to row 1, bottom left: corner 7 gives the
    // viewport point (0, 0).
    const auto& c = kCorners[corner >= 0 && corner < 4 ? corner : 1];
    // The anchor matches the corner, so the text grows inwards from the viewport's edge. For the
    // top right corner the anchor is top right and the point is (1, 1).
    text->set_anchor(c.anchor);
    t->set_position(ScriptNullCheck(camera)->ViewportToWorldPoint(V3{c.x, c.y, 100.0f}));
}

// The overlays' text object under the main camera.
Glyphwell* AddOverlayText(Camera*& camera, Transform*& t)
{
    // The camera and transform go back through the references because the caller needs both for
    // PlaceAtCorner, which must follow to give the text its position.
    camera = Camera::get_main();
    GameObject* go = NewGameObject("Frame Counter");
    t = go->get_transform();
    // Parenting to the camera makes the overlay move with it. It comes before the local rotation
    // is reset, since identity is relative to the parent and turns the text the same way as the
    // camera.
    t->set_parent(ScriptNullCheck(camera)->get_transform());
    t->set_localRotation(Quaternion::get_identity());
    Glyphwell* text = go->AddComponent<Glyphwell>();
    ScriptNullCheck(text)->set_font(Load<GlyphwellFont>("Fonts/ARIAL SDF"));
    text->set_fontSharedMaterial(Load<Material>("Fonts/ARIAL SDF Overlay"));
    return text;
}

// Spawned labels of Benchmark02 and TextMeshSpawner.
void SpawnLabels(MonoBehaviour* self, int32_t spawnType, int32_t count, float height, Font* textMeshFont)
{
    // Scatters count labels over a square from -95 to 95 in x and z at a fixed height; a count of
    // 0 or less spawns none. textMeshFont is used only when spawnType is not 0, and then it must
    // not be null.
    for (int32_t i = 0; i < count; ++i)
    {
        GameObject* go = NewGameObject("NPC");
        go->get_transform()->set_position(V3{Random::RangeFloat(-95.0f, 95.0f), height, Random::RangeFloat(-95.0f, 95.0f)});
        if (spawnType == 0)
        {
            Glyphwell* text = go->AddComponent<Glyphwell>();
            ScriptNullCheck(text)->set_anchor(kAnchorBottom);
            text->set_fontSize(96.0f);
            text->set_color(kYellow);
            text->set_text(Text("!"));
        }
        else
            AddTextMesh(go, textMeshFont, 7, 96, kYellow)->set_text(Text("!"));
        // The floating script adds a second, separate label for its countdown. Its Start chooses
        // the text kind from SpawnType, so the value has to be set before Start runs; its Awake
        // does not read it.
        GlyphwellFloatingText* floating = go->AddComponent<GlyphwellFloatingText>();
        ScriptNullCheck(floating)->SpawnType = spawnType == 0 ? 0 : 1;
    }
    (void)self;
}
} // namespace

// Picks the rich-text tag that opens the frame rate label. The limits belong to the higher band:
// 9.9 is red, 10 is yellow, 29.9 is yellow and 30 is green.
const char* FrameRateColorTag(float fps) { return fps < 10.0f ? "<color=red>" : (fps < 30.0f ? "<color=yellow>" : "<color=green>"); }

// Brings an angle back by one turn at most: 365 becomes 5 and -10 becomes 350, while 0 and 360
// stay as they are. That is enough when the old angle was in range and the step is below a full
// turn; 800 would come out as 440.
float WrapOrbitalAngle(float angle)
{
    if (angle > 360.0f)
        return angle - 360.0f;
    if (angle < 0.0f)
        return angle + 360.0f;
    return angle;
}

// Advances the owner by one step; false ends the routine. current is cleared first, so a Step that
// sets nothing yields null and not the wait object of the step before. An unknown kind ends at
// once.
bool ExampleRoutine::MoveNext()
{
    current = nullptr;
    switch (kind)
    {
    case kBenchmark01: return static_cast<Benchmark01*>(owner)->Step(this);
    case kFloatingText: return static_cast<FloatingText*>(owner)->Step(this);
    case kGlyphwellFloatingText: return static_cast<GlyphwellFloatingText*>(owner)->Step(this);
    case kShaderPropAnimator: return static_cast<ShaderPropAnimator*>(owner)->Step(this);
    default: return false;
    }
}

// ---- Benchmark01: one label counting up once a frame.

void Benchmark01::Start() { StartCoroutine(NewRoutine(this, kBenchmark01)); }

// Stage 0 sets up the text and goes straight on to the first count in the same call, stage 1
// counts, and stage 2 marks the extra frame as spent. A BenchmarkType other than 0 or 1 creates no
// text but still counts through.
bool Benchmark01::Step(ExampleRoutine* r)
{
    if (r->step == 0)
    {
        GameObject* go = get_gameObject();
        if (BenchmarkType == 0)
        {
            m_glyphwell = go->AddComponent<Glyphwell>();
            ScriptNullCheck(m_glyphwell)->set_anchorDampening(true);
            if (GlyxFont != nullptr)
                m_glyphwell->set_font(GlyxFont);
            m_glyphwell->set_fontSize(48.0f);
            m_glyphwell->set_anchor(kAnchorCenter);
            m_glyphwell->set_extraPadding(true);
            // Read after set_font, so it is the material of the font in use, whether that was
            // assigned or is the component's own. It is one half of the pair that the counting
            // swaps between.
            m_material01 = ScriptNullCheck(m_glyphwell->m_fontAsset)->material;
            m_material02 = Load<Material>("Fonts/ARIAL SDF BEVEL");
        }
        else if (BenchmarkType == 1)
        {
            // An assigned font wins; the resource is loaded only as a fallback. If both are
            // missing, AddTextMesh raises on the null font.
            Font* font = TextMeshFont != nullptr ? TextMeshFont : Load<Font>("Fonts/ARIAL");
            m_textMesh = AddTextMesh(go, font, 4, 48, Color32{255, 255, 255, 255});
        }
        r->step = 1;
        m_count = 0;
    }
    // Both ends are counted, so 0 to 1000000 takes 1000001 calls. The count lives in the owner and
    // not in a local because each call handles one number and then returns to the scheduler.
    if (m_count <= 1000000)
    {
        const int32_t i = m_count++;
        if (BenchmarkType == 0)
        {
            m_glyphwell->SetText1(Text(kBenchmarkLabel01), float(i % 1000));
            // Swaps the material once per thousand, on the last number shown before the display
            // returns to 0: at 999, 1999, 2999 and so on. Any current material other than
            // m_material01 leads back to m_material01.
            if (i % 1000 == 999)
                m_glyphwell->set_fontSharedMaterial(m_glyphwell->get_fontSharedMaterial() == m_material01 ? m_material02 : m_material01);
        }
        else if (BenchmarkType == 1)
            m_textMesh->set_text(Text(kBenchmarkLabel02 + std::to_string(i % 1000)));
        return true;
    }
    // One more frame, then the end.
    if (r->step == 1)
    {
        r->step = 2;
        return true;
    }
    return false;
}

// ---- The spawners.

void Benchmark02::Construct() { NumberOfNPC = 12; }
// The font is loaded even for SpawnType 0, where SpawnLabels does not use it.
void Benchmark02::Start() { SpawnLabels(this, SpawnType, NumberOfNPC, 0.25f, Load<Font>("Fonts/ARIAL")); }

void TextMeshSpawner::Construct() { NumberOfNPC = 12; }
// Uses the font assigned in TheFont, which must be set when SpawnType is not 0, and places the
// labels at height 0.5 against 0.25 in Benchmark02.
void TextMeshSpawner::Start() { SpawnLabels(this, SpawnType, NumberOfNPC, 0.5f, TheFont); }

void Benchmark03::Construct() { NumberOfNPC = 12; }
// Puts all its labels on the same point, the origin, and gives them no floating script, so nothing
// moves after Start.
void Benchmark03::Start()
{
    for (int32_t i = 0; i < NumberOfNPC; ++i)
    {
        GameObject* go = NewGameObject("NPC");
        go->get_transform()->set_position(V3{0.0f, 0.0f, 0.0f});
        if (SpawnType == 0)
        {
            Glyphwell* text = go->AddComponent<Glyphwell>();
            ScriptNullCheck(text)->set_anchor(kAnchorCenter);
            text->set_fontSize(96.0f);
            text->set_text(Text("@"));
            text->set_color(kYellow);
        }
        else
            AddTextMesh(go, TheFont, 4, 96, kYellow)->set_text(Text("@"));
    }
}

// With these defaults the sizes run 12, 16, 20 and so on up to 64, which makes 14 labels.
void Benchmark04::Construct()
{
    MinPointSize = 12;
    MaxPointSize = 64;
    Steps = 4;
}

// Stacks one label per point size down the left side of the view, sizing the camera so that point
// sizes can be summed against the view height.
void Benchmark04::Start()
{
    m_Transform = get_transform();
    // Integer half of the screen height, so a height of 1080 gives 540 and the view is 1080 units
    // high. An odd height loses one unit.
    const int32_t orthoSize = Screen::get_height() / 2;
    ScriptNullCheck(Camera::get_main())->set_orthographicSize(float(orthoSize));
    const float ratio = float(Screen::get_width()) / float(Screen::get_height());
    float total = 0.0f;
    // A step of 0 or less would never leave the loop.
    for (int32_t size = MinPointSize; size <= MaxPointSize && Steps > 0; size += Steps)
    {
        // For another SpawnType the loop runs to its end without creating anything.
        if (SpawnType != 0)
            continue;
        GameObject* go = NewGameObject("Arial " + std::to_string(size));
        // total is the height taken by the labels so far; once it exceeds the view height, the
        // remaining sizes are left out.
        if (total > float(orthoSize * 2))
            break;
        // Starts 2.5 percent of the half view in from the left and top edges. On a 1920 by 1080
        // screen ratio is 1.778, so x is about -936; the first label's y is 526.5 and the
        // second's, after a 12 point label, is 514.5. The values are relative to this object's
        // position.
        const V3 at = Add(m_Transform->get_position(), V3{-0.975f * ratio * float(orthoSize), 0.975f * float(orthoSize) - total, 0.0f});
        go->get_transform()->set_position(at);
        Glyphwell* text = go->AddComponent<Glyphwell>();
        ScriptNullCheck(text)->set_anchor(kAnchorLeft);
        text->set_extraPadding(true);
        text->set_isOrthographic(true);
        text->set_fontSize(float(size));
        text->set_text(Text(std::to_string(size) + " pts - Lorem ipsum dolor sit..."));
        text->set_color(Color32{255, 255, 255, 255});
        total += float(size);
    }
}

// ---- CameraController

void CameraController::Construct()
{
    FollowDistance = 30.0f;
    MaxFollowDistance = 100.0f;
    MinFollowDistance = 2.0f;
    ElevationAngle = 30.0f;
    MaxElevationAngle = 85.0f;
    MinElevationAngle = 0.0f;
    OrbitalAngle = 0.0f;
    CameraMode = kCameraFollow;
    MovementSmoothing = true;
    RotationSmoothing = false;
    MovementSmoothingValue = 25.0f;
    RotationSmoothingValue = 5.0f;
    MoveSensitivity = 2.0f;
}

void CameraController::Awake()
{
    Application::set_targetFrameRate(QualitySettings::get_vSyncCount() > 0 ? 60 : -1);
    const int32_t platform = int32_t(Application::get_platform());
    if (platform == 8 || platform == 11)
        Input::set_simulateMouseWithTouches(false);
    cameraTransform = get_transform();
    // Remembered so that picking a target with the left button can restore smoothing after a pan
    // has switched it off.
    previousSmoothing = MovementSmoothing;
}

// Supplies an empty target when none was assigned, so there is something to orbit from the first
// frame. It is also kept as dummyTarget, which lets a pan reuse it.
void CameraController::Start()
{
    if (CameraTarget == nullptr)
    {
        dummyTarget = NewGameObject("Camera Target")->get_transform();
        CameraTarget = dummyTarget;
    }
}

// Input is read first so that its angles, distance and target take effect in the same frame. The
// position is set before the rotation, because the view direction is measured from where the
// camera now stands.
void CameraController::LateUpdate()
{
    GetPlayerInput();
    if (CameraTarget == nullptr)
        return;
    // Starts FollowDistance behind the target and turns that offset by the two angles. A rotation
    // keeps length, so the camera's wanted distance stays FollowDistance at every angle.
    const V3 offset = Quaternion::op_MultiplyPoint(Quaternion::Euler(ElevationAngle, OrbitalAngle, 0.0f), V3{0.0f, 0.0f, -FollowDistance});
    // Mode 0 turns the offset with the target, so the camera swings round when the target turns;
    // mode 1 keeps it in world axes. In any other mode desiredPosition keeps its last value.
    if (CameraMode == 0)
        desiredPosition = Add(CameraTarget->get_position(), CameraTarget->TransformDirection(offset));
    else if (CameraMode == 1)
        desiredPosition = Add(CameraTarget->get_position(), offset);
    // currentVelocity is the damping state and must survive from frame to frame, which is why it
    // is a field. The smoothing time scales with the fixed time step: at 0.02 seconds the default
    // 25 gives 0.5.
    if (MovementSmoothing)
        cameraTransform->set_position(V3::SmoothDampShort(cameraTransform->get_position(), desiredPosition, &currentVelocity,
            MovementSmoothingValue * Time::get_fixedDeltaTime()));
    else
        cameraTransform->set_position(desiredPosition);
    // The blend fraction grows with the frame time, so the turning speed is roughly independent of
    // the frame rate: at 0.02 seconds the default 5 closes a tenth of the gap in one frame.
    if (RotationSmoothing)
        cameraTransform->set_rotation(Quaternion::Lerp(cameraTransform->get_rotation(),
            Quaternion::LookRotationForward(Sub(CameraTarget->get_position(), cameraTransform->get_position())),
            RotationSmoothingValue * Time::get_deltaTime()));
    else
        cameraTransform->LookAt(CameraTarget);
}

// Turns mouse, keys and touches into changes of the orbit settings, and LateUpdate then applies
// them. Most controls need one of two keys held or a finger on the screen; pinching and the wheel
// are handled after that block and need no key.
void CameraController::GetPlayerInput()
{
    moveVector = V3{0.0f, 0.0f, 0.0f};
    mouseWheel = Input::GetAxis(Text("Mouse ScrollWheel"));
    const int32_t touches = Input::get_touchCount();
    if (Input::GetKeyInt(304) || Input::GetKeyInt(303) || touches > 0)
    {
        // With a key held or a touch the wheel counts ten times as much. A reading of 0.1 becomes
        // 1, which moves the camera 5 units at the end of this method and not 0.5.
        mouseWheel *= 10.0f;
        if (Input::GetKeyDownInt('i'))
            CameraMode = kCameraIsometric;
        if (Input::GetKeyDownInt('f'))
            CameraMode = kCameraFollow;
        if (Input::GetKeyDownInt('s'))
            MovementSmoothing = !MovementSmoothing;
        // Drags below 0.01 are ignored as noise. Elevation is clamped to its limits while the
        // orbit wraps round: with sensitivity 2, a mouseX of 3 takes 358 to 364 and so to 4, and
        // at elevation 84 a mouseY of -1 gives 86, clamped to 85.
        if (Input::GetMouseButton(1))
        {
            mouseY = Input::GetAxis(Text("Mouse Y"));
            mouseX = Input::GetAxis(Text("Mouse X"));
            if (mouseY > 0.01f || mouseY < -0.01f)
                ElevationAngle = Mathf::Clamp(ElevationAngle - mouseY * MoveSensitivity, MinElevationAngle, MaxElevationAngle);
            if (mouseX > 0.01f || mouseX < -0.01f)
                OrbitalAngle = WrapOrbitalAngle(OrbitalAngle + mouseX * MoveSensitivity);
        }
        // Same orbit with one finger, with a fixed factor of 0.1 in place of MoveSensitivity: a
        // delta of 20 turns the camera by 2 degrees.
        if (touches == 1 && Input::GetTouch(0).m_Phase == TouchPhase(1))
        {
            const TevloEngine::Vector2 delta = Input::GetTouch(0).get_deltaPosition();
            if (delta.y > 0.01f || delta.y < -0.01f)
                ElevationAngle = Mathf::Clamp(ElevationAngle - delta.y * 0.1f, MinElevationAngle, MaxElevationAngle);
            if (delta.x > 0.01f || delta.x < -0.01f)
                OrbitalAngle = WrapOrbitalAngle(OrbitalAngle + delta.x * 0.1f);
        }
        // Picks the object under the pointer within 300 units, counting only what the layer mask
        // lets through. A miss changes nothing.
        if (Input::GetMouseButton(0))
        {
            const Ray ray = ScriptNullCheck(Camera::get_main())->ScreenPointToRay(Input::get_mousePosition());
            RaycastHit hit{};
            if (Physics::RaycastRay(ray, &hit, 300.0f, 23552))
            {
                // Picking the current target again only swings the camera back to orbit angle 0. A
                // new target does so too, and also gets back the smoothing setting stored in Awake
                // or at the start of the last pan.
                if (hit.get_transform() == CameraTarget)
                    OrbitalAngle = 0.0f;
                else
                {
                    CameraTarget = hit.get_transform();
                    OrbitalAngle = 0.0f;
                    MovementSmoothing = previousSmoothing;
                }
            }
        }
        if (Input::GetMouseButton(2))
        {
            // Runs on the first frame of a pan only. dummyTarget takes over the current target's
            // place and rotation, so the view does not jump and the real object is not dragged
            // along. On later frames the two are equal and this is skipped; repeating it would
            // store the false set below as previousSmoothing.
            if (dummyTarget == nullptr || dummyTarget != CameraTarget)
            {
                if (dummyTarget == nullptr)
                    dummyTarget = NewGameObject("Camera Target")->get_transform();
                dummyTarget->set_position(CameraTarget->get_position());
                dummyTarget->set_rotation(CameraTarget->get_rotation());
                CameraTarget = dummyTarget;
                previousSmoothing = MovementSmoothing;
                MovementSmoothing = false;
            }
            mouseY = Input::GetAxis(Text("Mouse Y"));
            mouseX = Input::GetAxis(Text("Mouse X"));
            // The drag is turned from camera axes into world axes, and the target moves by its
            // negative, so the scene appears to follow the pointer. The translation must be in
            // world space, because moveVector already is.
            moveVector = cameraTransform->TransformDirection(mouseX, mouseY, 0.0f);
            dummyTarget->Translate(V3{-moveVector.x, -moveVector.y, -moveVector.z}, Space::World);
        }
    }
    // Pinch zoom. The earlier finger positions are recovered by subtracting each delta, and a
    // quarter of the change in separation goes to the distance. Fingers moving apart from 100 to
    // 140 give -10, so a distance of 30 becomes 20.
    if (touches == 2)
    {
        const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
        auto distance = [](TevloEngine::Vector2 p, TevloEngine::Vector2 q) { return std::hypot(p.x - q.x, p.y - q.y); };
        const TevloEngine::Vector2 pa = {a.m_Position.x - a.m_PositionDelta.x, a.m_Position.y - a.m_PositionDelta.y};
        const TevloEngine::Vector2 pb = {b.m_Position.x - b.m_PositionDelta.x, b.m_Position.y - b.m_PositionDelta.y};
        const float change = (distance(pa, pb) - distance(a.m_Position, b.m_Position)) * 0.25f;
        if (change > 0.01f || change < -0.01f)
            FollowDistance = Mathf::Clamp(FollowDistance + change, MinFollowDistance, MaxFollowDistance);
    }
    // A positive wheel reading moves the camera closer, and the clamp keeps the distance between
    // its limits: at 30, a reading of 1 gives 25.
    if (mouseWheel > 0.01f || mouseWheel < -0.01f)
        FollowDistance = Mathf::Clamp(FollowDistance - mouseWheel * 5.0f, MinFollowDistance, MaxFollowDistance);
}

// ---- FloatingText: a label over a navigation agent with its distance.

void FloatingText::Construct() { lastRotation = Quaternion::get_identity(); }

// The label is a child placed one unit above the agent, so it follows the agent without any code
// in Step. The main camera must exist at this point, or the null check raises.
void FloatingText::Awake()
{
    m_transform = get_transform();
    m_navAgent = get_gameObject()->GetComponent<TevloEngine::NavMeshAgent>();
    m_floatingText = NewGameObject(NameOf(get_gameObject()) + " floating text");
    m_floatingText_Transform = m_floatingText->get_transform();
    m_floatingText_Transform->set_parent(m_transform);
    m_floatingText_Transform->set_localPosition(V3{0.0f, 1.0f, 0.0f});
    m_cameraTransform = ScriptNullCheck(Camera::get_main())->get_transform();
}

// Creates either the Glyphwell text or the engine text mesh, and Step makes the same choice on
// every call, so SpawnType must not change afterwards: the other pointer would not have been set.
void FloatingText::Start()
{
    if (SpawnType == 0)
    {
        m_glyphwell = m_floatingText->AddComponent<Glyphwell>();
        ScriptNullCheck(m_glyphwell)->set_anchor(kAnchorBottom);
        m_glyphwell->set_color(RandomColor());
        m_glyphwell->set_fontSize(16.0f);
        m_glyphwell->set_text(Text(""));
    }
    else
        m_textMesh = AddTextMesh(m_floatingText, Load<Font>("Fonts/ARIAL"), 7, 16, RandomColor());
    StartCoroutine(NewRoutine(this, kFloatingText));
}

// Rewrites the label each frame and never returns false, so the routine has no end of its own.
bool FloatingText::Step(ExampleRoutine* r)
{
    char distance[32];
    // Two decimals, so 7.5 shows as 7.50. snprintf cuts off anything longer than the buffer and
    // always ends it with a zero.
    std::snprintf(distance, sizeof(distance), "%.2f", double(RemainingDistance(m_navAgent)));
    if (SpawnType == 0)
        m_glyphwell->set_text(Text(distance));
    else
        m_textMesh->set_text(Text(distance));
    // The label copies the camera's rotation to face it, and only when the camera has moved. The
    // agent turning under a still camera does not trigger this.
    if (CameraMoved(m_cameraTransform, lastPOS, lastRotation))
        m_floatingText_Transform->set_rotation(lastRotation);
    r->current = EndOfFrame();
    return true;
}

// ---- GlyphwellFloatingText: a label counting down above its object.

void GlyphwellFloatingText::Construct() { lastRotation = Quaternion::get_identity(); }

// The label is not parented, unlike the one in FloatingText, so Step can turn m_transform without
// swinging the label, which starts 10 units above in world space.
void GlyphwellFloatingText::Awake()
{
    m_transform = get_transform();
    m_floatingText = NewGameObject(NameOf(get_gameObject()) + " floating text");
    m_floatingText_Transform = m_floatingText->get_transform();
    m_floatingText_Transform->set_position(Add(m_transform->get_position(), V3{0.0f, 10.0f, 0.0f}));
    m_cameraTransform = ScriptNullCheck(Camera::get_main())->get_transform();
}

// Sets up the text before starting the routine, whose first step reads the random colour chosen
// here.
void GlyphwellFloatingText::Start()
{
    if (SpawnType == 0)
    {
        m_glyphwell = m_floatingText->AddComponent<Glyphwell>();
        ScriptNullCheck(m_glyphwell)->set_anchor(kAnchorBottom);
        m_glyphwell->set_color(RandomColor());
        m_glyphwell->set_fontSize(24.0f);
        m_glyphwell->set_text(Text(""));
    }
    else
        m_textMesh = AddTextMesh(m_floatingText, Load<Font>("Fonts/ARIAL"), 7, 24, RandomColor());
    StartCoroutine(NewRoutine(this, kGlyphwellFloatingText));
}

// Stage 0 draws new random values and falls through to stage 1, which counts down one frame per
// call. Then comes a random pause, and stage 2 resets the position and hands over to a new
// routine. The countdown's values are fields of the owner, so only one routine may run for it at a
// time.
bool GlyphwellFloatingText::Step(ExampleRoutine* r)
{
    if (r->step == 0)
    {
        m_countDuration = 2.0f;
        // The count always lasts m_countDuration, so a larger start value runs faster: 12 falls by
        // 6 a second, 20 by 10.
        m_startingCount = Random::RangeFloat(5.0f, 20.0f);
        m_currentCount = m_startingCount;
        m_startPosition = m_floatingText_Transform->get_position();
        // Only red, green and blue are used later, with m_alpha in place of the stored alpha. That
        // matters on a repeat, when the label read here has just been faded out.
        m_startColor = SpawnType == 0 ? m_glyphwell->get_color() : Color32{255, 255, 255, 255};
        if (SpawnType != 0)
        {
            const Color c = m_textMesh->get_color();
            m_startColor = Color32{uint8_t(c.r * 255.0f), uint8_t(c.g * 255.0f), uint8_t(c.b * 255.0f), 255};
        }
        m_alpha = 255.0f;
        // The time that the last three counts take, so the fade ends together with the countdown.
        // From 12 over 2 seconds it is 3 / 12 * 2 = 0.5 seconds, the same as 3 counts at 6 a
        // second.
        m_fadeDuration = 3.0f / m_startingCount * m_countDuration;
        r->step = 1;
    }
    if (r->step == 1 && m_currentCount > 0.0f)
    {
        const float dt = Time::get_deltaTime();
        m_currentCount -= dt / m_countDuration * m_startingCount;
        // The clamp stops the alpha at 0; without it a long last frame could make it negative, and
        // the conversion to a byte below would be undefined.
        if (m_currentCount <= 3.0f)
            m_alpha = Mathf::Clamp(m_alpha - dt / m_fadeDuration * 255.0f, 0.0f, 255.0f);
        const Color32 color = {m_startColor.r, m_startColor.g, m_startColor.b, uint8_t(m_alpha)};
        if (SpawnType == 0)
        {
            // The cast drops the fraction, so 3.7 shows as 3. If the last frame overshoots
            // slightly, say to -0.05, it still shows 0.
            m_glyphwell->SetText1(Text("{0}"), float(int32_t(m_currentCount)));
            m_glyphwell->set_color(color);
        }
        else
        {
            m_textMesh->set_text(Text(std::to_string(int32_t(m_currentCount))));
            m_textMesh->set_color(ToColor(color));
        }
        // Rises by the start value per second, so a count from 12 climbs about 24 units in its 2
        // seconds, and larger counts climb higher.
        m_floatingText_Transform->set_position(Add(m_floatingText_Transform->get_position(), V3{0.0f, m_startingCount * dt, 0.0f}));
        if (CameraMoved(m_cameraTransform, lastPOS, lastRotation))
        {
            m_floatingText_Transform->set_rotation(lastRotation);
            // CameraMoved has just updated lastPOS, so this points from the camera to the object.
            // Dropping y keeps the object upright: a camera at (0, 5, -10) and an object at the
            // origin give (0, 0, 10).
            V3 facing = Sub(m_transform->get_position(), lastPOS);
            facing.y = 0.0f;
            m_transform->set_forward(facing);
        }
        r->current = EndOfFrame();
        return true;
    }
    // Reached once the count is at 0 or below. The stage moves on before returning, so the pause
    // is requested only once.
    if (r->step == 1)
    {
        auto* wait = static_cast<WaitForSeconds*>(ScriptObjectNew(ScriptClassSlot<WaitForSeconds>::klass));
        wait->Construct(Random::RangeFloat(0.1f, 1.0f));
        r->current = wait;
        r->step = 2;
        return true;
    }
    // Puts the label back before the new routine starts, because its first stage stores the
    // current position as m_startPosition; otherwise each round would begin higher than the last.
    m_floatingText_Transform->set_position(m_startPosition);
    StartCoroutine(NewRoutine(this, kGlyphwellFloatingText));
    return false;
}

// ---- ObjectSpin

void ObjectSpin::Construct()
{
    SpinSpeed = 5.0f;
    RotationRange = 15;
}

// The swinging and travelling motions in Update are computed from this start pose, not added to
// the previous frame's, so they do not drift.
void ObjectSpin::Awake()
{
    m_initial_Rotation = get_transform()->get_eulerAngles();
    m_initial_Position = get_transform()->get_position();
}

void ObjectSpin::Update()
{
    Transform* t = get_transform();
    // Plain spin is incremental and returns early, so m_time does not advance in this mode.
    if (Motion == 0)
    {
        t->Rotate(0.0f, SpinSpeed * Time::get_deltaTime(), 0.0f);
        return;
    }
    m_time += SpinSpeed * Time::get_deltaTime();
    // Swings about the starting y angle by up to RotationRange to either side. With the defaults
    // that is 15 degrees each way, and a full swing takes 2 pi / 5, about 1.26 seconds.
    if (Motion == 1)
        t->set_rotation(Quaternion::Euler(m_initial_Rotation.x, m_initial_Rotation.y + std::sin(m_time) * float(RotationRange),
            m_initial_Rotation.z));
    else
    {
        // A looping path round the start position. The slightly different factors on the time keep
        // x, y and z from repeating together soon. x reaches 15 and y 9 to either side, while sin
        // * cos peaks at a half, so z reaches 7.5. At time 0 the offset is already (15, 0, 0).
        t->set_position(Add(m_initial_Position, V3{15.0f * std::cos(m_time * 0.95f), 9.0f * std::sin(m_time * 0.9f),
                                                    15.0f * std::sin(m_time) * std::cos(m_time)}));
        ++frames;
    }
}

// ---- ShaderPropAnimator

void ShaderPropAnimator::Awake()
{
    m_Material = static_cast<Renderer*>(ScriptNullCheck(get_gameObject()->GetComponent<Renderer>()))->get_material();
}

void ShaderPropAnimator::Start() { StartCoroutine(NewRoutine(this, kShaderPropAnimator)); }

// Drives the glow from GlowCurve and never ends by itself. Material and curve are checked on every
// step, so clearing either while it runs raises.
bool ShaderPropAnimator::Step(ExampleRoutine* r)
{
    if (r->step == 0)
    {
        // A random starting point keeps several animated objects from glowing in step.
        m_frame = Random::RangeFloat(0.0f, 1.0f);
        r->step = 1;
    }
    ScriptNullCheck(m_Material)->SetFloat(ShaderUtilities::ID_GlowPower, ScriptNullCheck(GlowCurve)->Evaluate(m_frame));
    // Advances by 0.2 to 0.3 a second, so one unit of the curve takes about 3.3 to 5 seconds.
    // m_frame is not wrapped: past the last key, the glow depends on how the curve evaluates
    // beyond its end.
    m_frame += Time::get_deltaTime() * Random::RangeFloat(0.2f, 0.3f);
    r->current = EndOfFrame();
    return true;
}

// ---- SimpleScript

void SimpleScript::Start()
{
    m_glyphwell = get_gameObject()->AddComponent<Glyphwell>();
    m_FontAsset = Load<GlyphwellFont>("Fonts/ARIAL SDF");
    ScriptNullCheck(m_glyphwell)->set_font(m_FontAsset);
    Material* bevel = Load<Material>("Fonts/ARIAL SDF Bevel");
    m_glyphwell->set_fontSharedMaterial(bevel);
    ScriptNullCheck(bevel)->EnableKeyword(Text("BEVEL_ON"));
    m_glyphwell->set_fontSize(48.0f);
    m_glyphwell->set_anchor(kAnchorCenter);
    m_glyphwell->set_anchorDampening(true);
}

void SimpleScript::Update()
{
    m_frame += Time::get_deltaTime();
    // m_frame adds up seconds without limit, and only the displayed value wraps: 1234.5 shows as
    // 234.5.
    m_glyphwell->SetText1(Text(kSimpleScriptLabel), std::fmod(m_frame, 1000.0f));
}

// ---- The overlays

void Glyx_InstructionOverlay::Construct() { AnchorPosition = kCornerBottomLeft; }

// A component that is disabled here builds no text at all. The corner is applied once, so later
// changes to AnchorPosition have no effect, unlike in the frame rate counter.
void Glyx_InstructionOverlay::Awake()
{
    if (!get_enabled())
        return;
    m_glyphwell = AddOverlayText(m_camera, m_frameCounter_transform);
    m_glyphwell->set_fontSize(30.0f);
    m_glyphwell->set_isOverlay(true);
    m_glyphwell->set_alignment(kAlignRight);
    PlaceAtCorner(m_glyphwell, m_frameCounter_transform, m_camera, AnchorPosition);
    m_glyphwell->set_text(Text(kInstructions));
}

void Glyphwell_FrameRateCounter::Construct()
{
    UpdateInterval = 5.0f;
    AnchorPosition = kCornerTopRight;
}

// Disabled counters skip the set-up and leave m_glyphwell null, which the checks in Update would
// raise on.
void Glyphwell_FrameRateCounter::Awake()
{
    if (!get_enabled())
        return;
    m_glyphwell = AddOverlayText(m_camera, m_frameCounter_transform);
    m_glyphwell->set_fontSize(48.0f);
    m_glyphwell->set_isOverlay(true);
    PlaceAtCorner(m_glyphwell, m_frameCounter_transform, m_camera, AnchorPosition);
    // Records the corner just applied, so the first Update does not place the text again.
    last_AnchorPosition = AnchorPosition;
}

// Opens the first measuring interval; Update closes it and opens the next.
void Glyphwell_FrameRateCounter::Start()
{
    m_LastInterval = Time::get_realtimeSinceStartup();
    m_Frames = 0;
}

// Counts frames on every call and rewrites the text only once per UpdateInterval. The corner is
// checked before the early return, so a changed AnchorPosition takes effect in the next frame.
void Glyphwell_FrameRateCounter::Update()
{
    if (AnchorPosition != last_AnchorPosition)
        PlaceAtCorner(ScriptNullCheck(m_glyphwell), m_frameCounter_transform, m_camera, AnchorPosition);
    last_AnchorPosition = AnchorPosition;
    ++m_Frames;
    const float now = Time::get_realtimeSinceStartup();
    // Past this test more than UpdateInterval has gone by, so for an interval of 0 or more the
    // division below cannot be by zero.
    if (now <= m_LastInterval + UpdateInterval)
        return;
    // Averages over the time that really passed, not the nominal interval: 330 frames in 5.5
    // seconds give 60 frames a second and 16.67 milliseconds each.
    const float fps = float(m_Frames) / (now - m_LastInterval);
    // The floor of 0.00001 bounds the result, keeping this division away from zero.
    const float ms = 1000.0f / std::fmax(fps, 0.00001f);
    htmlColorTag = Text(FrameRateColorTag(fps));
    // The colour tag has to come first in the string so that it applies to the label after it.
    ScriptNullCheck(m_glyphwell)->SetText(Text(std::string(FrameRateColorTag(fps)) + kFpsLabel), fps, ms, 255.0f);
    // Counter and start time are reset together; resetting only one would skew the next average.
    m_Frames = 0;
    m_LastInterval = now;
}

namespace
{
// The scripts' text constants, as scripts read them; made once and kept.
struct ExampleConstants
{
    // These serve the registration below; the native code above builds its text directly from the
    // constants.
    static inline ScriptString* label01 = nullptr;
    static inline ScriptString* label02 = nullptr;
    static inline ScriptString* event_SmoothingValue = nullptr;
    static inline ScriptString* event_FollowDistance = nullptr;
    static inline ScriptString* label = nullptr;
    static inline ScriptString* instructions = nullptr;
    static inline ScriptString* fpsLabel = nullptr;
};

// The handle is what keeps the string alive. It is not stored, so it is never released and the
// string lasts as long as the runtime; that suits constants made once, not text made repeatedly.
ScriptString* KeptText(const char* text)
{
    ScriptString* s = ScriptStringNew(text);
    if (s != nullptr)
        ScriptGCHandleNew(s, true);
    return s;
}
} // namespace

// Publishes the enumerations, the routine class and the behaviours to the image. The parent of
// every behaviour is read from the MonoBehaviour slot at the start, so that class must be
// registered earlier. The Step methods are not registered: scripts reach them only through
// ExampleRoutine's MoveNext.
void RegisterExampleScriptClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptClass* behaviour = ScriptClassSlot<MonoBehaviour>::klass;
    // Marks run-time state, which must not be saved with the object: it is rebuilt by Awake, Start
    // or Step. Fields without this flag are the public settings.
    constexpr uint32_t kState = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kConstant = kScriptFieldPrivate | kScriptFieldLiteral;
    using K = ExampleConstants;
    // label01 stands for the whole group, so it is enough to test one. A second registration
    // reuses the strings and does not pin another set.
    if (K::label01 == nullptr)
    {
        K::label01 = KeptText(kBenchmarkLabel01);
        K::label02 = KeptText(kBenchmarkLabel02);
        K::event_SmoothingValue = KeptText("Slider - Smoothing Value");
        K::event_FollowDistance = KeptText("Slider - Camera Zoom");
        K::label = KeptText(kSimpleScriptLabel);
        K::instructions = KeptText(kInstructions);
        K::fpsLabel = KeptText(kFpsLabel);
    }
    // Stored as their integers, as the int fields before them were.
    ScriptRegisterEnum<CameraModes>(image, "Glyx", "CameraController/CameraModes",
        {{"Follow", kCameraFollow}, {"Isometric", kCameraIsometric}, {"Free", kCameraFree}});
    ScriptRegisterEnum<MotionType>(image, "Glyx", "ObjectSpin/MotionType",
        {{"Rotation", kMotionRotation}, {"BackAndForth", kMotionBackAndForth}, {"Translation", kMotionTranslation}});
    // Each overlay declares the corner names as its own nested enumeration.
    using Overlay = Glyx_InstructionOverlay;
    using Counter = Glyphwell_FrameRateCounter;
    ScriptRegisterEnum<Overlay::FpsCounterAnchorPositions>(image, "Glyx", "Glyx_InstructionOverlay/FpsCounterAnchorPositions",
        {{"TopLeft", Overlay::kCornerTopLeft}, {"BottomLeft", Overlay::kCornerBottomLeft}, {"TopRight", Overlay::kCornerTopRight},
            {"BottomRight", Overlay::kCornerBottomRight}});
    ScriptRegisterEnum<Counter::FpsCounterAnchorPositions>(image, "Glyx", "Glyphwell_FrameRateCounter/FpsCounterAnchorPositions",
        {{"TopLeft", Counter::kCornerTopLeft}, {"BottomLeft", Counter::kCornerBottomLeft}, {"TopRight", Counter::kCornerTopRight},
            {"BottomRight", Counter::kCornerBottomRight}});
    // The enumerator interface, with virtual MoveNext and get_Current, is what lets StartCoroutine
    // drive the object that NewRoutine casts.
    ScriptClassBuilder<ExampleRoutine>(image, "Glyx", "ExampleRoutine", corlib.objectClass)
        .Field("owner", &ExampleRoutine::owner, kScriptFieldPrivate)
        .Field("current", &ExampleRoutine::current, kScriptFieldPrivate)
        .Field("step", &ExampleRoutine::step, kScriptFieldPrivate)
        .Field("kind", &ExampleRoutine::kind, kScriptFieldPrivate)
        .Method<&ExampleRoutine::MoveNext>("MoveNext", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&ExampleRoutine::get_Current>("get_Current", kScriptMethodPublic | kScriptMethodVirtual)
        .Interface(corlib.enumeratorInterface);
    // No constructor is registered here, as this class sets no defaults of its own; the same holds
    // for ShaderPropAnimator and SimpleScript.
    ScriptClassBuilder<Benchmark01>(image, "Glyx", "Benchmark01", behaviour)
        .StaticField("label01", &K::label01, kConstant)
        .StaticField("label02", &K::label02, kConstant)
        .Field("BenchmarkType", &Benchmark01::BenchmarkType)
        .Field("GlyxFont", &Benchmark01::GlyxFont)
        .Field("TextMeshFont", &Benchmark01::TextMeshFont)
        .Field("m_glyphwell", &Benchmark01::m_glyphwell, kState)
        .Field("m_textMesh", &Benchmark01::m_textMesh, kState)
        .Field("m_material01", &Benchmark01::m_material01, kState)
        .Field("m_material02", &Benchmark01::m_material02, kState)
        .Field("m_count", &Benchmark01::m_count, kState)
        .Method<&Benchmark01::Start>("Start", kScriptMethodPrivate);
    ScriptClassBuilder<Benchmark02>(image, "Glyx", "Benchmark02", behaviour)
        .Field("SpawnType", &Benchmark02::SpawnType)
        .Field("NumberOfNPC", &Benchmark02::NumberOfNPC)
        .Field("floatingText_Script", &Benchmark02::floatingText_Script, kState)
        .Method<&Benchmark02::Construct>(".ctor")
        .Method<&Benchmark02::Start>("Start", kScriptMethodPrivate);
    ScriptClassBuilder<Benchmark03>(image, "Glyx", "Benchmark03", behaviour)
        .Field("SpawnType", &Benchmark03::SpawnType)
        .Field("NumberOfNPC", &Benchmark03::NumberOfNPC)
        .Field("TheFont", &Benchmark03::TheFont)
        .Field("floatingText_Script", &Benchmark03::floatingText_Script, kState)
        .Method<&Benchmark03::Construct>(".ctor")
        .Method<&Benchmark03::Start>("Start", kScriptMethodPrivate);
    ScriptClassBuilder<Benchmark04>(image, "Glyx", "Benchmark04", behaviour)
        .Field("SpawnType", &Benchmark04::SpawnType)
        .Field("MinPointSize", &Benchmark04::MinPointSize)
        .Field("MaxPointSize", &Benchmark04::MaxPointSize)
        .Field("Steps", &Benchmark04::Steps)
        .Field("m_Transform", &Benchmark04::m_Transform, kState)
        .Field("floatingText_Script", &Benchmark04::floatingText_Script, kState)
        .Method<&Benchmark04::Construct>(".ctor")
        .Method<&Benchmark04::Start>("Start", kScriptMethodPrivate);
    ScriptClassBuilder<TextMeshSpawner>(image, "Glyx", "TextMeshSpawner", behaviour)
        .Field("SpawnType", &TextMeshSpawner::SpawnType)
        .Field("NumberOfNPC", &TextMeshSpawner::NumberOfNPC)
        .Field("TheFont", &TextMeshSpawner::TheFont)
        .Field("floatingText_Script", &TextMeshSpawner::floatingText_Script, kState)
        .Method<&TextMeshSpawner::Construct>(".ctor")
        .Method<&TextMeshSpawner::Start>("Start", kScriptMethodPrivate);
    ScriptClassBuilder<CameraController>(image, "Glyx", "CameraController", behaviour)
        .Field("CameraTarget", &CameraController::CameraTarget)
        .Field("FollowDistance", &CameraController::FollowDistance)
        .Field("MaxFollowDistance", &CameraController::MaxFollowDistance)
        .Field("MinFollowDistance", &CameraController::MinFollowDistance)
        .Field("ElevationAngle", &CameraController::ElevationAngle)
        .Field("MaxElevationAngle", &CameraController::MaxElevationAngle)
        .Field("MinElevationAngle", &CameraController::MinElevationAngle)
        .Field("OrbitalAngle", &CameraController::OrbitalAngle)
        .Field("CameraMode", &CameraController::CameraMode)
        .Field("MovementSmoothing", &CameraController::MovementSmoothing)
        .Field("RotationSmoothing", &CameraController::RotationSmoothing)
        .Field("MovementSmoothingValue", &CameraController::MovementSmoothingValue)
        .Field("RotationSmoothingValue", &CameraController::RotationSmoothingValue)
        .Field("MoveSensitivity", &CameraController::MoveSensitivity)
        .StaticField("event_SmoothingValue", &K::event_SmoothingValue, kConstant)
        .StaticField("event_FollowDistance", &K::event_FollowDistance, kConstant)
        .Field("cameraTransform", &CameraController::cameraTransform, kState)
        .Field("dummyTarget", &CameraController::dummyTarget, kState)
        .Field("currentVelocity", &CameraController::currentVelocity, kState)
        .Field("desiredPosition", &CameraController::desiredPosition, kState)
        .Field("mouseX", &CameraController::mouseX, kState)
        .Field("mouseY", &CameraController::mouseY, kState)
        .Field("moveVector", &CameraController::moveVector, kState)
        .Field("mouseWheel", &CameraController::mouseWheel, kState)
        .Field("previousSmoothing", &CameraController::previousSmoothing, kState)
        .Method<&CameraController::Construct>(".ctor")
        .Method<&CameraController::Awake>("Awake", kScriptMethodPrivate)
        .Method<&CameraController::Start>("Start", kScriptMethodPrivate)
        .Method<&CameraController::LateUpdate>("LateUpdate", kScriptMethodPrivate);
    ScriptClassBuilder<FloatingText>(image, "Glyx", "FloatingText", behaviour)
        .Field("SpawnType", &FloatingText::SpawnType)
        .Field("m_floatingText", &FloatingText::m_floatingText, kState)
        .Field("m_glyphwell", &FloatingText::m_glyphwell, kState)
        .Field("m_textMesh", &FloatingText::m_textMesh, kState)
        .Field("m_navAgent", &FloatingText::m_navAgent, kState)
        .Field("m_transform", &FloatingText::m_transform, kState)
        .Field("m_floatingText_Transform", &FloatingText::m_floatingText_Transform, kState)
        .Field("m_cameraTransform", &FloatingText::m_cameraTransform, kState)
        .Field("lastPOS", &FloatingText::lastPOS, kState)
        .Field("lastRotation", &FloatingText::lastRotation, kState)
        .Method<&FloatingText::Construct>(".ctor")
        .Method<&FloatingText::Awake>("Awake", kScriptMethodPrivate)
        .Method<&FloatingText::Start>("Start", kScriptMethodPrivate);
    // The countdown fields are registered as state of the behaviour, since each new routine object
    // starts with only its owner, kind and stage.
    ScriptClassBuilder<GlyphwellFloatingText>(image, "Glyx", "GlyphwellFloatingText", behaviour)
        .Field("TheFont", &GlyphwellFloatingText::TheFont)
        .Field("SpawnType", &GlyphwellFloatingText::SpawnType)
        .Field("m_floatingText", &GlyphwellFloatingText::m_floatingText, kState)
        .Field("m_glyphwell", &GlyphwellFloatingText::m_glyphwell, kState)
        .Field("m_textMesh", &GlyphwellFloatingText::m_textMesh, kState)
        .Field("m_transform", &GlyphwellFloatingText::m_transform, kState)
        .Field("m_floatingText_Transform", &GlyphwellFloatingText::m_floatingText_Transform, kState)
        .Field("m_cameraTransform", &GlyphwellFloatingText::m_cameraTransform, kState)
        .Field("lastPOS", &GlyphwellFloatingText::lastPOS, kState)
        .Field("lastRotation", &GlyphwellFloatingText::lastRotation, kState)
        .Field("m_countDuration", &GlyphwellFloatingText::m_countDuration, kState)
        .Field("m_startingCount", &GlyphwellFloatingText::m_startingCount, kState)
        .Field("m_currentCount", &GlyphwellFloatingText::m_currentCount, kState)
        .Field("m_fadeDuration", &GlyphwellFloatingText::m_fadeDuration, kState)
        .Field("m_alpha", &GlyphwellFloatingText::m_alpha, kState)
        .Field("m_startPosition", &GlyphwellFloatingText::m_startPosition, kState)
        .Field("m_startColor", &GlyphwellFloatingText::m_startColor, kState)
        .Method<&GlyphwellFloatingText::Construct>(".ctor")
        .Method<&GlyphwellFloatingText::Awake>("Awake", kScriptMethodPrivate)
        .Method<&GlyphwellFloatingText::Start>("Start", kScriptMethodPrivate);
    ScriptClassBuilder<ObjectSpin>(image, "Glyx", "ObjectSpin", behaviour)
        .Field("SpinSpeed", &ObjectSpin::SpinSpeed)
        .Field("RotationRange", &ObjectSpin::RotationRange)
        .Field("Motion", &ObjectSpin::Motion)
        .Field("m_time", &ObjectSpin::m_time, kState)
        .Field("m_initial_Rotation", &ObjectSpin::m_initial_Rotation, kState)
        .Field("m_initial_Position", &ObjectSpin::m_initial_Position, kState)
        .Field("frames", &ObjectSpin::frames, kState)
        .Method<&ObjectSpin::Construct>(".ctor")
        .Method<&ObjectSpin::Awake>("Awake", kScriptMethodPrivate)
        .Method<&ObjectSpin::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<ShaderPropAnimator>(image, "Glyx", "ShaderPropAnimator", behaviour)
        .Field("GlowCurve", &ShaderPropAnimator::GlowCurve)
        .Field("m_Material", &ShaderPropAnimator::m_Material, kState)
        .Field("m_frame", &ShaderPropAnimator::m_frame, kState)
        .Method<&ShaderPropAnimator::Awake>("Awake", kScriptMethodPrivate)
        .Method<&ShaderPropAnimator::Start>("Start", kScriptMethodPrivate);
    ScriptClassBuilder<SimpleScript>(image, "Glyx", "SimpleScript", behaviour)
        .StaticField("label", &K::label, kConstant)
        .Field("m_glyphwell", &SimpleScript::m_glyphwell, kState)
        .Field("m_FontAsset", &SimpleScript::m_FontAsset, kState)
        .Field("m_frame", &SimpleScript::m_frame, kState)
        .Method<&SimpleScript::Start>("Start", kScriptMethodPrivate)
        .Method<&SimpleScript::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<Glyx_InstructionOverlay>(image, "Glyx", "Glyx_InstructionOverlay", behaviour)
        .Field("AnchorPosition", &Glyx_InstructionOverlay::AnchorPosition)
        .StaticField("instructions", &K::instructions, kConstant)
        .Field("m_glyphwell", &Glyx_InstructionOverlay::m_glyphwell, kState)
        .Field("m_frameCounter_transform", &Glyx_InstructionOverlay::m_frameCounter_transform, kState)
        .Field("m_camera", &Glyx_InstructionOverlay::m_camera, kState)
        .Method<&Glyx_InstructionOverlay::Construct>(".ctor")
        .Method<&Glyx_InstructionOverlay::Awake>("Awake", kScriptMethodPrivate);
    // AnchorPosition and UpdateInterval are public and read on every Update, so scripts can change
    // both while the counter runs.
    ScriptClassBuilder<Glyphwell_FrameRateCounter>(image, "Glyx", "Glyphwell_FrameRateCounter", behaviour)
        .Field("UpdateInterval", &Glyphwell_FrameRateCounter::UpdateInterval)
        .Field("AnchorPosition", &Glyphwell_FrameRateCounter::AnchorPosition)
        .StaticField("fpsLabel", &K::fpsLabel, kConstant)
        .Field("m_LastInterval", &Glyphwell_FrameRateCounter::m_LastInterval, kState)
        .Field("m_Frames", &Glyphwell_FrameRateCounter::m_Frames, kState)
        .Field("htmlColorTag", &Glyphwell_FrameRateCounter::htmlColorTag, kState)
        .Field("last_AnchorPosition", &Glyphwell_FrameRateCounter::last_AnchorPosition, kState)
        .Field("m_glyphwell", &Glyphwell_FrameRateCounter::m_glyphwell, kState)
        .Field("m_frameCounter_transform", &Glyphwell_FrameRateCounter::m_frameCounter_transform, kState)
        .Field("m_camera", &Glyphwell_FrameRateCounter::m_camera, kState)
        .Method<&Glyphwell_FrameRateCounter::Construct>(".ctor")
        .Method<&Glyphwell_FrameRateCounter::Awake>("Awake", kScriptMethodPrivate)
        .Method<&Glyphwell_FrameRateCounter::Start>("Start", kScriptMethodPrivate)
        .Method<&Glyphwell_FrameRateCounter::Update>("Update", kScriptMethodPrivate);
}
} // namespace Glyx
