#pragma once
// The fixture of the script tests that store engine objects: every object a
// test makes is destroyed after it, and a test's shader stays findable by
// name only for that test.
#include <gtest/gtest.h>
#include <algorithm>
#include <type_traits>
#include <vector>
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Shaders/Assets/ScriptMapper.h"
#include "Runtime/Shaders/Assets/Shader.h"

namespace vx2scriptobjects
{
class ObjectTest : public testing::Test
{
protected:
    void SetUp() override { ::Object::FindAllDerivedObjectIDs(0, &m_Existing, false); }
    void TearDown() override
    {
        // The test's shader mapper goes with the test's other objects.
        if (m_Mapper != nullptr)
            GetManagerTable().SetManager(kScriptMapperSlot, m_PreviousMapper);
        std::vector<int> now;
        ::Object::FindAllDerivedObjectIDs(0, &now, false);
        const auto isNew = [&](int id) { return std::find(m_Existing.begin(), m_Existing.end(), id) == m_Existing.end(); };
        for (auto it = now.rbegin(); it != now.rend(); ++it)
            if (isNew(*it))
                if (::Object* o = ::Object::FindObjectByInstanceID(*it))
                    if (o->GetClassID() == GameObject::kClassID)
                        DestroyGameObjectHierarchy(static_cast<GameObject&>(*o));
        ::Object::FindAllDerivedObjectIDs(0, &now, false);
        for (int id : now)
            if (isNew(id))
                if (::Object* o = ::Object::FindObjectByInstanceID(id))
                    ::Object::DestroyImmediate(o);
    }

public:
    // A component of the class on a new game object.
    template<class T>
    static T& Make()
    {
        GameObject& go = CreateGameObject("", "Transform", nullptr);
        if constexpr (std::is_same_v<T, Transform>)
            return *go.QueryComponentOfType<Transform>();
        else
            return *static_cast<T*>(AddComponentFromName(go, ::Object::ClassIDToString(T::kClassID), nullptr));
    }

    static ScriptObject* Wrapper(::Object& object) { return ObjectToScriptingObject(&object); }

    // The engine finds this shader (a colour and a main texture) by its
    // name until the test ends.
    Shader* NamedShader(const char* name)
    {
        if (m_Mapper == nullptr)
        {
            m_Mapper = static_cast<ScriptMapper*>(::Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            m_PreviousMapper = GetManagerTable().GetManagerIfExists(kScriptMapperSlot);
            GetManagerTable().SetManager(kScriptMapperSlot, m_Mapper);
        }
        if (Shader* known = Shader::Find(name))
            return known;
        auto* shader = static_cast<Shader*>(::Object::Produce(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScriptText(std::string("Shader \"") + name + R"(" {
  Properties { _Color ("Color", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { Color [_Color] SetTexture [_MainTex] { combine texture * primary } } } })");
        m_Mapper->AddShader(*shader);
        Shader* found = Shader::Find(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

private:
    std::vector<int> m_Existing;
    ScriptMapper* m_Mapper = nullptr;
    ::Object* m_PreviousMapper = nullptr;
};
} // namespace vx2scriptobjects
