/*
 * Turns touches into a stick position from -1 to 1 per axis, as an image that follows the finger
 * or as a fixed touch pad. Start works out the resting place and limits in screen pixels, and
 * Update then latches a finger, follows it and applies the dead zone last. The sticks share one
 * static list, through which a stick that latches a finger makes the others let go of it. Clearing
 * the shared enumeratedJoysticks flag makes the next Update of any stick rebuild that list.
 */
#include "Samples/Joystick.h"
#include "Samples/SampleMath.h"
#include <cmath>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Player/ApplicationApi.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Text/TextScriptClasses.h"

using namespace TevloEngine;

namespace
{
// Reads the colour and writes it back, so the tint is kept and only the alpha changes.
void SetAlpha(GUITexture* image, float alpha)
{
    Color color = image->get_color();
    color.a = alpha;
    image->set_color(color);
}

// The handle keeps the array alive for the static pointer, so the two must change together; set
// the list only through here. The old handle is freed first, and a null list leaves 0, meaning no
// handle.
void SetJoysticks(ScriptArrayOf<Joystick*>* list)
{
    if (Joystick::s_JoysticksHandle != 0)
        ScriptGCHandleFree(Joystick::s_JoysticksHandle);
    Joystick::s_JoysticksHandle = list != nullptr ? ScriptGCHandleNew(list, false) : 0;
    Joystick::joysticks = list;
}

// The offset over half the extent; 0 for an empty extent.
float Fraction(float offset, float half) { return half != 0.0f ? offset / half : 0.0f; }
} // namespace

// With a dead zone of 0.2, a value of 0.6 stays 0.6, or becomes (0.6 - 0.2) / 0.8 = 0.5 when
// normalized. Normalizing makes the output start from 0 at the edge of the zone rather than jump
// to 0.2, and still reach 1.
float ApplyDeadZone(float value, float deadZone, bool normalize)
{
    const float magnitude = std::fabs(value);
    if (magnitude < deadZone)
        return 0.0f;
    if (!normalize)
        return value;
    // A dead zone of 1 or more leaves no range to rescale, and the division below would be by zero
    // or flip the sign.
    if (!(1.0f - deadZone > 0.0f))
        return 0.0f;
    return Mathf::Sign(value) * (magnitude - deadZone) / (1.0f - deadZone);
}

void Joystick::Construct()
{
    MonoBehaviour::Construct();
    // -1 stands for no finger; 0 would not do, as it is a valid finger id.
    lastFingerId = -1;
    firstDeltaTime = 0.5f;
}

void Joystick::Start()
{
    gui = get_gameObject()->GetComponent<GUITexture>();
    GUITexture* image = ScriptNullCheck(gui);
    defaultRect = image->get_pixelInset();
    Transform* own = get_transform();
    Vector3 place = own->get_position();
    // The transform holds a fraction of the screen: 0.1 on an 800 wide screen adds 80 pixels. It
    // is then set to 0, or the offset would count twice when the inset is drawn.
    defaultRect.m_XMin += place.x * float(Screen::get_width());
    defaultRect.m_YMin += place.y * float(Screen::get_height());
    place.x = 0.0f;
    place.y = 0.0f;
    own->set_position(place);
    if (touchPad)
    {
        // Without a texture the pad keeps the touchZone it was set up with.
        if (Object::op_Implicit(image->get_texture()))
            touchZone = defaultRect;
    }
    else
    {
        // Half the image size, used both to centre the image under the finger and as the full
        // travel of the stick.
        guiTouchOffset = Vector2{defaultRect.m_Width * 0.5f, defaultRect.m_Height * 0.5f};
        guiCenter = Vector2{defaultRect.m_XMin + guiTouchOffset.x, defaultRect.m_YMin + guiTouchOffset.y};
        // The limits are for the image's lower left corner, not its centre. An image at x 100 and
        // 64 wide has its centre at 132, and its corner may move from 68 to 132.
        guiBoundary.min = Vector2{defaultRect.m_XMin - guiTouchOffset.x, defaultRect.m_YMin - guiTouchOffset.y};
        guiBoundary.max = Vector2{defaultRect.m_XMin + guiTouchOffset.x, defaultRect.m_YMin + guiTouchOffset.y};
    }
}

// Clearing the flag makes the remaining sticks search again, so that this one does not stay in
// their list.
void Joystick::Disable()
{
    get_gameObject()->SetActive(false);
    enumeratedJoysticks = false;
}

void Joystick::OnDisable() { enumeratedJoysticks = false; }

// Puts the stick at rest and frees it for a new finger. The tap count and its window are left
// alone, so a second tap after lifting the finger still counts.
void Joystick::ResetJoystick()
{
    GUITexture* image = ScriptNullCheck(gui);
    image->set_pixelInset(defaultRect);
    lastFingerId = -1;
    position = Vector2{};
    fingerDownPos = Vector2{};
    if (touchPad)
        SetAlpha(image, 0.025f);
}

bool Joystick::IsFingerDown() { return lastFingerId != -1; }

// Called by another stick that has just latched this finger. It keeps one finger from driving two
// sticks.
void Joystick::LatchedFinger(int32_t fingerId)
{
    if (lastFingerId == fingerId)
        ResetJoystick();
}

void Joystick::Update()
{
    // The flag is static, so the first stick to update does the search for all of them.
    if (!enumeratedJoysticks)
    {
        SetJoysticks(reinterpret_cast<ScriptArrayOf<Joystick*>*>(
            AsClassChecked(Object::FindObjectsOfType(TypeOf<Joystick>()), ArrayClassOf(ScriptClassSlot<Joystick>::klass))));
        enumeratedJoysticks = true;
    }
    if (tapTimeWindow > 0.0f)
        tapTimeWindow -= Time::get_deltaTime();
    else
        tapCount = 0;

    GUITexture* image = ScriptNullCheck(gui);
    const int32_t count = Input::get_touchCount();
    // With no touches at all the stick goes to rest, even if the end of its touch was never seen.
    if (count == 0)
        ResetJoystick();
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Touch touch = Input::GetTouch(i);
            const Vector2 at = touch.get_position();
            // Where the image's lower left corner must be for its centre to lie under the finger.
            const Vector2 guiTouchPos{at.x - guiTouchOffset.x, at.y - guiTouchOffset.y};
            // A pad reacts anywhere in its zone, a stick only where the finger hits its image.
            const bool mayLatch = touchPad ? touchZone.Contains(at) : image->HitTestScreen(Vector3{at.x, at.y, 0.0f});
            if (mayLatch && (lastFingerId == -1 || lastFingerId != touch.get_fingerId()))
            {
                if (touchPad)
                {
                    SetAlpha(image, 0.15f);
                    // A pad has no fixed centre: the point first touched becomes its zero.
                    fingerDownPos = at;
                    fingerDownTime = Time::get_time();
                }
                lastFingerId = touch.get_fingerId();
                // A new touch inside the open window adds a tap; otherwise the count starts at 1
                // and the window opens for tapTimeDelta seconds.
                if (tapTimeWindow > 0.0f)
                    ++tapCount;
                else
                {
                    tapCount = 1;
                    tapTimeWindow = tapTimeDelta;
                }
                ScriptArrayOf<Joystick*>* all = joysticks;
                for (uintptr_t j = 0; j < ScriptArrayLength(all); ++j)
                {
                    Joystick* other = all->Data()[j];
                    // This stick must be skipped, since it would otherwise drop the finger it has
                    // just latched.
                    if (other != this)
                        ScriptNullCheck(other)->LatchedFinger(touch.get_fingerId());
                }
            }
            // Not an else branch: a finger latched just above is followed in the same pass.
            if (lastFingerId == touch.get_fingerId())
            {
                tapCount = Mathf::MaxInt(tapCount, touch.get_tapCount());
                if (touchPad)
                {
                    // An empty zone gives 0 on its axis.
                    position.x = Mathf::Clamp(Fraction(at.x - fingerDownPos.x, touchZone.m_Width / 2.0f), -1.0f, 1.0f);
                    // Half the zone is full deflection: in a zone 200 high, a drag of 50 gives 0.5
                    // and anything past 100 stays at 1.
                    position.y = Mathf::Clamp(Fraction(at.y - fingerDownPos.y, touchZone.m_Height / 2.0f), -1.0f, 1.0f);
                }
                else
                {
                    Rect inset = image->get_pixelInset();
                    inset.m_XMin = Mathf::Clamp(guiTouchPos.x, guiBoundary.min.x, guiBoundary.max.x);
                    inset.m_YMin = Mathf::Clamp(guiTouchPos.y, guiBoundary.min.y, guiBoundary.max.y);
                    image->set_pixelInset(inset);
                }
                // Comes after the position was set, so that a lifted finger leaves the stick at
                // rest and not at its last deflection.
                if (touch.get_phase() == TouchPhase::Ended || touch.get_phase() == TouchPhase::Canceled)
                    ResetJoystick();
            }
        }
    }

    if (!touchPad)
    {
        // A zero-size image has no displacement to measure: 0 on its axis.
        const Rect inset = image->get_pixelInset();
        // Measured from the clamped image, so a reset gives 0 without a special case. With the
        // corner at 118, offset 32 and centre 132, it is (118 + 32 - 132) / 32, about 0.56.
        position.x = Fraction(inset.m_XMin + guiTouchOffset.x - guiCenter.x, guiTouchOffset.x);
        position.y = Fraction(inset.m_YMin + guiTouchOffset.y - guiCenter.y, guiTouchOffset.y);
    }
    // Applied to each axis alone, after both kinds of stick have set their raw position.
    position.x = ApplyDeadZone(position.x, deadZone.x, normalize);
    position.y = ApplyDeadZone(position.y, deadZone.y, normalize);
}

void RegisterJoystick(ScriptImage* image)
{
    constexpr uint32_t kHidden = kScriptFieldPrivate | kScriptFieldNotSerialized;
    constexpr uint32_t kOverridable = kScriptMethodPublic | kScriptMethodVirtual;

    ScriptClassBuilder<Boundary>(image, "", "Boundary", nullptr, kScriptClassPublic | kScriptClassSerializable)
        .Field("min", &Boundary::min)
        .Field("max", &Boundary::max);
    // The hidden fields are worked out at run time by the constructor, Start and Update, so they
    // are not serialized.
    ScriptClassBuilder<Joystick>(image, "", "Joystick", ScriptClassSlot<MonoBehaviour>::klass)
        .Record(RequireComponentRecord(&ScriptClassOf<GUITexture>))
        .StaticField("joysticks", &Joystick::joysticks, kScriptFieldPrivate)
        .StaticField("enumeratedJoysticks", &Joystick::enumeratedJoysticks, kScriptFieldPrivate)
        .StaticField("tapTimeDelta", &Joystick::tapTimeDelta, kScriptFieldPrivate)
        .Field("touchPad", &Joystick::touchPad)
        .Field("touchZone", &Joystick::touchZone)
        .Field("deadZone", &Joystick::deadZone)
        .Field("normalize", &Joystick::normalize)
        .Field("position", &Joystick::position)
        .Field("tapCount", &Joystick::tapCount)
        .Field("lastFingerId", &Joystick::lastFingerId, kHidden)
        .Field("tapTimeWindow", &Joystick::tapTimeWindow, kHidden)
        .Field("fingerDownPos", &Joystick::fingerDownPos, kHidden)
        .Field("fingerDownTime", &Joystick::fingerDownTime, kHidden)
        .Field("firstDeltaTime", &Joystick::firstDeltaTime, kHidden)
        .Field("gui", &Joystick::gui, kHidden)
        .Field("defaultRect", &Joystick::defaultRect, kHidden)
        .Field("guiBoundary", &Joystick::guiBoundary, kHidden)
        .Field("guiTouchOffset", &Joystick::guiTouchOffset, kHidden)
        .Field("guiCenter", &Joystick::guiCenter, kHidden)
        .Method<&Joystick::Construct>(".ctor")
        .Method<&Joystick::Start>("Start", kOverridable)
        .Method<&Joystick::Disable>("Disable", kOverridable)
        .Method<&Joystick::ResetJoystick>("ResetJoystick", kOverridable)
        .Method<&Joystick::IsFingerDown>("IsFingerDown", kOverridable)
        .Method<&Joystick::LatchedFinger>("LatchedFinger", kOverridable)
        .Method<&Joystick::Update>("Update", kOverridable)
        .Method<&Joystick::Main>("Main", kOverridable)
        .Method<&Joystick::OnDisable>("OnDisable", kScriptMethodPrivate);
}
