#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>
#include "Runtime/Camera/RenderUtilities.h"
#include "Runtime/Core/Matrix4x4.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Misc/BuiltinResources.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
int g_BlitMaterial = 0;
// The surfaces a null destination stands for while a chain runs for a
// camera on surfaces of its own; null: the back buffer.
const ImageFilterSurfaces* g_ScreenSurfaces = nullptr;

// Makes the screen the target: the chain's own surfaces over their whole
// size, else the back buffer.
void ActivateScreen()
{
    if (g_ScreenSurfaces == nullptr || g_ScreenSurfaces->colors[0] == nullptr)
    {
        RenderTexture::SetActive(nullptr);
        return;
    }
    RenderSurfaceHandle colors[4] = {g_ScreenSurfaces->colors[0], g_ScreenSurfaces->colors[1], g_ScreenSurfaces->colors[2],
                                     g_ScreenSurfaces->colors[3]};
    RenderTexture* textures[4] = {nullptr, nullptr, nullptr, nullptr};
    RenderTexture::SetActiveBuffers(std::max(1, g_ScreenSurfaces->count), colors, g_ScreenSurfaces->depth, textures, 0, -1, 1);
    GetGfxDevice().SetViewport(0, 0, colors[0]->width, colors[0]->height);
}

int ComponentIndex(Object* object)
{
    auto* component = dynamic_cast<Component*>(object);
    if (component == nullptr)
        return -1;
    GameObject* go = component->GetGameObjectPtr();
    if (go == nullptr)
        return -1;
    for (int i = 0; i < go->GetComponentCount(); ++i)
        if (&go->GetComponentAtIndex(i) == component)
            return i;
    return -1;
}

void Insert(std::vector<ImageFilter>& list, const ImageFilter& filter)
{
    const int index = ComponentIndex(filter.component);
    auto at = list.begin();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (ComponentIndex(it->component) <= index)
            at = it + 1;
    list.insert(at, filter);
}

RenderTexture* TempTexture(bool depth, int width, int height)
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    if (width < 1 || height < 1)
        width = height = -1;
    RenderTexture* texture = pool->GetTempBuffer(width, height, depth ? 2 : 0, 0, 0, kTempBufferReadWriteLinear, 1);
    if (texture != nullptr)
        texture->CorrectVerticalTexelSize(true);
    return texture;
}

void ReleaseTemp(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->Release(texture);
}

bool FiltersSupported() { return RenderTexture::IsEnabled(); }

void DrawFullScreenQuad(GfxDevice& device, bool flip, float u, float v)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateTexCoordAll(0, flip ? v : 0, 0);
    device.ImmediateVertex(0, 0, 0.1f);
    device.ImmediateTexCoordAll(0, flip ? 0 : v, 0);
    device.ImmediateVertex(0, 1, 0.1f);
    device.ImmediateTexCoordAll(u, flip ? 0 : v, 0);
    device.ImmediateVertex(1, 1, 0.1f);
    device.ImmediateTexCoordAll(u, flip ? v : 0, 0);
    device.ImmediateVertex(1, 0, 0.1f);
    device.ImmediateEnd();
}
} // namespace

ImageFilters::~ImageFilters() { ReleaseTextures(); }

void ImageFilters::AddImageFilter(const ImageFilter& filter) { Insert(filter.afterOpaque ? m_AfterOpaque : m_Final, filter); }

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    for (std::vector<ImageFilter>* list : {&m_AfterOpaque, &m_Final})
        std::erase_if(*list, [&](const ImageFilter& f) { return f.component == filter.component && f.callback == filter.callback; });
}

void ImageFilters::ReleaseTextures()
{
    ReleaseTemp(m_First);
    ReleaseTemp(m_Second);
    m_First = m_Second = nullptr;
    m_LastTarget = nullptr;
}

void ImageFilters::Prepare(bool needsTarget, bool, int, int width, int height)
{
    if (!HasImageFilter() && !needsTarget)
        return;
    if (!FiltersSupported())
    {
        static bool s_Logged = false;
        if (!s_Logged)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_Logged = true;
        return;
    }
    ReleaseTextures();
    m_Width = width;
    m_Height = height;
    m_First = TempTexture(true, m_Width, m_Height);
    m_Second = TempTexture(false, m_Width, m_Height);
}

void ImageFilters::DoRender(RenderTexture* destination, bool needsTarget, bool afterOpaque, bool rendersToBackBuffer, bool,
                            const ImageFilterSurfaces* screen)
{
    if (!FiltersSupported() || m_First == nullptr)
        return;
    // A filter may render another camera, whose chain has a screen of its
    // own: the previous one comes back at the end.
    struct ScreenScope
    {
        const ImageFilterSurfaces* previous;
        explicit ScreenScope(const ImageFilterSurfaces* s) : previous(g_ScreenSurfaces) { g_ScreenSurfaces = s; }
        ~ScreenScope() { g_ScreenSurfaces = previous; }
    } scope(screen != nullptr && screen->colors[0] != nullptr ? screen : nullptr);
    m_LastTarget = RenderTexture::GetActive();
    const std::vector<ImageFilter>& filters = afterOpaque ? m_AfterOpaque : m_Final;
    RenderTexture* source = nullptr;
    RenderTexture* finalDestination = destination;
    if (afterOpaque)
    {
        source = m_First;
        if ((!m_Final.empty() && !rendersToBackBuffer) || needsTarget)
            finalDestination = m_Second;
    }
    else
    {
        const bool fromFirst = m_AfterOpaque.empty() || (m_Final.empty() && !needsTarget) || (rendersToBackBuffer && !needsTarget);
        source = fromFirst ? m_First : m_Second;
    }
    RenderTexture* working = nullptr;
    const size_t n = filters.size();
    // A handler may remove filters while the chain runs: it walks a copy.
    const std::vector<ImageFilter> chain = filters;
    for (size_t i = 0; i < n; ++i)
    {
        RenderTexture* target = nullptr;
        if (i + 1 == n)
            target = finalDestination;
        else
        {
            if (working == nullptr)
                working = TempTexture(false, m_Width, m_Height);
            target = working;
        }
        if (target != nullptr && target->IsCreated() && IsGfxDevice())
        {
            RenderSurfaceHandle color = target->GetColorSurface();
            GetGfxDevice().DiscardContents(color);
        }
        if (chain[i].callback != nullptr)
            chain[i].callback(chain[i].component, source, target);
        if (source != nullptr)
            source->CorrectVerticalTexelSize(true);
        RenderTexture* previous = source;
        source = target;
        working = previous == m_First || previous == m_Second ? nullptr : previous;
    }
    if (n == 0 && !afterOpaque && needsTarget && source != destination)
    {
        BlitCopy(source, destination);
        m_LastTarget = destination;
    }
    else if (n > 0)
        m_LastTarget = finalDestination;
    if (working != nullptr && working != m_First && working != m_Second && working != finalDestination)
        ReleaseTemp(working);
    if (!afterOpaque)
    {
        if (m_LastTarget == m_Second)
            m_LastTarget = nullptr;
        ReleaseTemp(m_First);
        ReleaseTemp(m_Second);
        m_First = m_Second = nullptr;
    }
    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(false);
}

Material* ImageFilters::GetBlitCopyMaterial()
{
    if (g_BlitMaterial != 0)
        if (auto* cached = dynamic_cast<Material*>(Object::FindObjectByInstanceID(g_BlitMaterial)))
            return cached;
    auto* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, "Internal-BlitCopy.shader"));
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, 13);
    g_BlitMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void ImageFilters::BlitCopy(Texture* source, RenderTexture* destination) { Blit(source, destination, GetBlitCopyMaterial(), -1, true); }

void ImageFilters::Blit(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget)
{
    if (material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const int passCount = material->GetPassCount();
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        ErrorString("Invalid pass number for Graphics.Blit");
        return;
    }
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (setTarget)
    {
        if (destination == nullptr)
            ActivateScreen();
        else
            RenderTexture::SetActive(RenderTexture::CreateIfNeeded(destination));
    }
    bool flip = false;
    static const int32_t kMainTex = FastPropertyName("_MainTex").index;
    if (source != nullptr)
    {
        if (material->HasProperty(kMainTex))
            material->SetTexture(kMainTex, source);
        flip = source->GetTexelSizeY() < 0.0f;
    }
    {
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
        device.SetWorldMatrix(Matrix4x4f::identity().GetPtr());
        for (int p = pass == -1 ? 0 : pass; p < (pass == -1 ? passCount : pass + 1); ++p)
            if (material->SetPass(p) != nullptr)
                DrawFullScreenQuad(device, flip, 1.0f, 1.0f);
    }
    if (beganFrame)
        device.EndFrame();
}
