/*
 * Gives each test a fresh scene inside one engine process that many tests share. Modules are
 * installed during static initialisation and the global managers are made on first need and kept,
 * while the clock's frame, the random seed, the data builder and the objects start anew in SetUp.
 * The test clock advances only in Frames, which steps it and then runs the player loop. Objects
 * from Make are held by handles that TearDown destroys first, before it sweeps up what the scripts
 * created. One table of state names serves both to build the figures' controller and to read back
 * which state is playing.
 */
#include "Game/Battle/Tests/BattleTestScene.h"
#include <zlib.h>
#include <cstring>
#include "Game/Battle/characterBehavior.h"
#include "Game/Screens/PresentationBehaviours.h"
#include "Game/Screens/SpriteEffects.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Meshes/RendererModule.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ResourceManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Particles/ParticleModule.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Player/HostInput.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "ScriptApi/Animation/AnimatorApi.h"
#include "ScriptApi/Particles/ParticleScriptClasses.h"
#include "ScriptApi/Player/SendMouseEvents.h"
#include "Tools/DataBuilder/AnimationClipBuilder.h"
#include "Tools/DataBuilder/AnimatorControllerBuilder.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/Game/GameControllers.h"

namespace TE = TevloEngine;

namespace
{
// The modules take their engine slots before the test process starts the engine.
const bool g_ModulesInstalled = (InstallRendererModule(), InstallCameraModule(), InstallParticleModule(), InstallAnimationModule(),
    InstallPhysics2DModule(), InstallAudioModule(), true);

// A clock that moves only when the test says: 1/60 s per frame, counted in
// nanoseconds from the frame number so no rounding piles up.
class FrameClock : public HostClock
{
public:
    // Multiplying before dividing keeps the error below one nanosecond at any frame: frame 1 gives
    // 16666666 and frame 3 gives exactly 50000000, whereas adding 16666666 three times would end
    // at 49999998.
    uint64_t GetTicks() const override { return m_Frame * 1000000000ull / 60ull; }
    void GetTimebase(uint32_t& numerator, uint32_t& denominator) const override
    {
        // A ratio of 1/1 says that a tick is already one nanosecond.
        numerator = 1;
        denominator = 1;
    }
    uint64_t m_Frame = 0;
};
FrameClock g_Clock;

// CRC-32 of the name's bytes without the final zero. States and parameters get their IDs from it,
// and StateOf compares against the same values, so the builder and the reader must go on sharing
// this function.
uint32_t Hash(const char* name) { return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name)))); }

// The position in this table matters: it is the clip's index and the distance its pose moves.
// "playerIdle" has to stay first, since index 0 is the looping clip and the destination of the
// transitions back.
const char* const kFigureStates[] = {"playerIdle", "playerSpell1Charge", "playerSpell2Charge", "playerSpell1Shoot", "castDice",
    "playerHurt", "defeated"};
} // namespace

ScriptString* T(const char* text) { return ScriptStringNew(text); }
// Copies into a std::string before the temporary conversion result goes away. As the copy is made
// from a C string, it ends at the first zero byte.
std::string U(ScriptString* text) { return ScriptStringToUtf8(text).c_str(); }

namespace
{
// The global managers the frames need, made once when the process has none.
void EnsureManagers()
{
    struct Slot
    {
        int slot;
        int classID;
    };
    const Slot slots[] = {{kTimeManagerSlot, TimeManager::kClassID}, {kDelayedCallManagerSlot, DelayedCallManager::kClassID},
        {kResourceManagerSlot, ResourceManager::kClassID}, {kTagManagerSlot, TagManager::kClassID},
        {kInputManagerSlot, InputManager::kClassID}, {kPhysics2DSettingsSlot, Physics2DSettings::kClassID},
        {kAudioManagerSlot, AudioManager::kClassID}};
    for (const Slot& s : slots)
    {
        // A manager that is already in its slot is kept, so from the second test on this loop
        // normally changes nothing.
        if (GetManagerTable().GetManagerIfExists(s.slot) != nullptr)
            continue;
        ::Object* manager = ::Object::Produce(s.classID, 0, kMemBaseObject, kCreateObjectDefault);
        // ASSERT_NE leaves the enclosing function on failure, so that function has to return void.
        // The class ID in the message tells which manager could not be made.
        ASSERT_NE(manager, nullptr) << s.classID;
        // The manager goes into its slot before it is awakened, so a lookup during the awakening
        // already finds it.
        GetManagerTable().SetManager(s.slot, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // The game's tags; the built-in ones (MainCamera among them) come with every read.
    const std::vector<std::string> tags = {"inventory", "spellIcons", "animatingBG", "items", "inventorySlot", "dungeonBTN", "sfxObject",
        "audioObject", "node", "UI", "baseBTN", "logicHolder", "frontEndOptionBTNs", ""};
    // One unknown tag is enough to read the whole list again. The empty entry is no tag to look
    // up, so it is skipped in this test but still passed on with the list.
    bool defined = true;
    for (const std::string& tag : tags)
        defined = defined && (tag.empty() || StringToTag(tag) != -1);
    if (!defined)
    {
        // Of the 32 layers only number 0 gets a name; the others stay empty strings.
        std::vector<std::string> layers(32);
        layers[0] = "Default";
        SortingLayerEntry defaultLayer;
        defaultLayer.name = "Default";
        static_cast<TagManager&>(GetManagerTable().GetManager(kTagManagerSlot)).ReadTagsLayersAndSortingLayers(tags, layers, {defaultLayer});
    }
}
} // namespace

void BattleTestScene::SetUp()
{
    EnsureManagers();
    // The comma expression behind this flag ends in true, so the check confirms that the static
    // initialiser has run, not what the installers returned.
    ASSERT_TRUE(g_ModulesInstalled);
    // The frame goes back to 0 and the clock is attached before the time manager is reset, so that
    // the reset starts from the test clock and not from where the last test stopped.
    g_Clock.m_Frame = 0;
    SetHostClock(&g_Clock);
    GetTimeManager().ResetTime();
    // The scripts' draws start from the same seed in every test, so a
    // test plays the same every run, alone or after others.
    SeedScriptRandomGenerator(1);
    // Owned by the fixture until TearDown, because FigureController and MakeDemonBoss add their
    // data to it during the test.
    m_Builder = new DataFolderBuilder();
}

void BattleTestScene::TearDown()
{
    for (uint32_t handle : m_Handles)
    {
        auto* object = static_cast<TE::Object*>(ScriptGCHandleGetTarget(handle));
        // The object may be gone already, destroyed by the test or along with its parent. Its
        // handle is still freed below.
        if (TE::Object::op_Implicit(object))
        {
            // Objects from Prefab are marked persistent; the mark is taken off so that they are
            // destroyed like the scene's other objects.
            ScriptingObjectToObject<::Object>(object).SetIsPersistent(false);
            TE::Object::DestroyImmediateNow(object);
        }
        ScriptGCHandleFree(handle);
    }
    m_Handles.clear();
    // What the test's scripts made: copies of prefabs, effects, numbers.
    ScriptArrayOf<TE::Object*>* left = TE::Object::FindObjectsOfType(TE::TypeOf<TE::GameObject>());
    // The array was filled before the loop began, so each entry is tested again: destroying a
    // parent also takes its children, which may come later in the array. Persistent objects are
    // left alone.
    for (uintptr_t i = 0; i < ScriptArrayLength(left); ++i)
        if (TE::Object::op_Implicit(left->Data()[i]) && !ScriptingObjectToObject<::Object>(left->Data()[i]).IsPersistent())
            TE::Object::DestroyImmediateNow(left->Data()[i]);
    // Objects destroyed at the end of a frame go with one more frame.
    PlayerLoop(true, false, nullptr);
    // The builder goes after the objects and the last frame, as the animators use controllers made
    // through it. The cached controller pointer is cleared with it, so the next test builds its
    // own.
    delete m_Builder;
    m_Builder = nullptr;
    m_FigureController = nullptr;
    SetHostClock(nullptr);
}

// Creates the object through the script API and keeps a handle to it, so that TearDown can reach
// it even if the test drops the pointer. A null parent leaves it at the root.
TE::GameObject* BattleTestScene::Make(const char* name, TE::GameObject* parent)
{
    auto* object = static_cast<TE::GameObject*>(ScriptObjectNew(ScriptClassSlot<TE::GameObject>::klass));
    object->ConstructWithName(T(name));
    m_Handles.push_back(ScriptGCHandleNew(object, true));
    if (parent != nullptr)
        object->get_transform()->set_parent(parent->get_transform());
    return object;
}

// Looks the class up by its script name. The result has the base type, so callers cast it to the
// class they named.
TE::Component* BattleTestScene::AddEngine(TE::GameObject* object, const char* className)
{
    ScriptClass* klass = ScriptClassFromName(ScriptImageFind("TevloEngine"), "TevloEngine", className);
    EXPECT_NE(klass, nullptr) << className;
    return static_cast<TE::Component*>(object->AddComponent(TE::TypeObjectOfClass(klass)));
}

// The path serves as both the object's name and its key in the resource manager. Callers add
// components and children after the object has been registered, through the pointer returned here.
TE::GameObject* BattleTestScene::Prefab(const char* path)
{
    TE::GameObject* object = Make(path);
    object->SetActive(false);
    // Marked as an asset, it stays out of the scene; its copies are active.
    ::GameObject& native = ScriptingObjectToObject<::GameObject>(object);
    native.SetIsPersistent(true);
    native.SetActive(true);
    GetResourceManager().AddAsset(path, &native);
    return object;
}

void BattleTestScene::SetTag(TE::GameObject* object, const char* tag) { object->set_tag(T(tag)); }

// Sets the world position with z at 0. For a child the numbers are therefore not an offset from
// its parent.
void BattleTestScene::Place(TE::GameObject* object, float x, float y) { object->get_transform()->set_position(TE::Vector3{x, y, 0.0f}); }

void BattleTestScene::Frames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The clock moves before the loop runs, so each pass sees 1/60 s of new time; Frames(60)
        // plays one second. A failed pass ends the run early, and a count of zero or less does
        // nothing.
        ++g_Clock.m_Frame;
        ASSERT_TRUE(PlayerLoop(true, false, nullptr));
    }
}

// Only script exceptions are caught; other C++ exceptions pass through. The failure is not fatal,
// so the test continues after the call, with the rest of the code block skipped.
void BattleTestScene::Script(const std::function<void()>& code)
{
    try
    {
        code();
    }
    catch (const ScriptException& e)
    {
        ADD_FAILURE() << "script exception: " << ScriptExceptionGetMessage(e.Get()).c_str() << "\n"
                      << ScriptExceptionGetStackTrace(e.Get()).c_str();
    }
}

double BattleTestScene::Now() const { return GetTimeManager().GetCurTime(); }

characterBehavior* BattleTestScene::MakeDemonBoss()
{
    AnimatorController* controller = GameData::AddGameControllers(*m_Builder, "sharedassets0.assets")["DemonBoss"];
    EXPECT_NE(controller, nullptr);
    TE::GameObject* figure = Make("DemonBoss");
    auto* animator = static_cast<TE::Animator*>(AddEngine(figure, "Animator"));
    ScriptingObjectToObject<::Animator>(animator).SetRuntimeAnimatorController(controller);
    characterBehavior* boss = Add<characterBehavior>(figure);
    boss->myAnimator = animator;
    boss->castPoint = Make("castPoint", figure);
    TE::GameObject* holder = Make("chargeHolder", figure);
    // A world position: the figure is not placed in this method, so a test that moves the boss
    // later moves the holder with it as its child.
    Place(holder, 1.1f, 0.4f);
    boss->bossChargeDeathChargeHolder = holder;
    TE::ParticleSystem** charges[] = {&boss->bossChargeDeathChargeUp1, &boss->bossChargeDeathChargeUp2, &boss->bossChargeDeathChargeUp3};
    for (TE::ParticleSystem** charge : charges)
        *charge = static_cast<TE::ParticleSystem*>(AddEngine(Make("charge", holder), "ParticleSystem"));
    // The death behaviour sits on the animator's own object and gets a reference back to the boss
    // script.
    Add<bossDeathBehavior>(figure)->theBossScript = boss;
    return boss;
}

std::vector<TE::GameObject*> BattleTestScene::Tagged(const char* tag)
{
    std::vector<TE::GameObject*> objects;
    ScriptArrayOf<TE::GameObject*>* tagged = TE::GameObject::FindGameObjectsWithTag(T(tag));
    for (uintptr_t i = 0; i < ScriptArrayLength(tagged); ++i)
        objects.push_back(tagged->Data()[i]);
    return objects;
}

void BattleTestScene::TapScreenAt(Vector2f point)
{
    InputManager& input = static_cast<InputManager&>(GetManagerTable().GetManager(kInputManagerSlot));
    input.SetMousePosition(point);
    // Two passes, press then release, each sending the messages before its frame runs. A tap
    // therefore takes two frames, or 1/30 s, and the pointer stays at the point afterwards.
    for (bool down : {true, false})
    {
        input.SetKeyState(kMouseButtonKeyCode, down);
        Script([] { TE::SendMouseEvents::DoSendMouseEvents(0, 1); });
        Frames(1);
    }
}

void BattleTestScene::AddBox(TE::GameObject* object, float w, float h)
{
    std::string error;
    auto* box = dynamic_cast<::BoxCollider2D*>(AddComponentFromName(ScriptingObjectToObject<::GameObject>(object), "BoxCollider2D", &error));
    ASSERT_NE(box, nullptr) << error;
    box->m_Size = b2Vec2(w, h);
    // The size was written straight into the field, so the collider's shape has to be rebuilt to
    // take it on.
    box->Recreate(false, nullptr);
}

void BattleTestScene::AddSpriteEffectPrefab()
{
    TE::GameObject* effect = Prefab("spriteEffect");
    spriteEffectBehavior* effects = Add<spriteEffectBehavior>(effect);
    TE::GameObject* frames = Make("animated", effect);
    AddEngine(frames, "SpriteRenderer");
    // The renderer and the animator are on the child, while the effect script is on the root, so
    // the two scripts are linked in both directions by hand.
    effects->myAnimator = static_cast<TE::Animator*>(AddEngine(frames, "Animator"));
    Add<spriteAnimatorBehavior>(frames)->mySpriteScript = effects;
}

AnimatorController* BattleTestScene::FigureController()
{
    // Built at the first call in a test and reused by later ones, so that the figures share one
    // controller and the data is added only once.
    if (m_FigureController != nullptr)
        return m_FigureController;
    AnimatorControllerDescription description;
    description.name = "battleCharacter";
    kinetra::StateMachineDescription machine;
    uint32_t index = 0;
    for (const char* state : kFigureStates)
    {
        AnimationClipDescription clip;
        clip.name = state;
        clip.loopTime = index == 0;
        ClipVector3Curve pose;
        pose.path = "Body";
        // Each clip moves "Body" along x from 0 to its own index within half a second, which makes
        // the playing clip visible in the position: "playerHurt", index 5, ends at x = 5, while
        // idle stays at 0.
        KeyframeTpl<Vector3f> from(0.0f, Vector3f(0, 0, 0)), to(0.5f, Vector3f(float(index), 0, 0));
        pose.curve.AddKey(from);
        pose.curve.AddKey(to);
        clip.positions = {pose};
        description.clips.push_back(AddAnimationClip(*m_Builder, "sharedassets0.assets", clip));
        kinetra::StateDescription s = kinetra::MakeClipState(Hash(state), index + 1, index, index == 0);
        // Every action goes back to idle when its clip ends; the defeat holds.
        if (index != 0 && std::strcmp(state, "defeated") != 0)
        {
            kinetra::TransitionDescription back;
            back.destination = 0;
            // The exit time of 1.0 stands for one full play of the clip, here 0.5 s or 30 frames.
            // Destination 0 is "playerIdle".
            back.conditions = {{kinetra::kConditionExitTime, 0, 0.0f, 1.0f}};
            s.transitions = {back};
        }
        machine.states.push_back(s);
        description.names.push_back(state);
        ++index;
    }
    // The parameters are declared as bools, but the transitions above test only the exit time, so
    // setting one does not change the state by itself.
    for (const char* parameter : {"transitionToSpell1", "transitionToSpell2", "backToIdle"})
    {
        description.controller.parameters.push_back({Hash(parameter), kinetra::kBoolType});
        description.names.push_back(parameter);
    }
    description.controller.stateMachines = {machine};
    description.controller.layers = {kinetra::LayerDescription()};
    m_FigureController = AddAnimatorController(*m_Builder, "sharedassets0.assets", description);
    EXPECT_NE(m_FigureController, nullptr);
    return m_FigureController;
}

// Returns "" when the figure has no animator or layer 0 gives no state, and "?" when a state is
// playing whose name is not in kFigureStates. Only hashes can be compared, as the state info holds
// no text.
std::string BattleTestScene::StateOf(TE::GameObject* figure)
{
    ::GameObject& native = ScriptingObjectToObject<::GameObject>(figure);
    auto* animator = native.QueryComponentOfType<::Animator>();
    ::AnimatorStateInfo info;
    if (animator == nullptr || !animator->GetAnimatorStateInfo(0, false, info))
        return "";
    for (const char* state : kFigureStates)
        if (info.nameID == Hash(state))
            return state;
    return "?";
}
