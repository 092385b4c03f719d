/*
 * Checks how script objects come to life and end: scriptable objects made from a type, by name,
 * through the script API or by a bare constructor call, then delayed destruction, method lookup by
 * class name and the text of logged exceptions. Objects made through the class's helpers have
 * their instance IDs noted, and TearDown destroys those that are still alive. Script callbacks
 * leave event names that Take() returns and clears, so a test compares them right after the step
 * that caused them. Log output is counted by a LogCapture, which has to exist before the call
 * under test.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptInvoke.h"
#include "Runtime/Mono/ScriptMessageCache.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Backend/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/ScriptComponentFixture.h"
#include "Tools/TestMain/LogCapture.h"

namespace
{
class ScriptObjectLifetimeTest : public ScriptComponentFixture
{
protected:
    // Objects are looked up by instance ID because a test may already have destroyed some of them;
    // the lookup then gives null and the ID is skipped. The base TearDown runs last, so the
    // objects end while the fixture is still up.
    void TearDown() override
    {
        for (int id : m_Made)
            if (Object* object = Object::FindObjectByInstanceID(id))
                Object::DestroyImmediate(object);
        // A full walk lets the script manager forget destroyed assets.
        FindMonoScriptByClassName("");
        ScriptComponentFixture::TearDown();
    }
    // Notes the component behind a managed object for TearDown and hands it back. If the
    // conversion finds no component, null is returned and nothing is noted.
    MonoBehaviour* Track(ScriptingObjectPtr instance)
    {
        MonoBehaviour* behaviour = ScriptingObjectToObjectOrNull<MonoBehaviour>(instance);
        if (behaviour != nullptr)
            m_Made.push_back(behaviour->GetInstanceID());
        return behaviour;
    }
    // Makes a script asset for a test class. With withClass false the asset can still be found by
    // its name but has no class, which is how a script that did not compile looks to the by-name
    // creation.
    MonoScript* Script(TestScript which, bool withClass = true)
    {
        MonoScript* script = MonoScript::CreateForClass(GetTestScriptClass(which));
        // The test manager does not list this assembly: the class is given directly.
        script->SetClass(withClass ? GetTestScriptClass(which) : nullptr);
        m_Made.push_back(script->GetInstanceID());
        return script;
    }
    // The end state that the creation paths share, whichever way the object was made. The null
    // check is an ASSERT because the lines below it dereference the pointer.
    static void ExpectScriptableObject(MonoBehaviour* behaviour)
    {
        ASSERT_NE(behaviour, nullptr);
        EXPECT_LT(behaviour->GetInstanceID(), 0);
        EXPECT_EQ(behaviour->GetGameObjectPtr(), nullptr);
        EXPECT_EQ(behaviour->GetScriptType(), kScriptStatusScriptableObject);
        EXPECT_TRUE(behaviour->IsAwakeCalled());
    }

    // Filled by Track and Script. An ID stays in the list after its object is gone.
    std::vector<int> m_Made;
};

TEST_F(ScriptObjectLifetimeTest, CreatedFromTypeIsAnAwokenRunTimeObjectThatFindListsAndDestroyEnds)
{
    ScriptingClassPtr klass = GetTestScriptClass(TestScript::Scriptable);
    // Capturing starts before the creation, so a warning from the managed constructor would show
    // up in the count below.
    LogCapture log;
    ScriptingObjectPtr instance = CreateScriptableObjectFromType(ScriptingClassToSystemType(klass));
    MonoBehaviour* behaviour = Track(instance);
    ExpectScriptableObject(behaviour);
    EXPECT_EQ(ScriptingObjectGetClass(instance), klass);
    EXPECT_EQ(Take(), (Events{"Config.Awake", "Config.OnEnable"}));
    // The managed constructor ran and saw its component already there.
    EXPECT_EQ(log.Count(), 0) << log.AllText();

    // A scriptable object has no game object and is still found.
    ScriptingArrayPtr found = FindObjectsOfTypeFromScript(ScriptingClassToSystemType(klass), 1);
    ASSERT_EQ(ScriptingArrayGetLength(found), 1);
    EXPECT_EQ(ScriptingArrayGetPointerElement(found, 0), instance);

    // Read now, because the pointer must not be used once the object is destroyed.
    const int id = behaviour->GetInstanceID();
    DestroyObjectImmediateFromScript(behaviour, false);
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    EXPECT_EQ(Take(), (Events{"Config.OnDisable", "Config.OnDestroy"}));
    // There is no expectation on this call: a null object just has to be accepted.
    DestroyObjectImmediateFromScript(nullptr, true);

    EXPECT_EQ(CreateScriptableObjectFromType(nullptr), nullptr);
}

// The three failures differ in how far the creation gets: no script of that name, a script whose
// class is not a ScriptableObject, and a script that has no class at all. Each one gives null and
// exactly one logged error.
TEST_F(ScriptObjectLifetimeTest, CreatedByNameNeedsAScriptOfAScriptableObjectClass)
{
    Script(TestScript::Plain);
    MonoScript* broken = Script(TestScript::Scriptable, false);
    struct Case
    {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"NoSuchAsset", "Instance of NoSuchAsset couldn't be created because there is no script with that name."},
        {"PlainScript",
            "Instance of PlainScript couldn't be created. The the script class needs to derive from ScriptableObject."},
        {"ConfigAsset", "Instance of ConfigAsset couldn't be created. All script needs to successfully compile first!"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(CreateScriptableObjectByName(c.name), nullptr) << c.name;
        ASSERT_EQ(log.Count(), 1) << c.name;
        EXPECT_EQ(log.LogEntries()[0].text, c.error);
        // The mode is a set of flags, so the error bit is masked out instead of comparing the
        // whole value.
        EXPECT_NE(log.LogEntries()[0].mode & kLogModeError, 0);
    }
    // The asset without a class answers to the same name as the good one made next. It is
    // destroyed, and the walk drops it from the script manager, so that the next "ConfigAsset"
    // lookup can only meet the new script.
    Object::DestroyImmediate(broken);
    FindMonoScriptByClassName("");

    MonoScript* script = Script(TestScript::Scriptable);
    MonoBehaviour* behaviour = Track(CreateScriptableObjectByName("ConfigAsset"));
    ExpectScriptableObject(behaviour);
    EXPECT_EQ(behaviour->GetScript(), script);
    EXPECT_EQ(Take(), (Events{"Config.Awake", "Config.OnEnable"}));
}

// The two entry points fail in different ways: an unknown name logs and returns null, while a null
// type raises an exception, unlike CreateScriptableObjectFromType, which returns null for it.
TEST_F(ScriptObjectLifetimeTest, ScriptApiReachesTheCreationCalls)
{
    LogCapture log;
    EXPECT_EQ(TevloEngine::ScriptableObject::CreateInstance(ScriptStringNew("NoSuchAsset")), nullptr);
    EXPECT_TRUE(log.Contains("Instance of NoSuchAsset couldn't be created because there is no script with that name."));
    EXPECT_EQ(RaisedBy([] { TevloEngine::ScriptableObject::CreateInstanceOfType(nullptr); }),
        "System.NullReferenceException: (null)");
    auto* type = static_cast<ScriptTypeObject*>(ScriptingClassToSystemType(GetTestScriptClass(TestScript::Scriptable)));
    MonoBehaviour* behaviour = Track(TevloEngine::ScriptableObject::CreateInstanceOfType(type));
    ExpectScriptableObject(behaviour);
}

// Does in two steps what `new` does in script: ScriptingObjectNew allocates without running a
// constructor, then the default constructor runs, finds no component behind the object, warns and
// has one made.
TEST_F(ScriptObjectLifetimeTest, NewOnAScriptableObjectClassWarnsAndGivesItAComponent)
{
    ScriptingClassPtr klass = GetTestScriptClass(TestScript::Scriptable);
    ScriptingObjectPtr made = ScriptingObjectNew(klass);
    ASSERT_NE(made, nullptr);
    LogCapture log;
    ScriptingObjectPtr exception = nullptr;
    ScriptingObjectRunDefaultConstructor(made, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_EQ(log.Count(), 1);
    // The warning carries the script frame that made the object.
    EXPECT_EQ(log.LogEntries()[0].text,
        "Behaviours.ConfigAsset must be instantiated using the ScriptableObject.CreateInstance method instead of new ConfigAsset.\n"
        "TevloEngine.ScriptableObject:.ctor()");
    MonoBehaviour* behaviour = Track(made);
    ExpectScriptableObject(behaviour);
    EXPECT_EQ(behaviour->GetInstance(), made);
    EXPECT_EQ(Take(), (Events{"Config.Awake", "Config.OnEnable"}));

    // A second call finds the component and does nothing.
    CreateScriptableObjectForConstructor(made);
    // The capture from the constructor call is still open, so a repeated warning would make this
    // 2.
    EXPECT_EQ(log.Count(), 1);
}

// The object has to outlive the call and be gone after one frame. The pending "Ping" shows that
// destruction also drops scheduled invokes: the first frame ends the object, and the later one
// gives the invoke a chance to fire, yet no event is recorded.
TEST_F(ScriptObjectLifetimeTest, DestroyWithANaNDelayWaitsForTheNextPass)
{
    ScriptFrameDriver driver;
    GameObject& go = Make("NaN");
    MonoBehaviour* b = AddScript(go, TestScript::Plain);
    const int id = b->GetInstanceID();
    DestroyObjectFromScript(id, std::nanf(""));
    // NaN is no zero delay: nothing is disabled at once.
    EXPECT_TRUE(b->GetEnabled());
    ScheduleInvokeByName(b, "Ping", 0.5f, 0.0f);
    driver.Frame();
    EXPECT_EQ(Object::FindObjectByInstanceID(id), nullptr);
    driver.Frame(1.0);
    EXPECT_TRUE(Take().empty());
}

// The last argument of FindMethodByClassName narrows the search. CompareBaseObjects is found with
// 2 but not with 1, and CheckNullArgument is refused with 4 although the lookup without such an
// argument finds it.
TEST_F(ScriptObjectLifetimeTest, MethodsByClassNameSearchTheParents)
{
    const char* dll = "TevloEngine.dll";
    const char* ns = "TevloEngine";
    ScriptingMethodPtr getName = FindMethodByClassName(dll, ns, "GameObject", "get_name", 1 | 4);
    ASSERT_NE(getName, nullptr);
    // A search begun at GameObject has to end at the very same method as one begun at Object, not
    // at a copy.
    EXPECT_EQ(getName, FindMethodInClassHierarchy(FindScriptingClass(dll, ns, "Object"), "get_name", 0));
    // Only this class: the parent's method is not seen.
    EXPECT_EQ(FindMethodByClassName(dll, ns, "GameObject", "get_name", 8), nullptr);
    EXPECT_EQ(FindMethodByClassName(dll, ns, "GameObject", "CompareBaseObjects", 1), nullptr);
    EXPECT_NE(FindMethodByClassName(dll, ns, "GameObject", "CompareBaseObjects", 2), nullptr);
    EXPECT_EQ(FindMethodByClassName(dll, ns, "GameObject", "CheckNullArgument", 4), nullptr);
    EXPECT_NE(FindMethodInClassByName(dll, ns, "GameObject", "CheckNullArgument"), nullptr);
    // An unknown class gives null from both lookups, just as an unknown method does.
    EXPECT_EQ(FindMethodInClassByName(dll, ns, "NoSuchClass", "get_name"), nullptr);
    EXPECT_EQ(FindMethodByClassName(dll, ns, "NoSuchClass", "get_name", 0), nullptr);
}

TEST_F(ScriptObjectLifetimeTest, ExceptionLogPutsThePrefixBeforeTheMessage)
{
    ScriptingObjectPtr exception = ScriptExceptionNew(ScriptGetCorlibImage(), "System", "ArgumentException", "bad value");
    ASSERT_NE(exception, nullptr);
    LogCapture log;
    LogScriptingException(exception, 77, "Callback: ");
    LogScriptingException(exception, 0, "");
    ASSERT_EQ(log.Count(), 2);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    // Whatever follows the message, such as a stack trace, is left unchecked.
    EXPECT_EQ(log.LogEntries()[0].text.rfind("Callback: ArgumentException: bad value", 0), 0u) << log.LogEntries()[0].text;
    EXPECT_EQ(log.LogEntries()[0].instanceID, 77);
    EXPECT_EQ(log.LogEntries()[1].text.rfind("ArgumentException: bad value", 0), 0u) << log.LogEntries()[1].text;
    EXPECT_EQ(LogModeToLogType(log.LogEntries()[0].mode), kLogTypeException);
}
} // namespace
