/*
 * Feeds hand-made quads to the canvas renderers of a laid-out scene, then tests event dispatch
 * through an interface defined here. Start does both in turn: it builds the materials and the
 * texture, walks the layout's elements, and finally calls DispatchPing. The ping uses classes and
 * a method that RegisterClasses stored in the g_Ping variables, so registration has to come first.
 * From there control passes into the UI library's ExecuteHierarchy, back out through SendThunk,
 * and on to OnPingThunk on the receiver that was found.
 */
#include "Tools/DefaultScripts/UIShowcaseScripts.h"
#include <string>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptDelegates.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Core/LogAssert.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Rendering/TextureScriptClasses.h"
#include "ScriptApi/UI/UIScriptClasses.h"

namespace
{
using namespace TevloEngine;

// Works on a copy because the plain material is the shared default one; stencil settings made on
// that would reach every element drawn with it.
Material* ClippedCopy(Material* plain)
{
    auto* copy = static_cast<Material*>(ScriptObjectNew(ScriptClassSlot<Material>::klass));
    copy->ConstructWithMaterial(plain);
    // Drawn only where the mask above wrote its value 1.
    copy->SetFloatByName(ScriptStringNew("_Stencil"), 1.0f);
    copy->SetFloatByName(ScriptStringNew("_StencilComp"), 3.0f);
    // With a read mask of 1 only the lowest stencil bit takes part in the comparison.
    copy->SetFloatByName(ScriptStringNew("_StencilReadMask"), 1.0f);
    return copy;
}

Texture2D* FilledTexture()
{
    // Allocation and construction are separate steps with these script objects, so Construct has
    // to run before the texture is used.
    auto* texture = static_cast<Texture2D*>(ScriptObjectNew(ScriptClassSlot<Texture2D>::klass));
    texture->Construct(2, 2);
    // One colour for each texel of the 2 x 2 texture. All four are the same, so it does not matter
    // where the texture is sampled.
    auto* pixels = static_cast<ScriptArrayOf<Color>*>(ScriptArrayNew(ScriptClassSlot<Color>::klass, 4));
    const float* t = UIShowcaseLayout::kTexel;
    for (int i = 0; i < 4; ++i)
        pixels->Data()[i] = Color{t[0], t[1], t[2], t[3]};
    texture->SetPixelsAll(pixels);
    texture->ApplyDefault();
    return texture;
}

// A handler interface of this assembly's own, dispatched through the UI
// library's ExecuteEvents: its members are reached by name, as any script
// that does not link the library reaches them.
ScriptClass* UIClass(const char* fullName)
{
    // Builds a name of the form "Type, Assembly". In the type part a slash leads to a nested type
    // and `1 marks one generic parameter. Callers check the result for null.
    return ScriptTypeFindByQualifiedName((std::string(fullName) + ", TevloUserInterface").c_str());
}
// Filled in by RegisterClasses, and left null if the UI library's types were not found. The
// interface is stored first and the others follow in the same run, so DispatchPing tests only the
// interface.
ScriptClass* g_PingInterface = nullptr;
ScriptClass* g_PingReceiver = nullptr;
const ScriptMethod* g_PingSend = nullptr;

// UIShowcasePingReceiver.OnPing(BaseEventData): says which object it is on.
ScriptObject* OnPingThunk(const ScriptMethod* m, void* self, void**)
{
    ScriptStackFrame frame(m);
    // The event data is not needed, so the argument array stays unnamed; only the object that was
    // called matters.
    auto* receiver = static_cast<MonoBehaviour*>(ScriptNullCheck(static_cast<ScriptObject*>(self)));
    LogString(std::string("UI showcase: ping reached ") + ScriptStringToUtf8(receiver->get_gameObject()->get_name()).c_str());
    return nullptr;
}

// The event function's method, UIShowcasePing.Send(handler, eventData): the
// interface's operation on the handler.
ScriptObject* SendThunk(const ScriptMethod* m, void*, void** args)
{
    ScriptStackFrame frame(m);
    auto* handler = ScriptNullCheck(static_cast<ScriptObject*>(args[0]));
    // Finds the interface's OnPing by name and its one parameter, then the handler's own
    // implementation of it. For a UIShowcasePingReceiver that is OnPingThunk.
    ScriptMethod* onPing = ScriptObjectGetVirtualMethod(handler, ScriptClassFindMethod(g_PingInterface, "OnPing", 1, 0));
    // The handler travels as the call's self, so only the event data is left as an argument.
    void* argv[1] = {args[1]};
    return ScriptNullCheck(onPing)->thunk(onPing, handler, argv);
}

// Puts receivers on "UI Mask" and on the canvas above it, then sends a ping
// up from the mask's child: only the lowest receiver, the mask's, hears it.
void DispatchPing()
{
    GameObject* clipped = GameObject::Find(ScriptStringNew("UI Clipped"));
    GameObject* mask = GameObject::Find(ScriptStringNew("UI Mask"));
    ScriptClass* events = UIClass("TevloEngine.EventSystems.ExecuteEvents");
    ScriptClass* dataClass = UIClass("TevloEngine.EventSystems.BaseEventData");
    ScriptClass* functionDefinition = UIClass("TevloEngine.EventSystems.ExecuteEvents/EventFunction`1");
    if (!Object::op_Implicit(clipped) || !Object::op_Implicit(mask) || events == nullptr || dataClass == nullptr ||
        functionDefinition == nullptr || g_PingInterface == nullptr)
    {
        LogString("UI showcase: the ping cannot be sent");
        return;
    }
    // The receivers are added before the ping is sent. "UI Clipped" gets none, so the search has
    // to climb at least one step, and the second receiver, on the mask's parent, shows whether it
    // stops at the first one it meets.
    mask->AddComponent(static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(g_PingReceiver)));
    mask->get_transform()->get_parent()->get_gameObject()->AddComponent(
        static_cast<ScriptTypeObject*>(ScriptClassGetTypeObject(g_PingReceiver)));

    ScriptObject* data = ScriptObjectNew(dataClass);
    ScriptObject* exception = nullptr;
    // The constructor's single argument, passed as null: this event belongs to no event system.
    void* noSystem[1] = {nullptr};
    ScriptRuntimeInvoke(ScriptClassFindMethod(dataClass, ".ctor", 1, kScriptFindInstance), data, noSystem, &exception);
    // Send is static, so the delegate has no target. The delegate type and ExecuteHierarchy below
    // must both be closed over the same interface, or the function would not fit the method's
    // parameter.
    ScriptObject* function = ScriptDelegateNew(ScriptClassMakeGenericInstance(functionDefinition, &g_PingInterface, 1), nullptr, g_PingSend);
    ScriptMethod* definition = ScriptClassFindGenericMethod(events, "ExecuteHierarchy", 1, 3);
    const ScriptMethod* hierarchy = definition ? ScriptMethodMakeGeneric(definition, &g_PingInterface, 1) : nullptr;
    // Also catches an exception from the event data's constructor above, before the half-built
    // object is handed on.
    if (hierarchy == nullptr || function == nullptr || exception != nullptr)
    {
        LogString("UI showcase: the ping cannot be sent");
        return;
    }
    void* args[3] = {clipped, data, function};
    auto* handler = static_cast<GameObject*>(ScriptRuntimeInvoke(hierarchy, nullptr, args, &exception));
    // With the receivers placed as above, the answer is "UI Mask", the object whose receiver
    // handled the ping.
    LogString(std::string("UI showcase: ExecuteHierarchy answered ") +
        (Object::op_Implicit(handler) ? ScriptStringToUtf8(handler->get_name()).c_str() : "nothing"));
}

struct UIShowcaseFeeder : MonoBehaviour
{
    // Without the default material nothing is fed and no ping is sent. A single missing object or
    // renderer only skips that element, so a complete run reports 10 renderers, one for each entry
    // of the layout.
    void Start()
    {
        Material* plain = Canvas::GetDefaultCanvasMaterial();
        if (!Object::op_Implicit(plain))
        {
            LogString("UI showcase: no default canvas material");
            return;
        }
        Material* clipped = ClippedCopy(plain);
        Texture2D* texture = FilledTexture();
        int fed = 0;
        for (const UIShowcaseElement& e : UIShowcaseLayout::kElements)
        {
            GameObject* go = GameObject::Find(ScriptStringNew(e.name));
            CanvasRenderer* renderer = Object::op_Implicit(go) ? go->GetComponent<CanvasRenderer>() : nullptr;
            if (!Object::op_Implicit(renderer))
            {
                LogString(std::string("UI showcase: no canvas renderer on ") + e.name);
                continue;
            }
            auto* vertices = static_cast<ScriptArrayOf<UIVertex>*>(ScriptArrayNew(ScriptClassSlot<UIVertex>::klass, 4));
            // Read together, the two arrays go round the rectangle from the lower left, up, across
            // and down. For "UI Red" that is (-412, -284), (-412, -184), (-312, -184), (-312,
            // -284).
            const float xs[4] = {e.rect[0], e.rect[0], e.rect[2], e.rect[2]};
            const float ys[4] = {e.rect[1], e.rect[3], e.rect[3], e.rect[1]};
            for (int i = 0; i < 4; ++i)
            {
                // Everything but the position comes from simpleVert, so all four corners share one
                // texture coordinate. This works for the textured element because its texture has
                // a single colour.
                UIVertex v = UIVertex::simpleVert;
                v.position = Vector3{xs[i], ys[i], 0.0f};
                vertices->Data()[i] = v;
            }
            renderer->SetVertices(vertices, 4);
            // The mask itself uses the plain material; only the element below it needs the stencil
            // test. Elements other than the textured one pass no texture.
            renderer->SetMaterial(e.kind == 2 ? clipped : plain, e.kind == 3 ? texture : nullptr);
            renderer->SetColor(Color{e.color[0], e.color[1], e.color[2], e.color[3]});
            if (e.kind == 1)
                renderer->set_isMask(true);
            ++fed;
        }
        LogString("UI showcase: fed " + std::to_string(fed) + " renderers");
        DispatchPing();
    }
};

// This and the two structs below have no members: they give the class builder a C++ type, while
// their methods are added separately as thunks.
struct UIShowcasePingInterface : ScriptObject
{
};
struct UIShowcasePingReceiver : MonoBehaviour
{
};
struct UIShowcasePing : ScriptObject
{
};

void RegisterClasses(ScriptImage* image)
{
    // Registered before the UI library is looked up, so that without the library the feeder still
    // exists and only the ping is lost.
    ScriptClassBuilder<UIShowcaseFeeder>(image, "", kUIShowcaseFeederClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Method<&UIShowcaseFeeder::Start>("Start", kScriptMethodPrivate);
    ScriptClass* marker = UIClass("TevloEngine.EventSystems.IEventSystemHandler");
    ScriptClass* dataClass = UIClass("TevloEngine.EventSystems.BaseEventData");
    if (marker == nullptr || dataClass == nullptr)
        return;
    // The parameter type shared by both OnPing methods and by Send. Interface and receiver must
    // agree on name and parameters for the virtual lookup in SendThunk to work.
    const ScriptType data = dataClass->byValType;
    constexpr uint32_t kVirtual = kScriptMethodPublic | kScriptMethodVirtual;
    g_PingInterface = ScriptClassBuilder<UIShowcasePingInterface>(image, "", "IUIShowcasePingHandler", nullptr,
        kScriptClassPublic | kScriptClassInterface | kScriptClassAbstract)
                          .Interface(marker);
    // Abstract, hence no thunk: a call always has to be resolved to an implementing class first.
    ScriptClassAddMethod(g_PingInterface, "OnPing", kVirtual | kScriptMethodAbstract, &data, 1, ScriptMakeType<void>(), nullptr);
    // The interface has to be complete, with its method, before a class that implements it is
    // built.
    g_PingReceiver = ScriptClassBuilder<UIShowcasePingReceiver>(image, "", "UIShowcasePingReceiver", ScriptClassSlot<MonoBehaviour>::klass)
                         .Interface(g_PingInterface);
    ScriptClassAddMethod(g_PingReceiver, "OnPing", kVirtual, &data, 1, ScriptMakeType<void>(), &OnPingThunk);
    ScriptClass* ping = ScriptClassBuilder<UIShowcasePing>(image, "", "UIShowcasePing", ScriptGetCorlib().objectClass);
    const ScriptType sendParameters[2] = {g_PingInterface->byValType, data};
    g_PingSend = ScriptClassAddMethod(ping, "Send", kScriptMethodPublic | kScriptMethodStatic, sendParameters, 2, ScriptMakeType<void>(),
        &SendThunk);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterUIShowcaseScriptsAssembly()
{
    // Only a successful registration is remembered; after a failure the error is logged, null is
    // returned and the next call tries again.
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kUIShowcaseScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kUIShowcaseScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
