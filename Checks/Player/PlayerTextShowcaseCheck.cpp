// tevlo_player_text_showcase <case>: text drawn by the whole player,
// compared pixel by pixel. The data builder writes the text showcase
// (-textShowcase: an orthographic main camera with one world unit per pixel,
// a line with a colour tag and an underline, and a word-wrapped paragraph,
// both text components of the default distance-field font). The player runs
// it headless in this process; after its first frame the check gives the
// line an outline through the text component's script properties, called
// through the script runtime. At the fourth frame it saves the screen and
// takes what the engine holds: the camera, both texts' meshes as the text
// component uploaded them and their materials' values. The expected image is
// that mesh drawn here, triangle by triangle, with the distance-field
// shader's arithmetic on the texels of the atlas the data builder sampled
// and the blending of its pass. Within the texts' screen rectangles at most
// 1 % of the pixels may differ by more than 3 in a channel, and everything
// else is the camera's background. The paragraph's lines are then found on
// the screen as rows of ink: as many as the lines the font's advances give
// at the paragraph's line length, each as wide as its words.
//   es3, es2: the ES 3.0 and ES 2.0 devices;
//   es3_threaded: ES 3.0 behind the threaded client.
// On a difference both images go to the test folder as
// text-showcase-<case>-actual.png and -expected.png.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include "Classes/PlayerRun.h"
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Meshes/MeshRenderer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Tools/DataBuilder/DistanceFieldFont.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using Showcase = GlyphwellTextShowcase;
// The value set through set_outlineWidth and later compared with the material's _OutlineWidth by
// plain inequality. A quarter has an exact binary form, so no rounding on the way can upset that
// comparison; a value such as 0.3 would rest on each step keeping it as the same float.
constexpr float kOutlineWidth = 0.25f;
const TevloEngine::Color32 kOutlineColor = {40, 220, 60, 255};

int Fail(const std::string& what) { return ReportCheckFailure("text showcase", what); }
int Spawn(const std::vector<std::string>& args) { return RunShowingOutputOnFailure(args); }

// What the check takes of one text before the engine shuts down.
struct TextCapture
{
    // Set by the last statement of TakeText, so a missing component, mesh, material or transform
    // leaves it false and main stops before it draws from half-filled data.
    bool found = false;
    Matrix4x4f objectToWorld;
    std::vector<Vector3f> vertices;
    // uv0 is the position in the atlas. Of uv1 only y is used: Draw reads it as the glyph's scale,
    // from which the edge's sharpness on the screen follows.
    std::vector<Vector2f> uv0, uv1;
    std::vector<ColorRGBA32> colors;
    std::vector<int32_t> triangles;
    float faceColor[4] = {}, outlineColor[4] = {};
    float faceDilate = 0, outlineWidth = 0, outlineSoftness = 0, gradientScale = 0, scaleRatioA = 0, weightNormal = 0, weightBold = 0;
    // The layout's lines: the source positions of each line's first and
    // last character.
    std::vector<std::pair<int, int>> lines;
};

// Filled by ShowcaseObserver while the engine is running and read by main after RunPlayer has
// returned. It therefore holds copies of values and no pointers to engine objects.
struct Capture
{
    bool camera = false;
    Matrix4x4f worldToClip;
    ColorRGBAf background;
    TextCapture line, paragraph;
};

// Returns the first behaviour that sits on an object of this name and has a script instance, or
// null. The script's class is not compared, while TakeText casts the instance to the text
// component, so the named objects must carry that component as their first such behaviour.
MonoBehaviour* FindText(const char* objectName)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(MonoBehaviour::kClassID, &ids, false);
    for (int id : ids)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(Object::FindObjectByInstanceID(id)))
            if (behaviour->GetGameObjectPtr() != nullptr && std::string(behaviour->GetGameObject().GetName()) == objectName &&
                behaviour->GetInstance() != nullptr)
                return behaviour;
    return nullptr;
}

// Calls a one-argument setter of the component's script class by name.
bool CallSetter(MonoBehaviour& text, const char* name, void* argument)
{
    // The instance is used without a null test because FindText returns only behaviours that have
    // one.
    ScriptObject* instance = text.GetInstance();
    const ScriptMethod* method = ScriptClassFindMethod(instance->klass, name, 1, kScriptFindInstance);
    if (method == nullptr)
    {
        std::fprintf(stderr, "text showcase: %s has no method %s\n", instance->klass->fullName.c_str(), name);
        return false;
    }
    // The argument is the address of the caller's value, a float or a Color32, so that value has
    // to stay alive until the invoke returns.
    void* args[1] = {argument};
    // A script exception comes back through this pointer and not as a C++ exception. It starts as
    // null because null after the call is what counts as success.
    ScriptObject* exception = nullptr;
    ScriptRuntimeInvoke(method, instance, args, &exception);
    if (exception != nullptr)
        std::fprintf(stderr, "text showcase: %s threw %s\n", name, ScriptExceptionGetMessage(exception).c_str());
    return exception == nullptr;
}

// Copies one text's mesh, material values and line ranges into `out`. Nothing is reported here on
// failure; the caller sees it by `found` staying false.
void TakeText(const char* objectName, TextCapture& out)
{
    MonoBehaviour* text = FindText(objectName);
    if (text == nullptr)
        return;
    GameObject& go = text->GetGameObject();
    auto* filter = go.QueryComponentOfType<MeshFilter>();
    auto* renderer = go.QueryComponentOfType<MeshRenderer>();
    auto* transform = go.QueryComponentOfType<Transform>();
    Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
    Material* material = renderer != nullptr && renderer->GetMaterialCount() > 0 ? renderer->GetMaterialAt(0) : nullptr;
    if (mesh == nullptr || material == nullptr || transform == nullptr)
        return;
    out.objectToWorld = transform->GetLocalToWorldMatrix();
    // The four arrays get their full size first, since the getters below write through bare
    // pointers and cannot grow a vector. GetTriangles takes the vector itself and needs no such
    // step.
    const uint32_t n = mesh->GetVertexCount();
    out.vertices.resize(n);
    out.uv0.resize(n);
    out.uv1.resize(n);
    out.colors.resize(n);
    mesh->GetVertices(out.vertices.data());
    mesh->GetUv(0, out.uv0.data());
    mesh->GetUv(1, out.uv1.data());
    mesh->GetColors32(out.colors.data());
    mesh->GetTriangles(out.triangles);
    auto id = [](const char* name) { return FastPropertyName(name).index; };
    auto color = [&](const char* name, float c[4]) {
        const ColorRGBAf v = material->GetColor(id(name));
        c[0] = v.r, c[1] = v.g, c[2] = v.b, c[3] = v.a;
    };
    color("_FaceColor", out.faceColor);
    color("_OutlineColor", out.outlineColor);
    out.faceDilate = material->GetFloat(id("_FaceDilate"));
    out.outlineWidth = material->GetFloat(id("_OutlineWidth"));
    out.outlineSoftness = material->GetFloat(id("_OutlineSoftness"));
    out.gradientScale = material->GetFloat(id("_GradientScale"));
    out.scaleRatioA = material->GetFloat(id("_ScaleRatioA"));
    out.weightNormal = material->GetFloat(id("_WeightNormal"));
    out.weightBold = material->GetFloat(id("_WeightBold"));
    auto* component = reinterpret_cast<Glyx::Glyphwell*>(text->GetInstance());
    // Without layout info the lines stay empty and the text still counts as found. For the
    // paragraph main then fails on the number of lines; the lines of the other text are not used.
    // The loop is bounded by the array's length as well as by lineCount.
    if (Glyx::TextInfo* info = component->get_textInfo(); info != nullptr && info->lineInfo != nullptr && info->characterInfo != nullptr)
        for (int i = 0; i < info->lineCount && i < int(info->lineInfo->length); ++i)
        {
            const Glyx::LineInfo& l = info->lineInfo->Data()[i];
            if (l.firstCharacterIndex < 0 || l.lastCharacterIndex >= int(info->characterInfo->length))
                return;
            // The line's indices count laid-out characters, while main cuts the paragraph's source
            // string. The `index` of each character gives its place in that string, and both ends
            // of the pair are inclusive.
            out.lines.emplace_back(info->characterInfo->Data()[l.firstCharacterIndex].index,
                info->characterInfo->Data()[l.lastCharacterIndex].index);
        }
    out.found = true;
}

// Acts on two callbacks: the first one sets the outline, the one three frames later requests the
// screenshot and copies the scene. The frames between let the text component rebuild its mesh and
// material with the outline before they are captured.
class ShowcaseObserver : public ShellFrameObserver
{
public:
    ShowcaseObserver(std::string path, Capture& capture) : m_Path(std::move(path)), m_Capture(capture) {}
    void AfterFrame(long frame) override
    {
        if (!m_Started)
        {
            m_Started = true;
            m_First = frame;
            MonoBehaviour* line = FindText(Showcase::kLineName);
            if (line == nullptr)
                std::fprintf(stderr, "text showcase: no script instance on \"%s\"\n", Showcase::kLineName);
            float width = kOutlineWidth;
            TevloEngine::Color32 color = kOutlineColor;
            // Both setters must succeed; if the width cannot be set the colour is not tried. The
            // result is kept and not acted on here, as main reports it once the player has ended.
            m_Outlined = line != nullptr && CallSetter(*line, "set_outlineWidth", &width) && CallSetter(*line, "set_outlineColor", &color);
        }
        // Counted from the first callback and not from a fixed number: if that one is frame 0, the
        // capture happens at frame 3. The player is started with 6 frames, which leaves some after
        // the capture.
        if (frame != m_First + 3)
            return;
        // Requested in the same callback that copies the camera and the meshes, so that the
        // picture and the data the expected image is built from belong to the same state of the
        // scene.
        RequestScreenShot(m_Path, 1);
        std::vector<int> ids;
        Object::FindAllDerivedObjectIDs(Camera::kClassID, &ids, false);
        for (int id : ids)
            if (auto* camera = dynamic_cast<Camera*>(Object::FindObjectByInstanceID(id)))
            {
                // Each camera found overwrites the values of the one before, so the comparison
                // relies on the showcase having a single camera.
                m_Capture.camera = true;
                m_Capture.worldToClip = camera->GetWorldToClipMatrix();
                m_Capture.background = camera->GetBackgroundColor();
            }
        TakeText(Showcase::kLineName, m_Capture.line);
        TakeText(Showcase::kParagraphName, m_Capture.paragraph);
    }
    bool Outlined() const { return m_Outlined; }

private:
    std::string m_Path;
    Capture& m_Capture;
    bool m_Outlined = false;
    bool m_Started = false;
    long m_First = 0;
};

// The atlas as a texture holds it (row 0 at the bottom), filtered as an
// 8-bit sampler filters it: clamped edges, the position's fraction in
// 1/256 texel steps, and each of the three lerps done on bytes and rounded.
struct Atlas
{
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
    float Sample(float u, float v) const
    {
        // Texel centres lie at half positions, hence the shift by 0.5. If u times the width is
        // 3.5, x is 3.0, and the sample is texel 3 alone with a fraction of 0.
        const float x = u * float(width) - 0.5f, y = v * float(height) - 0.5f;
        const float fx = std::floor(x), fy = std::floor(y);
        // The weights run from 0 to 256 inclusive. A fraction that rounds up to 256 takes the next
        // texel entirely, which the lerp below handles without a special case.
        const int wx = int(std::round((x - fx) * 256.0f)), wy = int(std::round((y - fy) * 256.0f));
        auto at = [&](int tx, int ty) {
            tx = std::clamp(tx, 0, width - 1);
            ty = std::clamp(ty, 0, height - 1);
            return int(rows[size_t(ty) * size_t(width) + size_t(tx)]);
        };
        // Adding 128 before the shift rounds to the nearest byte. Halfway between 0 and 255, with
        // a weight of 128, this gives (32640 + 128) >> 8 = 128.
        auto lerp = [](int a, int b, int w) { return (a * (256 - w) + b * w + 128) >> 8; };
        const int ix = int(fx), iy = int(fy);
        const int bottom = lerp(at(ix, iy), at(ix + 1, iy), wx), top = lerp(at(ix, iy + 1), at(ix + 1, iy + 1), wx);
        return float(lerp(bottom, top, wy)) / 255.0f;
    }
};

// The screen as floats, bottom row first, and the drawing of one text.
struct Screen
{
    // Row 0 is the bottom, matching clip space where y grows upwards. PNG images start at the top,
    // so main flips the rows when it turns this into bytes.
    int width = 0, height = 0;
    std::vector<float> rgb;

    // Blends the text over whatever `rgb` already holds, so the buffer must be sized and filled
    // with the background first. Triangles are drawn in index order without a depth test, and a
    // later one lies on top.
    void Draw(const TextCapture& text, const Matrix4x4f& worldToClip, const Atlas& atlas)
    {
        Matrix4x4f mvp = worldToClip;
        mvp.MultiplyInPlace(text.objectToWorld);
        struct Projected
        {
            float x, y;
            float sharpness;
        };
        std::vector<Projected> p(text.vertices.size());
        for (size_t i = 0; i < p.size(); ++i)
        {
            const Vector3f& v = text.vertices[i];
            float clip[4];
            for (int r = 0; r < 4; ++r)
                clip[r] = mvp.Get(r, 0) * v.x + mvp.Get(r, 1) * v.y + mvp.Get(r, 2) * v.z + mvp.Get(r, 3);
            const float w = std::max(std::abs(clip[3]), 1e-6f);
            p[i].x = (clip[0] / clip[3] * 0.5f + 0.5f) * float(width);
            p[i].y = (clip[1] / clip[3] * 0.5f + 0.5f) * float(height);
            // Screen pixels per unit of the text's own space, measured along y. At one world unit
            // per pixel and without scaling, the matrix entry is 2 / height, and 2 / height *
            // height * 0.5 gives 1.
            const float perUnit = std::abs(mvp.Get(1, 1)) * float(height) * 0.5f / w;
            // A scale that is not positive falls back to a sharpness of 1. The lower limit of 0.01
            // matters because the coverage below divides by the sharpness.
            p[i].sharpness = text.uv1[i].y > 0.0f ? std::max(text.uv1[i].y * perUnit, 0.01f) : 1.0f;
        }
        for (size_t t = 0; t + 2 < text.triangles.size(); t += 3)
        {
            const int i0 = text.triangles[t], i1 = text.triangles[t + 1], i2 = text.triangles[t + 2];
            const Projected &a = p[size_t(i0)], &b = p[size_t(i1)], &c = p[size_t(i2)];
            // Twice the signed area; its sign tells the winding. Triangles with practically no
            // area are skipped, as the weights further down are divided by it.
            float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::abs(area) < 1e-9f)
                continue;
            // The pixel range is cut to the screen, so the buffer is not written outside its
            // bounds. A triangle wholly off the screen ends up with an empty range and its loops
            // do not run.
            const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x})))), x1 = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
            const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y})))), y1 = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
            // Multiplying by the sign makes the inside positive for both windings, so triangles
            // are drawn whichever way they face.
            const float sign = area > 0 ? 1.0f : -1.0f;
            area *= sign;
            // Edge functions with the top-left rule, so a pixel on the
            // shared edge of two triangles is drawn once.
            auto edge = [&](const Projected& e0, const Projected& e1, float px, float py) {
                return sign * ((e1.x - e0.x) * (py - e0.y) - (e1.y - e0.y) * (px - e0.x));
            };
            auto owns = [&](const Projected& e0, const Projected& e1, float value) {
                if (value != 0.0f)
                    return value > 0.0f;
                // Only reached for a pixel centre exactly on the edge. Two neighbours with the
                // same winding run along their shared edge in opposite directions, so this test
                // holds for just one of them. Drawing such a pixel twice would make half-covered
                // pixels too opaque, and drawing it in neither would leave a gap.
                const float dx = (e1.x - e0.x) * sign, dy = (e1.y - e0.y) * sign;
                return dy < 0.0f || (dy == 0.0f && dx > 0.0f);
            };
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    const float w0 = edge(b, c, px, py), w1 = edge(c, a, px, py), w2 = edge(a, b, px, py);
                    if (!owns(b, c, w0) || !owns(c, a, w1) || !owns(a, b, w2))
                        continue;
                    // Each weight belongs to the corner opposite its edge: w0 comes from edge b-c
                    // and weighs corner a. The three add up to the area, so the quotients add up
                    // to 1. Interpolating linearly on the screen is exact here because the camera
                    // is orthographic and w is the same at every corner.
                    const float l0 = w0 / area, l1 = w1 / area, l2 = w2 / area;
                    auto mix = [&](float v0, float v1, float v2) { return v0 * l0 + v1 * l1 + v2 * l2; };
                    const float u = mix(text.uv0[size_t(i0)].x, text.uv0[size_t(i1)].x, text.uv0[size_t(i2)].x);
                    const float v = mix(text.uv0[size_t(i0)].y, text.uv0[size_t(i1)].y, text.uv0[size_t(i2)].y);
                    const float sharpness = mix(a.sharpness, b.sharpness, c.sharpness);
                    float tint[4];
                    const ColorRGBA32 &k0 = text.colors[size_t(i0)], &k1 = text.colors[size_t(i1)], &k2 = text.colors[size_t(i2)];
                    tint[0] = mix(k0.r, k1.r, k2.r) / 255.0f;
                    tint[1] = mix(k0.g, k1.g, k2.g) / 255.0f;
                    tint[2] = mix(k0.b, k1.b, k2.b) / 255.0f;
                    // Seven bits of alpha and the bold flag, per vertex.
                    float weights[3], alphas[3];
                    // Unpacked at the corners and only then interpolated, because a mix of packed
                    // bytes would mean nothing. 127 is a normal glyph at full alpha, 255 a bold
                    // one at full alpha, and 128 a bold one that is fully transparent.
                    const uint8_t packed[3] = {k0.a, k1.a, k2.a};
                    for (int k = 0; k < 3; ++k)
                    {
                        const bool bold = packed[k] >= 128;
                        alphas[k] = std::min(float(packed[k] - (bold ? 128 : 0)) / 127.0f, 1.0f);
                        weights[k] = (bold ? text.weightBold : text.weightNormal) * 0.25f;
                    }
                    tint[3] = mix(alphas[0], alphas[1], alphas[2]);
                    const float weight = mix(weights[0], weights[1], weights[2]);
                    // The fragment program.
                    const float g = std::max(text.gradientScale, 0.0001f);
                    // Turns the sample into a signed distance from the glyph's edge: 0.5 gives 0,
                    // more lies inside, less outside. With a gradient scale of 5, a sample of 0.75
                    // becomes 2.5. The dilation, outline and softness below are multiplied by the
                    // same scale so that they can be added to it.
                    const float inside = (atlas.Sample(u, v) - 0.5f) * 2.0f * g;
                    const float dilate = (text.faceDilate + weight) * text.scaleRatioA * g;
                    const float outline = text.outlineWidth * text.scaleRatioA * g;
                    const float soft = text.outlineSoftness * text.scaleRatioA * g;
                    auto cover = [&](float edgeAt) {
                        // The width of the ramp from uncovered to covered, about one screen pixel
                        // plus the softness. At the edge itself the coverage is 0.5. With a
                        // sharpness of 2 and no softness the ramp is 0.5 wide, so a distance of
                        // 0.25 is fully covered and -0.25 not at all.
                        const float width = 1.0f / sharpness + soft;
                        return std::clamp((inside + edgeAt) / width + 0.5f, 0.0f, 1.0f);
                    };
                    // The outline straddles the edge: the face shrinks by half of its width and
                    // the outer shape grows by the other half.
                    const float faceCover = cover(dilate - outline * 0.5f), lineCover = cover(dilate + outline * 0.5f);
                    float color[4];
                    // Without an outline the colour is the face's alone and its coverage goes into
                    // the alpha further down. With one, the face's coverage blends from outline to
                    // face, and the outer shape's coverage becomes the alpha.
                    const float f = outline > 0.0f ? faceCover : 1.0f;
                    for (int k = 0; k < 4; ++k)
                    {
                        const float face = text.faceColor[k] * tint[k];
                        // The outline takes the vertex's alpha but not its colour, so a colour tag
                        // leaves the outline's hue alone. Main counts outline pixels by that hue.
                        const float line = k == 3 ? text.outlineColor[3] * tint[3] : text.outlineColor[k];
                        color[k] = line + (face - line) * f;
                    }
                    color[3] *= outline > 0.0f ? lineCover : faceCover;
                    color[3] = std::clamp(color[3], 0.0f, 1.0f);
                    // The blend is source alpha over one minus source alpha, with colours not
                    // premultiplied. The target keeps floats between overlapping triangles; the
                    // small difference from a target that rounds each time is left to main's
                    // tolerance of 3.
                    float* d = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                    for (int k = 0; k < 3; ++k)
                        d[k] = std::clamp(color[k], 0.0f, 1.0f) * color[3] + d[k] * (1.0f - color[3]);
                }
        }
    }
};

// The screen rectangle (x0, y0, x1, y1, bottom row first) of a text's
// quads.
void Bounds(const TextCapture& text, const Matrix4x4f& worldToClip, int width, int height, int box[4])
{
    Matrix4x4f mvp = worldToClip;
    mvp.MultiplyInPlace(text.objectToWorld);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // Goes through the indices and not the vertex array, so vertices that belong to no triangle
    // cannot widen the rectangle.
    for (size_t t = 0; t < text.triangles.size(); ++t)
    {
        const Vector3f& v = text.vertices[size_t(text.triangles[t])];
        float clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = mvp.Get(r, 0) * v.x + mvp.Get(r, 1) * v.y + mvp.Get(r, 2) * v.z + mvp.Get(r, 3);
        const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * float(width), y = (clip[1] / clip[3] * 0.5f + 0.5f) * float(height);
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Two more pixels on each side take in edge pixels, because a difference outside the
    // rectangles is not tolerated at all. A text without triangles keeps the starting extremes and
    // yields an inverted box that contains no pixel.
    box[0] = std::max(0, int(std::floor(x0)) - 2);
    box[1] = std::max(0, int(std::floor(y0)) - 2);
    box[2] = std::min(width - 1, int(std::ceil(x1)) + 2);
    box[3] = std::min(height - 1, int(std::ceil(y1)) + 2);
}

// Both ends belong to the box, and y counts from the bottom.
bool Inside(const int box[4], int x, int y) { return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]; }

// The paragraph's lines as the font's advances give them: words go on a
// line while the right edge of their last glyph stays within the line
// length. `margin` moves the line's end, so that a fixture whose breaks
// depend on a fraction of a pixel shows as one.
std::vector<std::string> ExpectedLines(const DistanceFieldFont& font, const std::string& text, float scale, float lineLength, float margin)
{
    std::vector<std::string> lines(1);
    float pen = 0.0f;
    size_t at = 0;
    while (at < text.size())
    {
        // After the last word find returns npos, which the minimum turns into the text's length.
        // `at` then moves one past the end and the loop stops.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        float wordPen = pen, right = 0.0f;
        for (char c : word)
        {
            // The glyph table starts at the space, character 32, so the text may hold only
            // characters from there up to the table's end.
            const DistanceFieldGlyph& g = font.glyphs[size_t(c - 32)];
            // The limit applies to the right edge of the ink and not to the advance, so the empty
            // space after a word's last glyph cannot push the word onto the next line.
            right = wordPen + scale * (g.xOffset + g.width);
            wordPen += scale * g.xAdvance;
        }
        // A word that is alone on its line stays there even when it is too long, so no empty line
        // is made in front of it.
        if (right > lineLength + margin && !lines.back().empty())
        {
            lines.emplace_back();
            // Moves the measured word to the start of the new line without measuring again. If the
            // line had reached 300 and the word ended at 360, its end becomes 60.
            wordPen -= pen;
            pen = 0.0f;
        }
        lines.back() += (lines.back().empty() ? "" : " ") + word;
        pen = wordPen + scale * font.glyphs[0].xAdvance;
        at = end + 1;
    }
    return lines;
}

// The width from the left ink edge of a line's first glyph to the right
// edge of its last.
float InkWidth(const DistanceFieldFont& font, const std::string& line, float scale)
{
    // The line must not be empty, as its first character is read at the end. With scale 1 and two
    // glyphs of offset 2, width 8 and advance 11, the right edges are 10 and 21, and the result is
    // 21 - 2 = 19.
    float pen = 0.0f, right = 0.0f;
    for (char c : line)
    {
        const DistanceFieldGlyph& g = font.glyphs[size_t(c - 32)];
        if (c != ' ')
            right = pen + scale * (g.xOffset + g.width);
        pen += scale * g.xAdvance;
    }
    return right - scale * font.glyphs[size_t(line[0] - 32)].xOffset;
}
} // namespace

// Builds the data, runs the player, then compares in two stages: first the whole picture, then the
// paragraph's line breaks. The player runs inside this process, which is what lets the observer
// reach the engine's objects.
int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: tevlo_player_text_showcase es3|es2|es3_threaded");
    const std::string which = argv[1];
    if (which != "es3" && which != "es2" && which != "es3_threaded")
        return Fail("unknown case " + which);
    const char* tmp = std::getenv("TEVLO_TEST_TMP");
    const std::string folder = tmp != nullptr ? tmp : "/tmp";
    const std::string work = folder + "/text_showcase_" + which;
    // Clears what an earlier run left, so that an old frame.png cannot be taken for this run's
    // screenshot.
    Spawn({"/bin/rm", "-rf", work});
    std::vector<std::string> build = {TEVLO_DATABUILDER_PATH, "-textShowcase"};
    if (which == "es2")
        build.insert(build.end(), {"-targetIOSGraphics", "2"});
    build.push_back(work + "/Data");
    if (Spawn(build) != 0)
        return Fail("the data builder failed");
    std::string error;
    const DistanceFieldFont* font = GetDefaultDistanceFieldFont(&error);
    if (font == nullptr)
        return Fail("the font cannot be sampled: " + error);

    const std::string png = work + "/frame.png";
    std::vector<std::string> args = {"player", "-bundle", work, "-frames", "6"};
    if (which == "es3_threaded")
        args.push_back("-threaded-gfx-client");
    // Declared before the observer, which keeps a reference to it and writes into it during
    // RunPlayer.
    Capture capture;
    ShowcaseObserver observer(png, capture);
    const int status = RunPlayer(std::move(args), &observer);
    // The screenshot is written by a thread of its own, so the file may be incomplete until this
    // returns; it has to come before ReadRgbPng.
    ScreenShot::WaitForWriterThread();
    if (status != 0)
        return Fail("the player ended with status " + std::to_string(status));
    if (!observer.Outlined())
        return Fail("the line's outline could not be set through its script properties");
    if (!capture.camera || !capture.line.found || !capture.paragraph.found)
        return Fail("the camera or a text was not found in the running scene");
    if (capture.line.outlineWidth != kOutlineWidth)
        return Fail("the line's material has outline width " + std::to_string(capture.line.outlineWidth));
    RgbImage actual;
    if (!ReadRgbPng(png, actual) || actual.width < 256 || actual.height < 256)
        return Fail("the player saved no frame");
    const int W = actual.width, H = actual.height;

    // The expected image: the background, then both texts.
    Atlas atlas;
    atlas.width = font->atlasWidth;
    atlas.height = font->atlasHeight;
    atlas.rows.resize(font->atlas.size());
    // The font keeps its atlas with the top row first, while Atlas::Sample counts rows from the
    // bottom, so the rows are copied in reverse order.
    for (int y = 0; y < atlas.height; ++y)
        std::copy_n(&font->atlas[size_t(atlas.height - 1 - y) * size_t(atlas.width)], size_t(atlas.width), &atlas.rows[size_t(y) * size_t(atlas.width)]);
    Screen screen;
    screen.width = W;
    screen.height = H;
    screen.rgb.resize(size_t(W) * size_t(H) * 3);
    for (size_t i = 0; i < screen.rgb.size(); i += 3)
    {
        screen.rgb[i] = capture.background.r;
        screen.rgb[i + 1] = capture.background.g;
        screen.rgb[i + 2] = capture.background.b;
    }
    screen.Draw(capture.line, capture.worldToClip, atlas);
    screen.Draw(capture.paragraph, capture.worldToClip, atlas);
    RgbImage expected;
    expected.width = W;
    expected.height = H;
    expected.rgb.resize(screen.rgb.size());
    for (int row = 0; row < H; ++row)
        for (int x = 0; x < W * 3; ++x)
            expected.rgb[size_t(row) * size_t(W) * 3 + size_t(x)] =
                static_cast<unsigned char>(std::lround(std::clamp(screen.rgb[size_t(H - 1 - row) * size_t(W) * 3 + size_t(x)], 0.0f, 1.0f) * 255.0f));

    int lineBox[4], paragraphBox[4];
    Bounds(capture.line, capture.worldToClip, W, H, lineBox);
    Bounds(capture.paragraph, capture.worldToClip, W, H, paragraphBox);
    long inBoxes = 0, offInBoxes = 0, offOutside = 0, outlinePixels = 0, orangePixels = 0;
    for (int row = 0; row < H; ++row)
        for (int x = 0; x < W; ++x)
        {
            // Images count rows from the top, the rectangles from the bottom.
            const int y = H - 1 - row;
            const size_t at = (size_t(row) * size_t(W) + size_t(x)) * 3;
            bool same = true;
            for (int k = 0; k < 3; ++k)
                same &= std::abs(int(actual.rgb[at + size_t(k)]) - int(expected.rgb[at + size_t(k)])) <= 3;
            const bool boxed = Inside(lineBox, x, y) || Inside(paragraphBox, x, y);
            inBoxes += boxed ? 1 : 0;
            (boxed ? offInBoxes : offOutside) += same ? 0 : 1;
            const unsigned char* e = &expected.rgb[at];
            // Counted in the expected image and not in the player's. Two pictures that both lack
            // the outline or the tag's colour would match, and these counts keep such a match from
            // passing.
            outlinePixels += std::abs(e[0] - kOutlineColor.r) <= 3 && std::abs(e[1] - kOutlineColor.g) <= 3 && std::abs(e[2] - kOutlineColor.b) <= 3;
            orangePixels += std::abs(e[0] - 255) <= 3 && std::abs(e[1] - 128) <= 3 && e[2] <= 3;
        }
    std::printf("text showcase: %s frame %dx%d, %ld pixels in the texts' rectangles, %ld differ; %ld outside; %ld outline, %ld orange\n",
        which.c_str(), W, H, inBoxes, offInBoxes, offOutside, outlinePixels, orangePixels);
    const std::string base = folder + "/text-showcase-" + which;
    // The expectation itself must show the outline and the colour tag.
    if (outlinePixels < 500 || orangePixels < 500)
        return Fail("the expected image shows too little outline or orange; the fixture is wrong");
    // Integer arithmetic for one per cent: of 20000 pixels in the rectangles 200 may differ and
    // 201 may not. Where the two rectangles overlap a pixel counts once.
    if (offInBoxes * 100 > inBoxes || offOutside > 0)
    {
        WriteRgbPng(base + "-actual.png", actual);
        WriteRgbPng(base + "-expected.png", expected);
        return Fail("the frame differs from the expected image; images in " + base + "-actual.png and -expected.png");
    }

    // The paragraph's line breaks: the layout's and the font's agree, and
    // the screen shows one row of ink per line.
    const float scale = Showcase::kParagraphSize / font->face.pointSize;
    const std::string paragraph = Showcase::kParagraphText;
    const std::vector<std::string> lines = ExpectedLines(*font, paragraph, scale, Showcase::kParagraphLineLength, 0.0f);
    // In pixels, as one world unit is one pixel. The breaks are worked out again with the line
    // length moved by this much both ways and must stay the same; otherwise a rounding difference
    // between layout and check could decide the result.
    const float margin = 3.0f;
    if (lines.size() < 3 || ExpectedLines(*font, paragraph, scale, Showcase::kParagraphLineLength, margin) != lines ||
        ExpectedLines(*font, paragraph, scale, Showcase::kParagraphLineLength, -margin) != lines)
        return Fail("the paragraph's breaks lie within a few pixels of its line length; the fixture is wrong");
    if (capture.paragraph.lines.size() != lines.size())
        return Fail("the layout made " + std::to_string(capture.paragraph.lines.size()) + " lines, the font's advances " +
                    std::to_string(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // The pair is inclusive, hence the + 1 in the length. Spaces the layout counts at the end
        // of a line are cut off, because ExpectedLines puts none there.
        const auto [first, last] = capture.paragraph.lines[i];
        std::string laid = paragraph.substr(size_t(first), size_t(last - first + 1));
        while (!laid.empty() && laid.back() == ' ')
            laid.pop_back();
        if (laid != lines[i])
            return Fail("layout line " + std::to_string(i) + " is \"" + laid + "\", expected \"" + lines[i] + "\"");
    }
    // Rows of ink from the top of the paragraph's rectangle down.
    auto ink = [&](int x, int row) {
        const unsigned char* p = &actual.rgb[(size_t(row) * size_t(W) + size_t(x)) * 3];
        const int bg[3] = {int(std::lround(capture.background.r * 255)), int(std::lround(capture.background.g * 255)),
            int(std::lround(capture.background.b * 255))};
        // The threshold of 60 leaves out the faint pixels of smoothed edges, so that they neither
        // join two rows of ink nor widen one.
        return std::abs(p[0] - bg[0]) > 60 || std::abs(p[1] - bg[1]) > 60 || std::abs(p[2] - bg[2]) > 60;
    };
    struct Band
    {
        int top, bottom, left, right;
    };
    std::vector<Band> bands;
    bool inBand = false;
    // Turns the rectangle's bottom-based y into image rows: its top edge, box[3], is the first row
    // visited.
    for (int row = H - 1 - paragraphBox[3]; row <= H - 1 - paragraphBox[1]; ++row)
    {
        int left = W, right = -1;
        for (int x = paragraphBox[0]; x <= paragraphBox[2]; ++x)
            if (ink(x, row))
                left = std::min(left, x), right = std::max(right, x);
        // A row without ink closes the current band, and the next row with ink opens a new one.
        // Lines are told apart only if at least one blank row lies between them.
        if (right < 0)
        {
            inBand = false;
            continue;
        }
        if (!inBand)
            bands.push_back({row, row, left, right});
        inBand = true;
        Band& b = bands.back();
        b.bottom = row;
        b.left = std::min(b.left, left);
        b.right = std::max(b.right, right);
    }
    if (bands.size() != lines.size())
        return Fail("the screen shows " + std::to_string(bands.size()) + " rows of ink for " + std::to_string(lines.size()) + " lines");
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const float width = InkWidth(*font, lines[i], scale);
        const int shown = bands[i].right - bands[i].left + 1;
        std::printf("text showcase: line %zu rows %d..%d, ink %d..%d (%d wide, the font's advances say %.1f): %s\n", i, bands[i].top,
            bands[i].bottom, bands[i].left, bands[i].right, shown, width, lines[i].c_str());
        // The screen's width is a whole number of pixels and leaves out faint edges, while the
        // font's is a fraction, so up to 3 pixels of difference are accepted.
        if (std::abs(float(shown) - width) > 3.0f)
            return Fail("the ink of line " + std::to_string(i) + " is " + std::to_string(shown) + " pixels wide, its words " +
                        std::to_string(width));
        if (i > 0 && std::abs(bands[i].left - bands[0].left) > 3)
            return Fail("line " + std::to_string(i) + " does not start at the paragraph's left edge");
        // The distance between the first two lines is the measure, so the test starts with the
        // third. It compares the lowest ink of each line, which is level from line to line only if
        // each contains letters that reach equally far down.
        if (i > 1 && std::abs((bands[i].bottom - bands[i - 1].bottom) - (bands[1].bottom - bands[0].bottom)) > 1)
            return Fail("the lines are not evenly spaced");
    }
    std::printf("text showcase: %zu lines as expected\n", lines.size());
    return 0;
}
