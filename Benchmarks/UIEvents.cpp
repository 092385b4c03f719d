// The UI event path against the work it stands for: the event system's
// raycast over one canvas of 1,000 images against testing the same screen
// rectangles in a loop, and a click sent up a hierarchy to a handler five
// levels above the hit object against calling that handler's method
// directly (through its class's implementation of the interface).
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Libraries/UI/EventSystem.h"
#include "Libraries/UI/ExecuteEvents.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/Raycasters.h"
#include "Libraries/UI/UIAssembly.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace TevloEngine::EventSystems
{
// Counts the clicks it takes.
struct BenchClickHandler : MonoBehaviour
{
    // Both click benchmarks raise this count on one shared handler and nothing resets it, so a
    // reading has meaning only as a difference.
    int32_t clicks;
    void OnPointerClick(PointerEventData*) { ++clicks; }
};
} // namespace TevloEngine::EventSystems

namespace
{
namespace TE = TevloEngine;
namespace ES = TevloEngine::EventSystems;
// With 40 columns in Raycasts this makes 25 rows, the last one spanning y 960 to 980, still on the
// screen.
constexpr int kGraphics = 1000;
constexpr int kScreen = 1000;

void RegisterBenchClasses(ScriptImage* image)
{
    // The method is registered as virtual under the interface method's name, so a call through the
    // click interface can reach it. Clicks() adds its component by this class, so registration
    // must come first.
    ScriptClassBuilder<ES::BenchClickHandler>(image, "UIBench", "BenchClickHandler", ScriptClassSlot<TE::MonoBehaviour>::klass)
        .Interface(ES::ExecuteEvents::InterfaceOf(ES::EventKind::PointerClick))
        .Field("clicks", &ES::BenchClickHandler::clicks)
        .Method<&ES::BenchClickHandler::OnPointerClick>("OnPointerClick", kScriptMethodPublic | kScriptMethodVirtual);
}

// The local static runs the startup once and keeps its answer, a failure included, so later calls
// neither repeat nor retry it. Each benchmark asks here before touching its scene, because the
// scenes need registered script classes.
bool Started()
{
    static bool started = [] {
        InitializePlayerRuntime();
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallUIModule();
        InitializeScreenManager();
        GetScreenManager().SetSize(kScreen, kScreen);
        std::string error;
        const TestScriptAssembly assemblies[] = {{kUIAssembly, &RegisterUILibraryClasses}, {"UIEventsBench.dll", &RegisterBenchClasses}};
        return StartScriptBridgeForTests(assemblies, 2, error) != nullptr;
    }();
    return started;
}

GameObject& UIObject(const char* name, GameObject* parent)
{
    GameObject& go = CreateGameObjectWithComponentList(name, true, 0, "RectTransform", nullptr);
    if (parent != nullptr)
        go.QueryTransform()->SetParent(parent->QueryTransform());
    return go;
}

// One T picks both the class to add and the type returned, which is what the unchecked cast rests
// on. The result is the script-side object, not the native component, or null if the component was
// not added.
template<class T>
T* AddScript(GameObject& go)
{
    std::string error;
    Component* c = AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, ScriptClassSlot<T>::klass, &error);
    return c != nullptr ? reinterpret_cast<T*>(ObjectToScriptingObject(c)) : nullptr;
}

struct RaycastScene
{
    ES::EventSystem* system = nullptr;
    ES::PointerEventData* pointer = nullptr;
    ScriptListOf<ES::RaycastResult>* results = nullptr;
    // The same images' screen rectangles: x min, y min, x max, y max.
    std::vector<float> rects;
};

// 1,000 images of 20×20 pixels on a 1,000×1,000 overlay, in a 40 × 25 grid
// of overlapping cells, and a pointer that falls in a few of them.
RaycastScene& Raycasts()
{
    // Benchmark functions are entered several times with growing iteration counts, so the scene is
    // built on the first call and both raycast benchmarks share it.
    static RaycastScene scene = [] {
        RaycastScene s;
        GameObject& systemGo = UIObject("events", nullptr);
        s.system = AddScript<ES::EventSystem>(systemGo);
        GameObject& canvasGo = UIObject("canvas", nullptr);
        AddComponentFromName(canvasGo, "Canvas", nullptr);
        auto* canvas = canvasGo.QueryComponentOfType<UI::Canvas>();
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        AddScript<TE::UI::GraphicRaycaster>(canvasGo);
        for (int i = 0; i < kGraphics; ++i)
        {
            GameObject& go = UIObject("cell", &canvasGo);
            auto& r = *UI::AsRectTransform(go.QueryTransform());
            // Anchors and pivot at zero make the anchored position the image's lower-left corner
            // measured from the canvas's lower-left corner, so the rectangle stored in rects below
            // describes the same area.
            r.SetAnchorMin(Vector2f(0, 0));
            r.SetAnchorMax(Vector2f(0, 0));
            r.SetPivot(Vector2f(0, 0));
            r.SetSizeDelta(Vector2f(20, 20));
            // Columns step by 25 and rows by 40. Image 420 has column 420 % 40 = 20 and row 420 /
            // 40 = 10, so it spans (500, 400) to (520, 420).
            const float x = float((i % 40) * 25), y = float((i / 40) * 40);
            r.SetAnchoredPosition(Vector2f(x, y));
            AddScript<TE::UI::Image>(go);
            s.rects.insert(s.rects.end(), {x, y, x + 20, y + 20});
        }
        // No frame loop runs here, so the canvas steps of a frame are called by hand, once the
        // last image is in place and before the first raycast.
        UI::CanvasManager::UpdateCanvasRects();
        TE::Canvas::SendWillRenderCanvases();
        canvas->PrepareForRendering();
        s.pointer = TE::UI::Support::NewObject<ES::PointerEventData>();
        // The handle is not released, which keeps the event data alive for the raw pointer in the
        // static scene until the process ends. The result list is held the same way.
        ScriptGCHandleNew(s.pointer, false);
        s.pointer->Construct(s.system);
        // Must stay equal to px and py in BM_PointInRectLoop. The point lies in image 420 alone:
        // the neighbouring columns end at x 495 and start at 525, the neighbouring rows end at y
        // 380 and start at 440.
        s.pointer->set_position(TE::Vector2{510, 410});
        s.results = static_cast<ScriptListOf<ES::RaycastResult>*>(
            ScriptCollectionNew(ScriptGetGenericListClass(ScriptClassSlot<ES::RaycastResult>::klass)));
        ScriptGCHandleNew(s.results, false);
        return s;
    }();
    return scene;
}

void BM_EventSystemRaycastAll(benchmark::State& state)
{
    NameBaseline(state, "BM_PointInRectLoop", 2.0);
    if (!Started())
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    RaycastScene& s = Raycasts();
    for (auto _ : state)
    {
        s.system->RaycastAll(s.pointer, s.results);
        benchmark::DoNotOptimize(s.results->_size);
    }
    state.SetItemsProcessed(state.iterations() * kGraphics);
}
BENCHMARK(BM_EventSystemRaycastAll);

void BM_PointInRectLoop(benchmark::State& state)
{
    if (!Started())
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    RaycastScene& s = Raycasts();
    const float px = 510, py = 410;
    for (auto _ : state)
    {
        int hits = 0;
        // Each image takes four floats, hence the step of 4. Edges count as inside, and each test
        // adds 1 or 0. With this point the test passes at i = 1680, which is image 420, so hits
        // ends at 1.
        for (size_t i = 0; i < s.rects.size(); i += 4)
            hits += px >= s.rects[i] && py >= s.rects[i + 1] && px <= s.rects[i + 2] && py <= s.rects[i + 3];
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kGraphics);
}
BENCHMARK(BM_PointInRectLoop);

struct ClickScene
{
    TE::GameObject* leaf = nullptr;
    ES::BenchClickHandler* handler = nullptr;
    ES::PointerEventData* pointer = nullptr;
};

// A handler on the top of a chain of six objects; the hit is the bottom one.
ClickScene& Clicks()
{
    static ClickScene scene = [] {
        ClickScene s;
        GameObject* top = &UIObject("top", nullptr);
        s.handler = AddScript<ES::BenchClickHandler>(*top);
        GameObject* at = top;
        // Each new object becomes the parent of the next, so after five passes the last one is
        // five levels below top, and a click on it has to climb the whole chain to reach the
        // handler.
        for (int i = 0; i < 5; ++i)
            at = &UIObject("level", at);
        s.leaf = reinterpret_cast<TE::GameObject*>(ObjectToScriptingObject(at));
        s.pointer = TE::UI::Support::NewObject<ES::PointerEventData>();
        ScriptGCHandleNew(s.pointer, false);
        s.pointer->Construct(nullptr);
        return s;
    }();
    return scene;
}

void BM_ClickDispatchFiveLevelsUp(benchmark::State& state)
{
    NameBaseline(state, "BM_ClickHandlerDirect", 3.0);
    if (!Started())
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    ClickScene& s = Clicks();
    for (auto _ : state)
        benchmark::DoNotOptimize(ES::ExecuteEvents::ExecuteHierarchy(s.leaf, s.pointer, ES::EventKind::PointerClick));
}
BENCHMARK(BM_ClickDispatchFiveLevelsUp);

void BM_ClickHandlerDirect(benchmark::State& state)
{
    if (!Started())
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    ClickScene& s = Clicks();
    // Through the handler class's implementation of the interface method,
    // as the dispatch calls it in the end.
    const ScriptMethod* click = ScriptClassFindMethod(ES::ExecuteEvents::InterfaceOf(ES::EventKind::PointerClick), "OnPointerClick", 1, 0);
    // The interface method is looked up once before this loop, so the timing covers the call
    // through CallOverride and not the search by name.
    for (auto _ : state)
    {
        TE::UI::Support::CallOverride<void>(s.handler, click, s.pointer);
        benchmark::DoNotOptimize(s.handler->clicks);
    }
}
BENCHMARK(BM_ClickHandlerDirect);
} // namespace

BENCHMARK_MAIN();
