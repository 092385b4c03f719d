/*
 * Small visual behaviours: flashes, particle trails, list markers, scrolling backgrounds, the
 * boss's death cues, and the fitting of objects to the view and of plates to their text. The
 * short-lived effects run as chains of delayed calls made by name, each step queuing the next
 * until the object destroys itself, so delays and tween times have to agree. The view and text
 * fitting is redone in LateUpdate from stored design values or current bounds, and settles instead
 * of drifting. RegisterPresentationClasses publishes the names that the delayed calls rely on.
 */
#include "Game/Screens/PresentationBehaviours.h"
#include "Game/Battle/BattleObjects.h"
#include "Game/Battle/characterBehavior.h"
#include <algorithm>
#include <cmath>
#include <string>
#include "Libraries/Glyphwell/TextComponent.h"
#include "Libraries/Tween/Tween.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/Rendering/CameraScriptClasses.h"
#include "ScriptApi/Player/InputTimePrefsApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Rendering/RendererScriptClasses.h"

using namespace TevloEngine;

namespace
{
ScriptString* Text(const char* text) { return ScriptStringNew(text); }

// Takes x and y only and puts the object at depth 0, so something placed at the camera's position
// does not take over the camera's own z.
void PlaceAtXY(Transform* transform, Vector3 position)
{
    transform->set_position({position.x, position.y, 0.0f});
}

TweenKit::TweenOptions Over(float time, TweenKit::Ease ease = TweenKit::Ease::Default)
{
    TweenKit::TweenOptions options;
    options.time = time;
    options.ease = ease;
    return options;
}

// Null becomes an empty string, so callers can compare or search the result without a test of
// their own.
std::string Utf8(ScriptString* text)
{
    return text != nullptr ? std::string(ScriptStringToUtf8(text).c_str()) : std::string();
}
} // namespace

// The plain flash holds for 0.25 s, fades for 0.25 s and is gone at about 0.5 s. The black panel
// opens for 0.4 s, begins to fade at 0.5 s and is gone at about 0.75 s.
void screenFlashScript::Start()
{
    PlaceAtXY(get_transform(), ScriptNullCheck(Camera::get_main())->get_transform()->get_position());
    if (!isBlackScreen)
    {
        Invoke(Text("fadeThenKill"), 0.25f);
        return;
    }
    // A y scale of 0 at full width is the line the panel opens from; it must be set before the
    // tween, which starts at the current scale.
    get_transform()->set_localScale({1.0f, 0.0f, 0.0f});
    TweenKit::ScaleTo(get_gameObject(), {1.0f, 1.0f, 1.0f}, Over(0.4f));
    Invoke(Text("fadeThenKill"), 0.5f);
}

void screenFlashScript::fadeThenKill()
{
    TweenKit::FadeTo(get_gameObject(), 0.0f, Over(0.25f));
    // Equal to the fade time above: a shorter delay would cut the fade off, a longer one would
    // keep an invisible object around.
    Invoke(Text("killMe"), 0.25f);
}

void screenFlashScript::killMe() { Object::DestroyNow(get_gameObject()); }

// Flies from one object to the other through a random middle point. Both positions are read once,
// so a target that moves during the flight is not followed.
void bloodParticleBehavior::createPathAndMove(GameObject* from, GameObject* to)
{
    const Vector3 a = ScriptNullCheck(from)->get_transform()->get_position();
    const Vector3 b = ScriptNullCheck(to)->get_transform()->get_position();
    PlaceAtXY(get_transform(), a);
    const float r1 = Random::RangeFloat(0.75f, 1.25f);
    const float r2 = Random::RangeFloat(-1.5f, 1.5f);
    // The middle x is the mean of the two ends times r1, and the middle y is the start's height
    // plus r2. From x -4 to x 2 the mean is -1, so r1 = 1.25 gives -1.25; ends that lie evenly
    // about x = 0 get no sideways shift.
    const Vector3 path[3] = {{a.x, a.y, 0.0f}, {r1 * (a.x + b.x) * 0.5f, a.y + r2, 0.0f}, {b.x, b.y, 0.0f}};
    TweenKit::MoveAlongPath(get_gameObject(), path, Over(1.0f, TweenKit::Ease::InOutCubic));
    // Matches the 1.0 s of the path, so the trail stops emitting on arrival; stopEmitting then
    // leaves 0.25 s for particles already in the air.
    Invoke(Text("stopEmitting"), 1.0f);
}

void bloodParticleBehavior::stopEmitting()
{
    ScriptNullCheck(get_gameObject()->GetComponent<ParticleSystem>())->set_enableEmission(false);
    Invoke(Text("killSelf"), 0.25f);
}

void bloodParticleBehavior::killSelf() { Object::DestroyNow(get_gameObject()); }

void particleBehavior::Construct()
{
    MonoBehaviour::Construct();
    theSortingLayerName = Text("eventDice");
    theSortingOrder = -1;
}

// Copies the two stored fields to the renderer on the same object, which must have one. As
// setLayer stores its values first, a layer chosen before Start is applied again there and not
// lost to the defaults.
void particleBehavior::ApplyLayer()
{
    auto* renderer = ScriptNullCheck(get_gameObject()->GetComponent<Renderer>());
    renderer->set_sortingLayerName(theSortingLayerName);
    renderer->set_sortingOrder(theSortingOrder);
}

void particleBehavior::Start() { ApplyLayer(); }

void particleBehavior::turnOn() { ScriptNullCheck(get_gameObject()->GetComponent<ParticleSystem>())->set_enableEmission(true); }

void particleBehavior::turnOff() { ScriptNullCheck(get_gameObject()->GetComponent<ParticleSystem>())->set_enableEmission(false); }

// Unlike turnOn, which only allows emission, this also calls Play, for a system that is not
// running.
void particleBehavior::activateMe()
{
    auto* system = ScriptNullCheck(get_gameObject()->GetComponent<ParticleSystem>());
    system->set_enableEmission(true);
    system->Play();
}

void particleBehavior::setLayer(ScriptString* layerName, int32_t order)
{
    theSortingLayerName = layerName;
    theSortingOrder = order;
    ApplyLayer();
}

// Only starts a two-second countdown to removal; emission stays as the caller left it.
void particleBehavior::playThenDie() { Invoke(Text("killMe"), 2.0f); }

void particleBehavior::killMe() { Object::DestroyNow(get_gameObject()); }

// Keeps the marker on an entry that moves, as in a scrolled list. The op_Implicit test also covers
// a marker that was destroyed while the pointer to it remained.
void selectionFollowerBehavior::Update()
{
    if (selected && Object::op_Implicit(selectedIcon))
        PlaceAtXY(selectedIcon->get_transform(), get_transform()->get_position());
}

// Clears each entry with this object's tag, then marks this one. The tag is what separates one
// list from another, so two lists sharing a tag would share one selection.
void selectionFollowerBehavior::select()
{
    ScriptString* tag = get_gameObject()->get_tag();
    ScriptArrayOf<GameObject*>* entries = GameObject::FindGameObjectsWithTag(tag);
    // The search can return this entry too, so the loop must run before `selected` is set, or the
    // entry would deselect itself. Selecting an already selected entry therefore replaces its
    // marker with a new one.
    for (int32_t i = 0; entries != nullptr && i < int32_t(ScriptArrayLength(entries)); ++i)
        if (auto* entry = ScriptNullCheck(entries->Data()[i])->GetComponent<selectionFollowerBehavior>())
            entry->deSelect();
    selected = true;
    if (!Object::op_Implicit(selectedIcon))
    {
        Object* prefab = Resources::Load(Text("selector"), TypeOf<GameObject>());
        // A result that is not a GameObject becomes null here and is caught by the ScriptNullCheck
        // at the end.
        selectedIcon = static_cast<GameObject*>(AsClassOrNull(Object::Instantiate(prefab), ScriptClassSlot<GameObject>::klass));
    }
    // The entry's own script hears of it by name: the level list's and the
    // inventory's entries each have their `selected`.
    const std::string tagName = Utf8(tag);
    if (tagName == "dungeonBTN" || tagName == "inventorySlot")
        get_gameObject()->SendMessage(Text("selected"), nullptr, SendMessageOptions::DontRequireReceiver);
    PlaceAtXY(ScriptNullCheck(selectedIcon)->get_transform(), get_transform()->get_position());
}

// Destroys the marker only if it carries selectorBehavior; an icon without that component is
// merely let go. The pointer is null afterwards in either case, so the next select makes a new
// marker.
void selectionFollowerBehavior::deSelect()
{
    selected = false;
    if (!Object::op_Implicit(selectedIcon))
    {
        selectedIcon = nullptr;
        return;
    }
    if (auto* marker = selectedIcon->GetComponent<selectorBehavior>())
        Object::DestroyNow(marker->get_gameObject());
    selectedIcon = nullptr;
}

void selectorBehavior::killMe() { Object::DestroyNow(get_gameObject()); }

void Parallax::Construct()
{
    MonoBehaviour::Construct();
    ScrollSpeed = 1.0f;
    SortingLayerName = Text("Default");
}

// Fetches the material once and keeps it in `mat` for Update, which needs it in each frame.
void Parallax::Awake()
{
    auto* renderer = ScriptNullCheck(get_gameObject()->GetComponent<Renderer>());
    mat = renderer->get_material();
    renderer->set_sortingLayerName(SortingLayerName);
    renderer->set_sortingOrder(SortingOrder);
}

// Keeping only the remainder stops the offset from growing until float steps become visible. From
// 0.9, a speed of 0.5 over 0.4 s gives 1.1, stored as 0.1; a negative speed runs from 0 down
// towards -1 and wraps there.
void Parallax::Scroll(float deltaTime)
{
    offset = std::fmod(offset + MinimumSpeed * deltaTime, 1.0f);
}

void Parallax::Update()
{
    Scroll(Time::get_deltaTime());
    ScriptNullCheck(mat)->set_mainTextureOffset({offset, 0.0f});
}

void bossDeathBehavior::startCharge()
{
    ScriptNullCheck(theBossScript)->beginBossDeathCharge();
    PlaySceneSound("chargeSFX");
}

void bossDeathBehavior::explode()
{
    // The boss's object goes with the charge: the sound first.
    characterBehavior* boss = ScriptNullCheck(theBossScript);
    PlaySceneSound("explosionSFX");
    boss->killBossCharge();
}

namespace
{
constexpr float kDesignAspect = 16.0f / 9.0f;
} // namespace

// A 4:3 view gives 1.333 / 1.778 = 0.75. An aspect of 16:9 or more gives 1, and so does one that
// is zero, negative or not a number, so the result is above 0 and PlacedX can divide by it.
float viewAnchorBehavior::WidthShare(float aspect)
{
    return aspect > 0.0f && aspect < kDesignAspect ? aspect / kDesignAspect : 1.0f;
}

float viewAnchorBehavior::PlacedX(int32_t rule, float x, float share, float viewHalfWidth)
{
    if (rule == 2)
    {
        // The 16:9 view's half-width less this one's: what the edge moved in.
        const float inward = viewHalfWidth / share - viewHalfWidth;
        // With a half-width of 6 at share 0.75, the 16:9 half-width is 8 and `inward` is 2: x = 7
        // moves to 5 and x = -7 to -5, each still 1 from its edge. An x of 0 has no nearer side
        // and stays.
        return x < 0.0f ? x + inward : x > 0.0f ? x - inward : x;
    }
    return x * share;
}

// Runs after the frame's Update calls, so it has the last word over positions set there. With no
// main camera the object stays where it is.
void viewAnchorBehavior::LateUpdate()
{
    Camera* camera = Camera::get_main();
    if (!Object::op_Implicit(camera))
        return;
    const Vector3 left = camera->ViewportToWorldPoint(Vector3{0.0f, 0.5f, 10.0f});
    const Vector3 right = camera->ViewportToWorldPoint(Vector3{1.0f, 0.5f, 10.0f});
    const float viewHalfWidth = (right.x - left.x) / 2.0f;
    // Written as a negated test so that a width that is not a number also ends here, along with
    // zero and mirrored views.
    if (!(viewHalfWidth > 0.0f))
        return;
    const float share = WidthShare(camera->get_aspect());
    Transform* transform = get_transform();
    if (anchorRule == 3)
    {
        Vector3 at = transform->get_position();
        // `room` is how far the object's centre may stray from the view's. A half-width of 6 and a
        // `halfWidth` of 2 leave 4, so x = 5 is pulled back to 4 in a view centred on 0. An object
        // wider than the view gets 0 and is centred.
        const float centre = (left.x + right.x) / 2.0f, room = std::max(0.0f, viewHalfWidth - halfWidth);
        const float x = std::min(std::max(at.x, centre - room), centre + room);
        if (x != at.x)
        {
            at.x = x;
            transform->set_position(at);
        }
        return;
    }
    Vector3 local = transform->get_localPosition();
    // Starts from designX and not from the current x; scaling the current value would move the
    // object further in with each frame. The scale below starts from designScaleX for the same
    // reason.
    local.x = PlacedX(anchorRule, designX, share, viewHalfWidth);
    transform->set_localPosition(local);
    if (anchorRule == 1)
    {
        Vector3 scale = transform->get_localScale();
        scale.x = designScaleX * share;
        transform->set_localScale(scale);
    }
}

void textIconBehavior::LateUpdate()
{
    SpriteRenderer* own = get_gameObject()->GetComponent<SpriteRenderer>();
    if (!Object::op_Implicit(own))
        return;
    // A missing text, an empty one and one of nothing but spaces, tabs or line breaks all hide the
    // sprite.
    const bool shown = forText != nullptr && Utf8(forText->get_text()).find_first_not_of(" \t\r\n") != std::string::npos;
    own->set_enabled(shown);
    // Stays null for a hidden sprite or a plain icon with no padding, so the fading and fitting
    // below are done for visible plates only.
    Renderer* words = shown && fitPadding > 0.0f ? forText->get_gameObject()->GetComponent<Renderer>() : nullptr;
    if (!Object::op_Implicit(words))
        return;
    // A plate fades with its words.
    Color tint = own->get_color();
    // The text's alpha is a byte and the sprite's a float: 255 becomes 1.0 and 51 becomes 0.2. The
    // colour is written only when the two differ.
    const float alpha = float(forText->get_color().a) / 255.0f;
    if (tint.a != alpha)
    {
        tint.a = alpha;
        own->set_color(tint);
    }
    // The plate's width now and at its scale now give its width at any
    // scale (it shares the text's parents); a plate or text shrunk to
    // nothing is left as it is.
    Transform* transform = get_transform();
    Vector3 scale = transform->get_localScale();
    // Extents are half sizes, hence the doubling. Both widths are in world units, as `fitPadding`
    // is.
    const float plateWidth = 2.0f * own->get_bounds().m_Extents.x, wordsWidth = 2.0f * words->get_bounds().m_Extents.x;
    if (!(plateWidth > 1e-4f) || !(wordsWidth > 1e-4f) || !(std::fabs(scale.x) > 1e-4f))
        return;
    // A plate 4 wide at scale 2 under words 5 wide with padding 1 needs 2 × 6 / 4 = 3, which makes
    // it 6 wide. The next frame then computes 3 again, and the tolerance below keeps rounding from
    // causing further writes.
    const float wanted = scale.x * (wordsWidth + fitPadding) / plateWidth;
    if (std::fabs(wanted - scale.x) > 1e-4f)
    {
        scale.x = wanted;
        transform->set_localScale(scale);
    }
}

// The method names must equal the strings passed to Invoke above, such as "fadeThenKill" or
// "stopEmitting"; renaming one side alone breaks the chain. Helpers such as ApplyLayer, Scroll and
// PlacedX are called from C++ only and are not listed.
void RegisterPresentationClasses(ScriptImage* image)
{
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    ScriptClassBuilder<screenFlashScript>(image, "", "screenFlashScript", monoBehaviour)
        .Field("isBlackScreen", &screenFlashScript::isBlackScreen)
        .Method<&screenFlashScript::Start>("Start", kScriptMethodPrivate)
        .Method<&screenFlashScript::fadeThenKill>("fadeThenKill")
        .Method<&screenFlashScript::killMe>("killMe");
    ScriptClassBuilder<bloodParticleBehavior>(image, "", "bloodParticleBehavior", monoBehaviour)
        .Method<&bloodParticleBehavior::createPathAndMove>("createPathAndMove")
        .Method<&bloodParticleBehavior::stopEmitting>("stopEmitting")
        .Method<&bloodParticleBehavior::killSelf>("killSelf");
    ScriptClassBuilder<particleBehavior>(image, "", "particleBehavior", monoBehaviour)
        .Field("theSortingLayerName", &particleBehavior::theSortingLayerName)
        .Field("theSortingOrder", &particleBehavior::theSortingOrder)
        .Method<&particleBehavior::Construct>(".ctor")
        .Method<&particleBehavior::Start>("Start", kScriptMethodPrivate)
        .Method<&particleBehavior::turnOn>("turnOn")
        .Method<&particleBehavior::turnOff>("turnOff")
        .Method<&particleBehavior::activateMe>("activateMe")
        .Method<&particleBehavior::setLayer>("setLayer")
        .Method<&particleBehavior::playThenDie>("playThenDie")
        .Method<&particleBehavior::killMe>("killMe");
    ScriptClassBuilder<selectionFollowerBehavior>(image, "", "selectionFollowerBehavior", monoBehaviour)
        .Field("selectedIcon", &selectionFollowerBehavior::selectedIcon)
        .Field("selected", &selectionFollowerBehavior::selected)
        .Method<&selectionFollowerBehavior::Update>("Update", kScriptMethodPrivate)
        .Method<&selectionFollowerBehavior::select>("select")
        .Method<&selectionFollowerBehavior::deSelect>("deSelect");
    ScriptClassBuilder<selectorBehavior>(image, "", "selectorBehavior", monoBehaviour)
        .Method<&selectorBehavior::killMe>("killMe");
    ScriptClassBuilder<viewAnchorBehavior>(image, "", "viewAnchorBehavior", monoBehaviour)
        .Field("anchorRule", &viewAnchorBehavior::anchorRule)
        .Field("designX", &viewAnchorBehavior::designX)
        .Field("designScaleX", &viewAnchorBehavior::designScaleX)
        .Field("halfWidth", &viewAnchorBehavior::halfWidth)
        .Method<&viewAnchorBehavior::LateUpdate>("LateUpdate", kScriptMethodPrivate);
    ScriptClassBuilder<textIconBehavior>(image, "", "textIconBehavior", monoBehaviour)
        .Field("forText", &textIconBehavior::forText)
        .Field("fitPadding", &textIconBehavior::fitPadding)
        .Method<&textIconBehavior::LateUpdate>("LateUpdate", kScriptMethodPrivate);
    ScriptClassBuilder<Parallax>(image, "", "Parallax", monoBehaviour)
        .Field("ScrollSpeed", &Parallax::ScrollSpeed)
        .Field("MinimumSpeed", &Parallax::MinimumSpeed)
        .Field("SortingLayerName", &Parallax::SortingLayerName)
        .Field("SortingOrder", &Parallax::SortingOrder)
        .Field("timeModifier", &Parallax::timeModifier)
        .Field("mat", &Parallax::mat)
        .Field("offset", &Parallax::offset)
        .Method<&Parallax::Construct>(".ctor")
        .Method<&Parallax::Awake>("Awake", kScriptMethodPrivate)
        .Method<&Parallax::Update>("Update", kScriptMethodPrivate)
        .Method<&Parallax::SetModifier>("SetModifier");
    ScriptClassBuilder<bossDeathBehavior>(image, "", "bossDeathBehavior", monoBehaviour)
        .Field("theBossScript", &bossDeathBehavior::theBossScript)
        .Method<&bossDeathBehavior::startCharge>("startCharge")
        .Method<&bossDeathBehavior::explode>("explode");
    ScriptClassBuilder<NewBehaviourScript>(image, "", "NewBehaviourScript", monoBehaviour)
        .Method<&NewBehaviourScript::Start>("Start", kScriptMethodPrivate)
        .Method<&NewBehaviourScript::Update>("Update", kScriptMethodPrivate);
}
