/*
 * Runs a tour of the script API from ApiTour::Start, logging each result as text. Start does the
 * immediate checks, then leaves two sequences running over later frames: a ticker driven by timed
 * calls and a coroutine written as a hand-made enumerator. Both end by calling Finished on the
 * driver, and its Update asks the player to quit once the count reaches two. If either sequence
 * fails to report, that count is not reached and the player keeps running.
 */
#include "Tools/DefaultScripts/ApiTourScripts.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

void Say(const char* prefix, const std::string& text) { LogString(std::string(prefix) + text); }
void Tour(const std::string& text) { Say("ApiTour: ", text); }
void Tick(const std::string& text) { Say("ApiTourTick: ", text); }
void Steps(const std::string& text) { Say("ApiTourCoroutine: ", text); }

ScriptString* S(const char* text) { return ScriptStringNew(text); }
// The temporary UTF-8 text lives until the returned string has been built from it, so the pointer
// does not outlast its buffer.
std::string Text(ScriptString* s) { return s != nullptr ? ScriptStringToUtf8(s).c_str() : "null"; }
// Tests the object with the engine's own conversion before asking for its name, so a failed lookup
// prints "null" instead of being dereferenced.
std::string NameOf(TevloEngine::Object* o) { return TevloEngine::Object::op_Implicit(o) ? Text(o->get_name()) : "null"; }

// A scriptable object whose private fields are serialized through their
// records, one of them an engine value type; the scratch field is not.
struct TourSettings : ScriptableObject
{
    int32_t m_Lives;
    float speed;
    Vector3 m_Spawn;
    int32_t m_Scratch;
};

// Has no code of its own; the record attached in RegisterClasses is what limits it to one per game
// object.
struct TourEngine : MonoBehaviour
{
};
// Adding the body pulls the engine in first.
struct TourBody : MonoBehaviour
{
};

// Logs the receiving object's name with the text, so the output tells which objects a message
// reached.
struct TourListener : MonoBehaviour
{
    void Hear(ScriptString* value) { Tour(NameOf(get_gameObject()) + " heard " + Text(value)); }
};

// Beats three times, then removes itself (which ends the repeats).
struct TourTicker : MonoBehaviour
{
    // Beats counted so far, from 0 to 3; at 3 further beats are ignored.
    int32_t m_Count;
    void Once() { Tick("once"); }
    void Beat()
    {
        // A late first frame catches up on every missed beat before the
        // removal takes effect at its end; only the first three count.
        if (m_Count == 3)
            return;
        ++m_Count;
        Tick("beat " + std::to_string(m_Count));
        // Removal is also how this sequence ends: OnDestroy reports to the driver, so without this
        // call the player would not quit.
        if (m_Count == 3)
            TevloEngine::Object::Destroy(this, 0.0f);
    }
    // Defined after ApiTour, because its body needs that type complete.
    void OnDestroy();
};

struct ApiTour;

// The coroutine bodies as a small state machine: `program` picks the body,
// `step` the place inside it.
struct TourSteps : ScriptObject
{
    // 0 is the outer sequence, 1 the inner one it waits for, and any other value ends at once.
    int32_t program;
    // Make does not set this, so it relies on new script objects starting zeroed.
    int32_t step;
    ApiTour* owner;
    // What the coroutine waits for after a step that returned true.
    ScriptObject* current;
    bool MoveNext();
    ScriptObject* get_Current() { return current; }
};

struct ApiTour : MonoBehaviour
{
    // Counts finished sequences up to 2; 3 means that the quit has already been handled.
    int32_t m_Finished;

    // Builds an enumerator for one body. The cast holds because RegisterClasses gives TourSteps
    // the enumerator interface; the owner lets a body start further coroutines and report its end.
    IEnumeratorObject* Make(int32_t program)
    {
        auto* e = static_cast<TourSteps*>(ScriptObjectNew(ScriptClassSlot<TourSteps>::klass));
        e->program = program;
        e->owner = this;
        return reinterpret_cast<IEnumeratorObject*>(e);
    }
    IEnumeratorObject* Outer() { return Make(0); }

    void Start();
    void Update()
    {
        // Both timed sequences report here; the player quits after both.
        if (m_Finished == 2)
        {
            // Leaving 2 keeps later frames from logging and quitting again.
            m_Finished = 3;
            Tour("done");
            // Without an input manager "done" is still logged, but no quit is requested.
            if (InputManager* input = GetInputManagerPtr())
                input->QuitApplication();
        }
    }
    void Finished() { ++m_Finished; }
};

// Advances one step per call. Returning true suspends the sequence on `current`, returning false
// ends it.
bool TourSteps::MoveNext()
{
    // Raised before the switch, so the first call lands in case 1.
    ++step;
    // Clears the last step's wait; a step that sets nothing then yields null.
    current = nullptr;
    if (program == 0)
    {
        switch (step)
        {
        case 1: Steps("outer 1"); return true; // null: next frame
        case 2:
        {
            Steps("outer 2");
            auto* wait = static_cast<WaitForSeconds*>(ScriptObjectNew(ScriptClassSlot<WaitForSeconds>::klass));
            wait->Construct(0.0f);
            current = wait;
            return true;
        }
        case 3:
            Steps("outer 3");
            // Yielding the started coroutine holds the outer one until the inner has ended, so
            // "inner done" is logged before "outer 4".
            current = owner->StartCoroutine(owner->Make(1));
            return true;
        case 4:
            Steps("outer 4");
            // A value of no known kind waits one frame.
            current = ScriptStringNew("not a yield instruction");
            return true;
        default:
            Steps("outer done");
            // Reports for the whole chain, since the outer body gets here after the inner one has
            // finished.
            owner->Finished();
            return false;
        }
    }
    if (program == 1)
    {
        switch (step)
        {
        case 1:
            Steps("inner 1");
            current = ScriptObjectNew(ScriptClassSlot<WaitForFixedUpdate>::klass);
            return true;
        case 2:
            Steps("inner 2");
            current = ScriptObjectNew(ScriptClassSlot<WaitForEndOfFrame>::klass);
            return true;
        // Does not call Finished: the outer body reports for both, and a second report would push
        // the count past 2 with the ticker's.
        default: Steps("inner done"); return false;
        }
    }
    // Program 2 ends within its first step.
    return false;
}

void ApiTour::Start()
{
    // A hierarchy.
    auto* root = static_cast<GameObject*>(ScriptObjectNew(ScriptClassSlot<GameObject>::klass));
    // ScriptObjectNew only makes the script object; this constructor call is what sets up the game
    // object with its name.
    root->ConstructWithName(S("TourRoot"));
    auto* child = static_cast<GameObject*>(ScriptObjectNew(ScriptClassSlot<GameObject>::klass));
    child->ConstructWithName(S("TourChild"));
    ScriptNullCheck(child->get_transform())->SetParent(root->get_transform(), false);
    Tour("found " + NameOf(GameObject::Find(S("TourRoot/TourChild"))) + " under " + NameOf(GameObject::Find(S("TourRoot"))));
    Tour("empty path finds " + NameOf(GameObject::Find(S(""))));

    // Components: required ones come along, a second disallowed one does not.
    TourBody* body = root->AddComponent<TourBody>();
    // Asking for TourBody alone should also give TourEngine, through the required-component record
    // on TourBody.
    Tour(std::string("body added: ") + (body != nullptr ? "yes" : "no") +
         ", engine pulled in: " + (root->GetComponent<TourEngine>() != nullptr ? "yes" : "no"));
    // The root already has an engine by now, so the disallow-multiple record should make this
    // return null.
    TourEngine* second = root->AddComponent<TourEngine>();
    Tour(std::string("second engine: ") + (second != nullptr ? "added" : "refused"));
    // With the engine pulled in and the second one refused, this is three: the transform,
    // TourEngine and TourBody.
    Tour("components on root: " + std::to_string(ScriptArrayLength(root->GetComponents<Component>())));

    // Messages up and down.
    root->AddComponent<TourListener>();
    child->AddComponent<TourListener>();
    // A sent message goes to scripts on the child itself; the broadcast after it starts at the
    // root and goes down, so both listeners hear it.
    child->SendMessage(S("Hear"), S("up"), SendMessageOptions::RequireReceiver);
    root->BroadcastMessage(S("Hear"), S("down"), SendMessageOptions::RequireReceiver);
    // A broadcast skips inactive objects, so the next message should be heard by the root alone.
    child->SetActive(false);
    root->BroadcastMessage(S("Hear"), S("past an inactive child"), SendMessageOptions::DontRequireReceiver);
    child->SetActive(true);

    // Resources: case does not matter; escaping paths find nothing.
    auto* text = static_cast<TextAsset*>(Resources::Load(S("Tour/Greeting"), TypeOf<TextAsset>()));
    Tour("greeting: " + (text != nullptr ? Text(text->get_text()) : std::string("missing")) + " (" +
         std::to_string(text != nullptr ? ScriptArrayLength(text->get_bytes()) : 0) + " bytes)");
    auto* settings = static_cast<TourSettings*>(Resources::Load(S("tour/settings"), TypeOf<TourSettings>()));
    if (settings != nullptr)
    {
        char line[160];
        // Scratch is not serialized, so it shows the field's default and not a value from the
        // asset. The size limit cuts an overlong line short.
        std::snprintf(line, sizeof(line), "settings: lives %d speed %.1f spawn (%.1f, %.1f, %.1f) scratch %d", settings->m_Lives,
            settings->speed, settings->m_Spawn.x, settings->m_Spawn.y, settings->m_Spawn.z, settings->m_Scratch);
        Tour(line);
    }
    else
        Tour("settings: missing");
    Tour("as any object: " + NameOf(Resources::LoadPath(S("tour/greeting"))));
    Tour("climbing path finds " + NameOf(Resources::LoadPath(S("tour/../tour/greeting"))));
    Tour("missing path finds " + NameOf(Resources::LoadPath(S("tour/nothing"))));
    ScriptableObject* unknown = ScriptableObject::CreateInstance(S("NoSuchTourClass"));
    Tour(std::string("unknown scriptable object: ") + (unknown != nullptr ? "made" : "null"));
    TourSettings* fresh = ScriptableObject::CreateInstance<TourSettings>();
    // Prints -1 when creation failed, which keeps that case apart from a real count of 0.
    Tour("fresh settings lives " + std::to_string(fresh != nullptr ? fresh->m_Lives : -1));

    // Timed calls and the coroutine chain run over the next frames.
    get_gameObject()->AddComponent<TourTicker>();
    // The ticker sits on the driver's own game object, which is how its OnDestroy finds ApiTour.
    TourTicker* ticker = get_gameObject()->GetComponent<TourTicker>();
    ticker->Invoke(S("Once"), 0.0f);
    // The interval is shorter than a usual frame, so several beats can fall into one frame; Beat
    // guards against the extra ones.
    ticker->InvokeRepeating(S("Beat"), 0.0f, 0.001f);
    Coroutine* outer = StartCoroutine(Outer());
    Tour(std::string("outer coroutine: ") + (outer != nullptr ? "running" : "null"));
    // Program 2 finishes inside this call, so the line shows what StartCoroutine returns for a
    // coroutine that is already over.
    Tour(std::string("instant coroutine: ") + (StartCoroutine(Make(2)) != nullptr ? "running" : "null"));
    MonoBehaviour::print(nullptr);
}

// The ticker reports its end to the driver.
void TourTicker::OnDestroy()
{
    Tick("ticker gone");
    // If the driver is no longer on the object there is nobody to tell, and the report is dropped.
    if (ApiTour* tour = get_gameObject() != nullptr ? get_gameObject()->GetComponent<ApiTour>() : nullptr)
        tour->Finished();
}

void RegisterClasses(ScriptImage* image)
{
    const ScriptCorlibClasses& corlib = ScriptGetCorlib();
    ScriptClass* monoBehaviour = ScriptClassSlot<MonoBehaviour>::klass;
    // A FieldRecord applies to the field named just before it. The private fields need the
    // serialize record to be stored, public `speed` does not, and data saved under the name
    // "lives" still loads into m_Lives.
    ScriptClassBuilder<TourSettings>(image, "", kApiTourSettingsClassName, ScriptClassSlot<ScriptableObject>::klass)
        .Field("m_Lives", &TourSettings::m_Lives, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .FieldRecord(FormerlySerializedAsRecord("lives"))
        .Field("speed", &TourSettings::speed)
        .Field("m_Spawn", &TourSettings::m_Spawn, kScriptFieldPrivate)
        .FieldRecord(SerializeFieldRecord())
        .Field("m_Scratch", &TourSettings::m_Scratch, kScriptFieldPrivate);
    ScriptClassBuilder<TourEngine>(image, "", "TourEngine", monoBehaviour).Record(DisallowMultipleComponentRecord());
    ScriptClassBuilder<TourBody>(image, "", "TourBody", monoBehaviour).Record(RequireComponentRecord(&ScriptClassOf<TourEngine>));
    // The name must match the "Hear" that Start sends, because messages find their method by text.
    ScriptClassBuilder<TourListener>(image, "", "TourListener", monoBehaviour).Method<&TourListener::Hear>("Hear");
    // Invoke and InvokeRepeating look up "Once" and "Beat" by these names, so renaming one here
    // means changing Start too.
    ScriptClassBuilder<TourTicker>(image, "", "TourTicker", monoBehaviour)
        .Field("m_Count", &TourTicker::m_Count, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&TourTicker::Once>("Once", kScriptMethodPrivate)
        .Method<&TourTicker::Beat>("Beat", kScriptMethodPrivate)
        .Method<&TourTicker::OnDestroy>("OnDestroy", kScriptMethodPrivate);
    // A plain script object, not a component; the two virtual methods are what the enumerator
    // interface calls to step it and read its wait.
    ScriptClassBuilder<TourSteps>(image, "", "TourSteps", corlib.objectClass)
        .Field("program", &TourSteps::program, kScriptFieldPrivate)
        .Field("step", &TourSteps::step, kScriptFieldPrivate)
        .Field("owner", &TourSteps::owner, kScriptFieldPrivate)
        .Field("current", &TourSteps::current, kScriptFieldPrivate)
        .Method<&TourSteps::MoveNext>("MoveNext", kScriptMethodPublic | kScriptMethodVirtual)
        .Method<&TourSteps::get_Current>("get_Current", kScriptMethodPublic | kScriptMethodVirtual)
        .Interface(corlib.enumeratorInterface);
    ScriptClassBuilder<ApiTour>(image, "", kApiTourClassName, monoBehaviour)
        .Field("m_Finished", &ApiTour::m_Finished, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&ApiTour::Start>("Start", kScriptMethodPrivate)
        .Method<&ApiTour::Update>("Update", kScriptMethodPrivate)
        .Method<&ApiTour::Finished>("Finished")
        .Method<&ApiTour::Outer>("Outer");
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterApiTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kApiTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kApiTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
