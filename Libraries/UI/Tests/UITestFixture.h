#pragma once
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/UI/RectTransform.h"
#include "ScriptApi/UI/UIScriptClasses.h"

// "UILibraryTests.dll": the tests' own script classes (registered with the
// library at start-up, UITestEnvironment.cpp).
void RegisterUILibraryTestClasses(ScriptImage* image);

// Game objects with rect transforms and components of the library; what a
// test makes is destroyed after it unless the test destroyed it.
class UILibraryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object::FindObjectByInstanceID(it->second) == it->first)
                DestroyObjectChecked(it->first, true);
        m_Objects.clear();
    }
    GameObject& MakeUI(const char* name, GameObject* parent = nullptr, bool active = true)
    {
        GameObject& go = CreateGameObjectWithComponentList(name, active, 0, "RectTransform", nullptr);
        m_Objects.emplace_back(&go, go.GetInstanceID());
        if (parent != nullptr)
            go.QueryTransform()->SetParent(parent->QueryTransform());
        return go;
    }
    // An engine component by class name.
    Component* AddNative(GameObject& go, const char* className)
    {
        std::string error;
        Component* c = AddComponentFromName(go, className, &error);
        EXPECT_NE(c, nullptr) << error;
        return c;
    }
    // A script component of class T, as its managed object.
    template<class T>
    T* Add(GameObject& go)
    {
        std::string error;
        Component* c = AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, ScriptClassSlot<T>::klass, &error);
        EXPECT_NE(c, nullptr) << error;
        return c != nullptr ? Managed<T>(c) : nullptr;
    }
    template<class T>
    static T* Managed(Object* o)
    {
        return reinterpret_cast<T*>(ObjectToScriptingObject(o));
    }
    static UI::RectTransform& Rect(GameObject& go) { return *UI::AsRectTransform(go.QueryTransform()); }
    // A rect of the given size at the parent's centre.
    static void Size(GameObject& go, float width, float height)
    {
        UI::RectTransform& r = Rect(go);
        r.SetAnchorMin(Vector2f(0.5f, 0.5f));
        r.SetAnchorMax(Vector2f(0.5f, 0.5f));
        r.SetSizeDelta(Vector2f(width, height));
    }

    std::vector<std::pair<GameObject*, int>> m_Objects;
};
