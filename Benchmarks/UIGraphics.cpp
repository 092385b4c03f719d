// The UI library's hot paths against the work they stand for: regenerating
// sliced images (fill and SetVertices) against writing the same vertices
// into the renderers by hand, and a vertical group's layout rebuild against
// asking its children for the same sizes and setting the same rects by hand.
#include <algorithm>
#include <string>
#include <vector>
#include "Benchmarks/BenchmarkPair.h"
#include "Libraries/UI/Image.h"
#include "Libraries/UI/LayoutGroups.h"
#include "Libraries/UI/UIAssembly.h"
#include "Libraries/UI/UIScriptSupport.h"
#include "Runtime/Core/PlayerRuntime.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Shaders/Assets/ShaderAssetModule.h"
#include "Runtime/Shaders/Materials/MaterialModule.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureModule.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Tools/ScriptTestSupport/ScriptTestStartup.h"

namespace
{
namespace TE = TevloEngine;
constexpr int kImages = 1000;
constexpr int kChildren = 1000;

// The modules are installed before the script bridge starts, and the outcome is kept in the
// static, so a failed start makes each benchmark here skip instead of trying again.
bool Started()
{
    static bool started = [] {
        InitializePlayerRuntime();
        InstallShaderAssetModule();
        InstallMaterialModule();
        InstallTextureModule();
        InstallUIModule();
        std::string error;
        const TestScriptAssembly assemblies[] = {{kUIAssembly, &RegisterUILibraryClasses}};
        return StartScriptBridgeForTests(assemblies, 1, error) != nullptr;
    }();
    return started;
}

// Both anchors sit on the parent's centre, so the anchored span is zero and the size delta is the
// object's whole size: 100 by 60 stays 100 by 60 whatever the parent measures.
GameObject& UIObject(const char* name, GameObject* parent, float width, float height)
{
    GameObject& go = CreateGameObjectWithComponentList(name, true, 0, "RectTransform", nullptr);
    if (parent != nullptr)
        go.QueryTransform()->SetParent(parent->QueryTransform());
    auto& r = *UI::AsRectTransform(go.QueryTransform());
    r.SetAnchorMin(Vector2f(0.5f, 0.5f));
    r.SetAnchorMax(Vector2f(0.5f, 0.5f));
    r.SetSizeDelta(Vector2f(width, height));
    return go;
}

template<class T>
T* AddScript(GameObject& go)
{
    std::string error;
    Component* c = AddComponentOfClassOrScript(go, ::MonoBehaviour::kClassID, ScriptClassSlot<T>::klass, &error);
    return c != nullptr ? reinterpret_cast<T*>(ObjectToScriptingObject(c)) : nullptr;
}

// The two vectors run in step: renderers[i] belongs to images[i]. The raw pointers to the images
// and to the vertex list stay valid because Sliced() takes a handle on each and does not release
// it.
struct SlicedScene
{
    std::vector<TE::UI::Image*> images;
    std::vector<TE::CanvasRenderer*> renderers;
    TE::UI::UIVertexList* byHand = nullptr;
};

SlicedScene& Sliced()
{
    static SlicedScene scene = [] {
        SlicedScene s;
        auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->InitTexture(64, 64, kTexFormatRGBA32);
        auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemTexture, kCreateObjectDefault));
        // The border of 16 on each side cuts the 64 by 64 sprite into three columns and three
        // rows. That gives nine quads of four vertices, the 36 vertices mentioned below.
        sprite->CreateSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0, 0, Vector4f(16, 16, 16, 16));
        GameObject& canvas = UIObject("canvas", nullptr, 1000, 1000);
        std::string error;
        AddComponentFromName(canvas, "Canvas", &error);
        for (int i = 0; i < kImages; ++i)
        {
            GameObject& go = UIObject("sliced", &canvas, 100, 60);
            TE::UI::Image* image = AddScript<TE::UI::Image>(go);
            image->set_sprite(reinterpret_cast<TE::Sprite*>(ObjectToScriptingObject(sprite)));
            image->set_type(TE::UI::Image::Sliced);
            s.images.push_back(image);
            // Fetched during setup so that the hand-written loop does not pay for the lookup in
            // its timing.
            s.renderers.push_back(image->get_canvasRenderer());
            ScriptGCHandleNew(image, true);
        }
        // The same 36 vertices, made once, for the hand-written baseline.
        s.byHand = TE::UI::GetVertexList();
        ScriptGCHandleNew(s.byHand, true);
        // The first image can stand for the rest because they share sprite, type and size, so its
        // vertices fit every renderer in the scene.
        s.images[0]->OnFillVBO(s.byHand);
        return s;
    }();
    return scene;
}

void BM_RegenerateSlicedImages(benchmark::State& state)
{
    NameBaseline(state, "BM_WriteSlicedVerticesByHand", 2.0);
    if (!Started())
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    SlicedScene& s = Sliced();
    // UpdateGeometry is called directly, so each pass regenerates every image without anything
    // having to mark it as changed first.
    for (auto _ : state)
        for (TE::UI::Image* image : s.images)
            image->UpdateGeometry();
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_RegenerateSlicedImages);

void BM_WriteSlicedVerticesByHand(benchmark::State& state)
{
    if (!Started())
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    SlicedScene& s = Sliced();
    for (auto _ : state)
        for (TE::CanvasRenderer* renderer : s.renderers)
            renderer->SetVertices(s.byHand);
    state.SetItemsProcessed(state.iterations() * kImages);
}
BENCHMARK(BM_WriteSlicedVerticesByHand);

// Children and elements share an index: the sizes read from elements[i] are applied to
// children[i], so both must be filled in the same order. The rebuilder is held by value and bound
// to the root once, at the end of Column().
struct ColumnScene
{
    TE::RectTransform* root = nullptr;
    std::vector<TE::RectTransform*> children;
    std::vector<TE::UI::LayoutElement*> elements;
    TE::UI::LayoutRebuilder rebuilder{};
};

ColumnScene& Column()
{
    static ColumnScene scene = [] {
        ColumnScene s;
        GameObject& group = UIObject("column", nullptr, 200, 20000);
        auto* v = AddScript<TE::UI::VerticalLayoutGroup>(group);
        // The children need 1,000 × 15 = 15,000 of the column's 20,000 units. With expansion off,
        // the remaining 5,000 stay empty below the last child, which is what the hand-written
        // placement assumes.
        v->set_childForceExpandHeight(false);
        for (int i = 0; i < kChildren; ++i)
        {
            GameObject& child = UIObject("child", &group, 10, 10);
            auto* element = AddScript<TE::UI::LayoutElement>(child);
            // This is the one size given to a child. The others stay unspecified and count as 0 in
            // setByHand, so the vertical minimum is 0 and the preferred height 15.
            element->set_preferredHeight(15);
            s.elements.push_back(element);
            s.children.push_back(reinterpret_cast<TE::RectTransform*>(ObjectToScriptingObject(child.QueryTransform())));
        }
        s.root = reinterpret_cast<TE::RectTransform*>(ObjectToScriptingObject(group.QueryTransform()));
        s.rebuilder.Construct(s.root);
        return s;
    }();
    return scene;
}

void BM_RebuildVerticalGroup(benchmark::State& state)
{
    NameBaseline(state, "BM_SetColumnRectsByHand", 3.0);
    if (!Started())
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    ColumnScene& s = Column();
    for (auto _ : state)
        s.rebuilder.Rebuild(TE::UI::CanvasUpdate::Layout);
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_RebuildVerticalGroup);

void BM_SetColumnRectsByHand(benchmark::State& state)
{
    if (!Started())
    {
        state.SkipWithError("the script runtime did not start");
        return;
    }
    ColumnScene& s = Column();
    // What any layout of the column must do, written out for this one: ask
    // every child for its minimum, preferred and flexible size on both axes
    // (an unspecified, negative size counts as 0; preferred is at least the
    // minimum), then set its rect on both axes. The group's settings (no
    // padding or spacing, upper-left, children stretched across and not
    // along, a column taller than its children) leave each child its
    // preferred height and the full width.
    struct Sizes
    {
        // Index 0 is the horizontal axis and index 1 the vertical one.
        float min[2], preferred[2], flexible[2];
    };
    // Allocated once, outside the timed loop; setByHand overwrites the entries on each call.
    std::vector<Sizes> sizes(s.elements.size());
    auto specified = [](float v) { return v >= 0.0f ? v : 0.0f; };
    auto setByHand = [&] {
        for (size_t i = 0; i < s.elements.size(); ++i)
        {
            TE::UI::LayoutElement* e = s.elements[i];
            Sizes& z = sizes[i];
            z.min[0] = specified(e->get_minWidth());
            z.preferred[0] = std::max(z.min[0], specified(e->get_preferredWidth()));
            z.flexible[0] = specified(e->get_flexibleWidth());
            z.min[1] = specified(e->get_minHeight());
            z.preferred[1] = std::max(z.min[1], specified(e->get_preferredHeight()));
            z.flexible[1] = specified(e->get_flexibleHeight());
        }
        // The flexible sizes are not read again below, so this keeps the compiler from dropping
        // the work of storing them.
        benchmark::DoNotOptimize(sizes.data());
        float y = 0.0f;
        for (size_t i = 0; i < s.children.size(); ++i)
        {
            const Sizes& z = sizes[i];
            // The 200 is the column's width as given in Column(), and the two must change
            // together. With a minimum width of 0 the maximum yields 200.
            s.children[i]->SetInsetAndSizeFromParentEdge(TE::RectTransformEdge::Left, 0.0f, std::max(z.min[0], 200.0f));
            s.children[i]->SetInsetAndSizeFromParentEdge(TE::RectTransformEdge::Top, y, z.preferred[1]);
            // The running offset places child i at 15 × i: child 3 starts at 45 and the last one
            // at 14,985.
            y += z.preferred[1];
        }
    };
    // The rects set by hand are those the group's rebuild sets.
    auto placement = [&] {
        // Eight floats per child, two for each of four vectors. Together they fix its rect within
        // the parent, so two equal lists mean equal placement.
        std::vector<float> p;
        for (TE::RectTransform* child : s.children)
            for (const TE::Vector2& v : {child->get_anchorMin(), child->get_anchorMax(), child->get_anchoredPosition(), child->get_sizeDelta()})
                p.insert(p.end(), {v.x, v.y});
        return p;
    };
    // The check runs before timing: the group lays out its children, the result is recorded,
    // setByHand repeats the job, and the two lists are compared exactly.
    s.rebuilder.Rebuild(TE::UI::CanvasUpdate::Layout);
    const std::vector<float> rebuilt = placement();
    // Every child is first moved to inset 1 with height 1. Otherwise the rebuild's own heights and
    // offsets would still be in place and would match even if setByHand had set nothing
    // vertically.
    for (TE::RectTransform* child : s.children)
        child->SetInsetAndSizeFromParentEdge(TE::RectTransformEdge::Top, 1.0f, 1.0f);
    setByHand();
    if (placement() != rebuilt)
    {
        state.SkipWithError("the rects set by hand differ from the group's");
        return;
    }
    for (auto _ : state)
        setByHand();
    state.SetItemsProcessed(state.iterations() * kChildren);
}
BENCHMARK(BM_SetColumnRectsByHand);
} // namespace

BENCHMARK_MAIN();
