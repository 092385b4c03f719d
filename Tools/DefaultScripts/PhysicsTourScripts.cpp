#include "Tools/DefaultScripts/PhysicsTourScripts.h"
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Physics/Physics2DScriptClasses.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Core/TevloEngineObjects.h"

namespace
{
using namespace TevloEngine;

constexpr int32_t kPushedSteps = 50;
constexpr float kForce = 10.0f;
constexpr int32_t kFallSteps = 100;
constexpr float kDrivenSpeed = 5.0f;
constexpr int32_t kDrivenSteps = 70;
constexpr float kDashSpeed = 50.0f;

// Pushers and fallers still running; the last one to report asks the player to quit.
int g_Pushing = 0;

void DoneReporting()
{
    if (--g_Pushing == 0)
        if (InputManager* input = GetInputManagerPtr())
            input->QuitApplication();
}

std::string Rounded(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

// Gives its sprite a polygon collider at run time, the way a game script
// adds one: the collider takes the sprite's outline.
struct PhysicsTourLedge : MonoBehaviour
{
    void Awake() { ScriptNullCheck(get_gameObject())->AddComponent(ScriptStringNew("PolygonCollider2D")); }
};

// Reports where the body of its game object lies once it has fallen.
struct PhysicsTourFall : MonoBehaviour
{
    int32_t m_Steps;

    void Awake() { ++g_Pushing; }
    void FixedUpdate()
    {
        if (++m_Steps != kFallSteps + 1)
            return;
        const Vector3 position = ScriptNullCheck(get_transform())->get_position();
        LogString("PhysicsTour: " + std::string(ScriptStringToUtf8(get_gameObject()->get_name()).c_str()) + " after " +
                  std::to_string(kFallSteps) + " steps: x " + Rounded(position.x) + " y " + Rounded(position.y));
        DoneReporting();
    }
};

std::string NameOf(Component* component)
{
    if (!TevloEngine::Object::op_Implicit(component))
        return "none";
    return ScriptStringToUtf8(ScriptNullCheck(component->get_gameObject())->get_name()).c_str();
}

// A moving body's script: the first fixed step sets its body off at `speed`
// to the right; true from then on.
bool SetOffOnFirstStep(TevloEngine::MonoBehaviour& script, int32_t steps, float speed)
{
    if (steps != 1)
        return true;
    if (Rigidbody2D* body = script.GetComponent<Rigidbody2D>(); TevloEngine::Object::op_Implicit(body))
        body->set_velocity(Vector2{speed, 0.0f});
    return false;
}

// "PhysicsTour: <name> <after>: x <x>", where the script's object is now.
void ReportWhereItIs(TevloEngine::MonoBehaviour& script, const std::string& after)
{
    const Vector3 position = ScriptNullCheck(script.get_transform())->get_position();
    char x[32];
    std::snprintf(x, sizeof(x), "%.2f", position.x);
    LogString("PhysicsTour: " + NameOf(&script) + " " + after + ": x " + x);
    DoneReporting();
}

// Drives its body to the right at a steady speed and reports the 2D enter
// and exit messages its game object receives, with the fixed step each came
// in (the scripts run before the physics of the same step, whose messages
// follow it), then where the body is.
struct PhysicsTourDriven : MonoBehaviour
{
    int32_t m_Steps;

    void Awake() { ++g_Pushing; }
    void FixedUpdate()
    {
        ++m_Steps;
        if (SetOffOnFirstStep(*this, m_Steps, kDrivenSpeed) && m_Steps == kDrivenSteps + 1)
            ReportWhereItIs(*this, "after " + std::to_string(kDrivenSteps) + " steps");
    }
    void Report(const char* message, Component* other)
    {
        LogString("PhysicsTour: " + NameOf(this) + " " + message + " " + NameOf(other) + " in step " + std::to_string(m_Steps));
    }
    void OnTriggerEnter2D(Collider2D* other) { Report("OnTriggerEnter2D", other); }
    void OnTriggerExit2D(Collider2D* other) { Report("OnTriggerExit2D", other); }
    void OnCollisionEnter2D(Collision2D* collision) { Report("OnCollisionEnter2D", collision != nullptr ? collision->get_collider() : nullptr); }
    void OnCollisionExit2D(Collision2D* collision) { Report("OnCollisionExit2D", collision != nullptr ? collision->get_collider() : nullptr); }
};

// Sets its body off far faster than the settings' largest move in one step
// allows and reports how far the first step took it.
struct PhysicsTourDash : MonoBehaviour
{
    int32_t m_Steps;

    void Awake() { ++g_Pushing; }
    void FixedUpdate()
    {
        ++m_Steps;
        if (SetOffOnFirstStep(*this, m_Steps, kDashSpeed) && m_Steps == 2)
            ReportWhereItIs(*this, "after 1 step at speed " + Rounded(kDashSpeed));
    }
};

struct PhysicsTourPusher : MonoBehaviour
{
    int32_t m_Steps;

    void Awake() { ++g_Pushing; }
    void FixedUpdate()
    {
        // Each fixed step runs the scripts first, then the physics: in step
        // 51 the position is the one 50 pushed steps gave.
        ++m_Steps;
        if (m_Steps <= kPushedSteps)
        {
            if (Rigidbody2D* body2D = GetComponent<Rigidbody2D>(); Object::op_Implicit(body2D))
                body2D->AddForce(Vector2{kForce, 0.0f});
            if (Rigidbody* body = GetComponent<Rigidbody>(); Object::op_Implicit(body))
                body->AddForce(Vector3{kForce, 0.0f, 0.0f});
            return;
        }
        if (m_Steps != kPushedSteps + 1)
            return;
        const Vector3 position = ScriptNullCheck(get_transform())->get_position();
        char x[32];
        std::snprintf(x, sizeof(x), "%.2f", position.x);
        LogString("PhysicsTour: " + std::string(ScriptStringToUtf8(get_gameObject()->get_name()).c_str()) + " after " +
                  std::to_string(kPushedSteps) + " steps: x " + x);
        DoneReporting();
    }
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<PhysicsTourPusher>(image, "", kPhysicsTourPusherClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Steps", &PhysicsTourPusher::m_Steps, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&PhysicsTourPusher::Awake>("Awake", kScriptMethodPrivate)
        .Method<&PhysicsTourPusher::FixedUpdate>("FixedUpdate", kScriptMethodPrivate);
    ScriptClassBuilder<PhysicsTourLedge>(image, "", kPhysicsTourLedgeClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&PhysicsTourLedge::Awake>("Awake", kScriptMethodPrivate);
    ScriptClassBuilder<PhysicsTourFall>(image, "", kPhysicsTourFallClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Steps", &PhysicsTourFall::m_Steps, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&PhysicsTourFall::Awake>("Awake", kScriptMethodPrivate)
        .Method<&PhysicsTourFall::FixedUpdate>("FixedUpdate", kScriptMethodPrivate);
    ScriptClassBuilder<PhysicsTourDriven>(image, "", kPhysicsTourDrivenClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Steps", &PhysicsTourDriven::m_Steps, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&PhysicsTourDriven::Awake>("Awake", kScriptMethodPrivate)
        .Method<&PhysicsTourDriven::FixedUpdate>("FixedUpdate", kScriptMethodPrivate)
        .Method<&PhysicsTourDriven::OnTriggerEnter2D>("OnTriggerEnter2D", kScriptMethodPrivate)
        .Method<&PhysicsTourDriven::OnTriggerExit2D>("OnTriggerExit2D", kScriptMethodPrivate)
        .Method<&PhysicsTourDriven::OnCollisionEnter2D>("OnCollisionEnter2D", kScriptMethodPrivate)
        .Method<&PhysicsTourDriven::OnCollisionExit2D>("OnCollisionExit2D", kScriptMethodPrivate);
    ScriptClassBuilder<PhysicsTourDash>(image, "", kPhysicsTourDashClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Steps", &PhysicsTourDash::m_Steps, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&PhysicsTourDash::Awake>("Awake", kScriptMethodPrivate)
        .Method<&PhysicsTourDash::FixedUpdate>("FixedUpdate", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterPhysicsTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kPhysicsTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kPhysicsTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
