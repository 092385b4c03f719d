// Adding script components through the scripting hooks, with a small fake
// class model standing in for the script runtime.
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ScriptingObjectHooks.h"
#include "Runtime/Objects/Tests/ObjectModelFixture.h"
#include <gtest/gtest.h>
#include <cstring>
#include <map>

// One fake runtime class. The hooks read these fields at each call, so a test can bend a rule
// after SetUp by editing a field, as with m_Broken.validity.
struct ScriptClass
{
    const char* nameSpace;
    const char* name;
    ScriptClass* parent;
    // Handed back unchanged by getScriptValidity. Classes with 0 can be added here, while -2, -3
    // and -4 each lead to a refusal with its own message.
    int validity;
    Object* script;
    // The class whose single-inclusion rule applies, or null for no limit. Two classes that point
    // to the same one exclude each other.
    ScriptClass* disallowMultiple;
    std::vector<ScriptClass*> required;
};

namespace
{
// Written by the setScript hook and read by getComponentScriptClass. Keys are bare addresses, so
// TearDown empties the map before a later component can reuse one.
std::map<Component*, ScriptClass*> g_ComponentClasses;
std::vector<ScriptClass*> g_Classes;
bool g_DestroyOnCreate = false;

// Matches by address. Null comes back for a script of no registered class, and the validity and
// name hooks dereference the result, so they need a script that SetUp has registered.
ScriptClass* ClassOfScript(Object* script)
{
    for (ScriptClass* k : g_Classes)
        if (k->script == script)
            return k;
    return nullptr;
}

ScriptingObjectHooks MakeHooks()
{
    ScriptingObjectHooks h;
    h.findMonoScriptForClass = [](ScriptClass* k) { return k->script; };
    h.findScriptClassByName = [](const char* name) -> ScriptClass* {
        for (ScriptClass* k : g_Classes)
            if (k->script != nullptr && std::strcmp(k->name, name) == 0)
                return k;
        return nullptr;
    };
    h.getScriptValidity = [](Object* s) { return ClassOfScript(s)->validity; };
    h.isEditorScript = [](Object*) { return false; };
    h.getScriptName = [](Object* s) { return ClassOfScript(s)->name; };
    h.getScriptClass = [](Object* s) { return ClassOfScript(s); };
    // Walks up the parents starting with the class itself, so a class counts as its own subclass:
    // FastMover matches Mover in two steps, Mover matches itself at once.
    h.classIsSubclassOf = [](ScriptClass* k, ScriptClass* p) {
        for (ScriptClass* c = k; c != nullptr; c = c->parent)
            if (c == p)
                return true;
        return false;
    };
    h.getClassName = [](ScriptClass* k) { return k->name; };
    h.getClassNamespace = [](ScriptClass* k) { return k->nameSpace; };
    h.getComponentScriptClass = [](Component* c) -> ScriptClass* {
        auto it = g_ComponentClasses.find(c);
        return it == g_ComponentClasses.end() ? nullptr : it->second;
    };
    h.getParentTypeDisallowingMultipleInclusion = [](ScriptClass* k) { return k->disallowMultiple; };
    // Copies at most capacity entries and returns how many were copied. Null entries are copied
    // and counted too: Mover's four entries with a capacity of 2 give 2.
    h.getRequiredComponents = [](ScriptClass* k, ScriptClass** out, int capacity) {
        int n = 0;
        for (ScriptClass* r : k->required)
            if (n < capacity)
                out[n++] = r;
        return n;
    };
    h.setScript = [](Component* c, Object* script) {
        g_ComponentClasses[c] = ClassOfScript(script);
        if (g_DestroyOnCreate)
        {
            // The component leaves the game object's list before it is destroyed, so the list
            // keeps no pointer to it.
            c->GetGameObject().RemoveComponentAtIndex(c->GetGameObject().GetComponentIndex(c));
            Object::DestroyImmediate(c);
        }
    };
    return h;
}

class ScriptComponentRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureObjectModelInitialized();
        SetScriptingObjectHooks(MakeHooks());
        for (ScriptClass* k : {&m_Mover, &m_FastMover, &m_Helper, &m_Broken})
        {
            k->script = Object::Produce(EditorExtension::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
            g_Classes.push_back(k);
        }
        g_Classes.push_back(&m_EngineRigidbody);
        g_Classes.push_back(&m_NoScript);
        m_FastMover.parent = &m_Mover;
        m_Mover.disallowMultiple = &m_Mover;
        m_FastMover.disallowMultiple = &m_Mover;
        // Mixes the kinds of entry an add may meet: an engine class, a null, a class with a script
        // and one with neither.
        m_Mover.required = {&m_EngineRigidbody, nullptr, &m_Helper, &m_NoScript};
        m_Go = &CreateGameObjectWithComponentList("go", true, 0, "Transform", nullptr);
    }
    void TearDown() override
    {
        DestroyGameObjectForTest(*m_Go);
        for (ScriptClass* k : g_Classes)
            Object::DestroyImmediate(k->script);
        g_Classes.clear();
        g_ComponentClasses.clear();
        g_DestroyOnCreate = false;
        SetScriptingObjectHooks(ScriptingObjectHooks());
    }
    std::vector<int> ClassIDs() const
    {
        std::vector<int> ids;
        for (int i = 0; i < m_Go->GetComponentCount(); ++i)
            ids.push_back(m_Go->GetComponentClassIDAtIndex(i));
        return ids;
    }
    ScriptClass m_Mover{"", "Mover", nullptr, 0, nullptr, nullptr, {}};
    ScriptClass m_FastMover{"", "FastMover", nullptr, 0, nullptr, nullptr, {}};
    ScriptClass m_Helper{"", "Helper", nullptr, 0, nullptr, nullptr, {}};
    ScriptClass m_Broken{"", "Broken", nullptr, -3, nullptr, nullptr, {}};
    ScriptClass m_EngineRigidbody{"tevloENGINE", "Rigidbody", nullptr, 0, nullptr, nullptr, {}};
    ScriptClass m_NoScript{"", "Unknown", nullptr, 0, nullptr, nullptr, {}};
    GameObject* m_Go = nullptr;
};
}

TEST_F(ScriptComponentRulesTest, RequiredTypesAreAddedFirst)
{
    std::string error;
    // The list reads 4 for the transform, 54 for the rigidbody, 114 for Helper and 114 for Mover
    // itself, which comes last.
    Component* mover = AddComponentFromName(*m_Go, "Mover", &error);
    ASSERT_NE(mover, nullptr) << error;
    // The engine type resolves in any letter case of the namespace; the
    // script type brings its own script component; an unknown type is skipped.
    EXPECT_EQ(ClassIDs(), (std::vector<int>{4, 54, 114, 114}));
    EXPECT_EQ(g_ComponentClasses[m_Go->GetComponentPtrAtIndex(2)], &m_Helper);
    EXPECT_EQ(g_ComponentClasses[mover], &m_Mover);
}

TEST_F(ScriptComponentRulesTest, SingleInclusionIsEnforced)
{
    ASSERT_NE(AddComponentOfClassOrScript(*m_Go, 114, &m_FastMover, nullptr), nullptr);
    std::string error;
    EXPECT_EQ(AddComponentOfClassOrScript(*m_Go, 114, &m_Mover, &error), nullptr);
    // The second line appears when the component already there is of another class than the one
    // that sets the limit: FastMover stands there, Mover sets the limit.
    EXPECT_EQ(error, "Can't add 'Mover' to go because a 'FastMover' is already added to the game object!\nA GameObject can only contain one 'Mover' component");
    EXPECT_EQ(AddComponentOfClassOrScript(*m_Go, 114, &m_FastMover, &error), nullptr);
    EXPECT_EQ(error, "Can't add 'FastMover' to go because a 'FastMover' is already added to the game object!\nA GameObject can only contain one 'Mover' component");
    // The refused Mover leaves nothing behind: neither 54 nor a 114 for Helper was added.
    EXPECT_EQ(ClassIDs(), (std::vector<int>{4, 114}));
}

TEST_F(ScriptComponentRulesTest, SingleInclusionOfTheSameClass)
{
    m_Mover.required.clear();
    ASSERT_NE(AddComponentOfClassOrScript(*m_Go, 114, &m_Mover, nullptr), nullptr);
    std::string error;
    EXPECT_EQ(AddComponentOfClassOrScript(*m_Go, 114, &m_FastMover, &error), nullptr);
    // Here Mover is both the class present and the one that sets the limit, so the message has one
    // line.
    EXPECT_EQ(error, "Can't add 'FastMover' to go because a 'Mover' is already added to the game object!");
}

TEST_F(ScriptComponentRulesTest, InvalidScriptsAreRefused)
{
    std::string error;
    EXPECT_EQ(AddComponentOfClassOrScript(*m_Go, 114, &m_Broken, &error), nullptr);
    EXPECT_EQ(error, "Can't add script behaviour Broken. The scripts file name does not match the name of the class defined in the script!");
    m_Broken.validity = -4;
    EXPECT_EQ(AddComponentOfClassOrScript(*m_Go, 114, &m_Broken, &error), nullptr);
    EXPECT_EQ(error, "Can't add script behaviour Broken. The script class can't be abstract!");
    m_Broken.validity = -2;
    EXPECT_EQ(AddComponentOfClassOrScript(*m_Go, 114, &m_Broken, &error), nullptr);
    EXPECT_EQ(error, "Can't add script behaviour Broken. The script needs to derive from MonoBehaviour!");
    EXPECT_EQ(ClassIDs(), (std::vector<int>{4}));
}

// The setScript hook destroys the component while it is still being added, so the caller must get
// null and not a pointer to a dead object.
TEST_F(ScriptComponentRulesTest, ScriptThatDestroysItselfYieldsNull)
{
    m_Helper.required.clear();
    g_DestroyOnCreate = true;
    EXPECT_EQ(AddComponentOfClassOrScript(*m_Go, 114, &m_Helper, nullptr), nullptr);
    EXPECT_EQ(ClassIDs(), (std::vector<int>{4}));
}
