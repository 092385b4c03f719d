// Lens flares: the manager's entries and per-camera fade, the sprites' quads
// and texture layouts, and the entries of lens flare components and of
// lights with a flare.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Camera/Tests/CameraTestEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LensFlare.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Objects/DestroyObject.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Transfer/ByteVector.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/CacheWriterBase.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"

namespace
{
class LensFlareTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureCameraTestEngine(); }

    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::FindObjectByInstanceID(*it))
                DestroyObjectChecked(object, true);
    }

    GameObject& MakeObject(const char* name, Vector3f position)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        go.QueryTransform()->SetPosition(position);
        return go;
    }

    template<class T>
    T* Add(GameObject& go, const char* name)
    {
        std::string error;
        auto* c = dynamic_cast<T*>(AddComponentFromName(go, name, &error));
        EXPECT_NE(c, nullptr) << error;
        return c;
    }

    // A perspective camera at the origin looking along +z.
    Camera& MakeCamera()
    {
        GameObject& go = MakeObject("Camera", Vector3f(0, 0, 0));
        Camera* camera = Add<Camera>(go, "Camera");
        camera->SetFar(100.0f);
        return *camera;
    }

    Flare* MakeFlare()
    {
        auto* flare = dynamic_cast<Flare*>(Object::Produce(Flare::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        if (flare != nullptr)
        {
            flare->Reset();
            m_Objects.push_back(flare->GetInstanceID());
        }
        return flare;
    }

    std::vector<int> m_Objects;
};

TEST_F(LensFlareTest, EntriesAreReusedAndBadHandlesIgnored)
{
    FlareManager& m = GetFlareManager();
    const int a = m.AddFlare();
    const int b = m.AddFlare();
    EXPECT_EQ(b, a + 1);
    m.UpdateFlare(b, 7, Vector3f(1, 2, 3), false, 0.5f, ColorRGBAf(1, 0, 0, 1), 4.0f, 1u, 0u);
    EXPECT_EQ(m.GetEntries()[size_t(b)].flare, 7);
    EXPECT_EQ(m.GetEntries()[size_t(b)].fadeSpeed, 4.0f);
    m.DeleteFlare(a);
    EXPECT_FALSE(m.GetEntries()[size_t(a)].used);
    // The freed entry comes back first, reset.
    EXPECT_EQ(m.AddFlare(), a);
    EXPECT_TRUE(m.GetEntries()[size_t(a)].used);
    EXPECT_EQ(m.GetEntries()[size_t(a)].flare, 0);
    EXPECT_EQ(m.GetEntries()[size_t(a)].layerMask, ~0u);
    // Handles naming no entry change nothing.
    const size_t count = m.GetEntries().size();
    m.UpdateFlare(-1, 1, Vector3f(), false, 1, ColorRGBAf(), 1, 1, 0);
    m.UpdateFlare(int(count), 1, Vector3f(), false, 1, ColorRGBAf(), 1, 1, 0);
    m.DeleteFlare(int(count) + 5);
    EXPECT_EQ(m.GetEntries().size(), count);
    m.DeleteFlare(a);
    m.DeleteFlare(b);
}

// At a fade speed of 3 and 30 frames per second a flare fades in over 10
// frames and out over 20; a source outside the view or whose layer is
// ignored stays hidden.
TEST_F(LensFlareTest, VisibilityFadesInAndOut)
{
    Camera& camera = MakeCamera();
    FlareManager& m = GetFlareManager();
    m.AddCamera(camera);
    const int inView = m.AddFlare();
    m.UpdateFlare(inView, 0, Vector3f(0, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 6u);
    const int outside = m.AddFlare();
    m.UpdateFlare(outside, 0, Vector3f(0, 0, -10), false, 1, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 6u);
    const int beyondFar = m.AddFlare();
    m.UpdateFlare(beyondFar, 0, Vector3f(0, 0, 200), false, 1, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 6u);
    // A light on layer 1 (ignore layers 6): never updated.
    const int ignored = m.AddFlare();
    m.UpdateFlare(ignored, 0, Vector3f(0, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u << 1, 6u);
    // The direction camera + d is tested: along the view it is visible.
    const int infinite = m.AddFlare();
    m.UpdateFlare(infinite, 0, Vector3f(0, 0, 1), true, 1, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 6u);
    const std::vector<float>* v = m.GetVisibilities(camera);
    ASSERT_NE(v, nullptr);
    int framesIn = 0;
    while ((*v)[size_t(inView)] < 1.0f && framesIn < 100)
        m.Update(camera, 1.0f / 30.0f), ++framesIn;
    EXPECT_EQ(framesIn, 10);
    EXPECT_EQ((*v)[size_t(outside)], 0.0f);
    EXPECT_EQ((*v)[size_t(beyondFar)], 0.0f);
    EXPECT_EQ((*v)[size_t(ignored)], 0.0f);
    EXPECT_EQ((*v)[size_t(infinite)], 1.0f);
    // Moved out of the view it fades out at half the speed.
    m.UpdateFlare(inView, 0, Vector3f(0, 0, -10), false, 1, ColorRGBAf(1, 1, 1, 1), 3.0f, 1u, 6u);
    int framesOut = 0;
    while ((*v)[size_t(inView)] > 0.0f && framesOut < 100)
        m.Update(camera, 1.0f / 30.0f), ++framesOut;
    EXPECT_EQ(framesOut, 20);
    // A NaN fade speed settles on hidden instead of spreading.
    m.UpdateFlare(inView, 0, Vector3f(0, 0, 10), false, 1, ColorRGBAf(1, 1, 1, 1), std::numeric_limits<float>::quiet_NaN(), 1u, 6u);
    m.Update(camera, 1.0f / 30.0f);
    EXPECT_EQ((*v)[size_t(inView)], 0.0f);
    // A new entry starts hidden in every camera.
    const int later = m.AddFlare();
    EXPECT_EQ((*v)[size_t(later)], 0.0f);
    m.RemoveCamera(camera.GetInstanceID());
    EXPECT_EQ(m.GetVisibilities(camera), nullptr);
    for (int h : {inView, outside, beyondFar, ignored, infinite, later})
        m.DeleteFlare(h);
}

TEST_F(LensFlareTest, TextureLayouts)
{
    struct Case
    {
        int layout;
        uint32_t image;
        float u0, u1, a, b;
    };
    const float h = 0.01f;
    const Case cases[] = {
        {0, 0, h, 1 - h, h, 0.5f - h},
        {0, 1, h, 0.5f - h, 0.5f + h, 0.75f - h},
        {0, 4, 0.5f + h, 1 - h, 0.75f + h, 1 - h},
        {1, 0, 0, 1 - h, 0, 0.5f - h},
        {1, 2, 0, 0.5f - h, 0.75f, 1 - h},
        {1, 6, 0.75f + h, 1 - h, 0.625f + h, 0.75f - h},
        // Layout 3 is a 2 x 2 grid.
        {3, 3, 0.5f + h, 1 - h, 0.5f + h, 1 - h},
        {3, 0, h, 0.5f - h, h, 0.5f - h},
        // A layout below 0 from a file reads as the first.
        {-4, 0, h, 1 - h, h, 0.5f - h},
    };
    for (const Case& c : cases)
    {
        float u0, u1, a, b;
        Flare::GetImageRect(c.layout, c.image, h, h, u0, u1, a, b);
        EXPECT_FLOAT_EQ(u0, c.u0) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(u1, c.u1) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(a, c.a) << c.layout << " " << c.image;
        EXPECT_FLOAT_EQ(b, c.b) << c.layout << " " << c.image;
    }
}

// Position 1 puts the sprite at the view centre, 2 mirrors it through the
// centre; the colour follows the light colour, fade and brightness flags.
TEST_F(LensFlareTest, SpritesAlongTheLine)
{
    Flare* flare = MakeFlare();
    ASSERT_NE(flare, nullptr);
    ASSERT_EQ(flare->GetElements().size(), 1u);
    EXPECT_EQ(flare->GetElements()[0].m_Size, 0.5f);
    EXPECT_TRUE(flare->GetElements()[0].m_Zoom);
    EXPECT_EQ(flare->GetHalfTexel().x, 0.0f);
    FlareElement centre;
    centre.m_Position = 1.0f;
    centre.m_Size = 10.0f;
    centre.m_Color = ColorRGBAf(1, 0.5f, 0, 1);
    centre.m_Zoom = false;
    FlareElement mirror = centre;
    mirror.m_Position = 2.0f;
    mirror.m_UseLightColor = false;
    FlareElement rotated = centre;
    rotated.m_Position = 0.0f;
    rotated.m_Rotate = true;
    rotated.m_Zoom = true;
    rotated.m_Fade = false;
    flare->SetElements({centre, mirror, rotated});
    flare->SetUseFog(false);
    std::vector<FlareVertex> quads;
    flare->BuildQuads(Vector3f(3, 4, -10), 0.5f, ColorRGBAf(0.5f, 1, 1, 1), quads);
    ASSERT_EQ(quads.size(), 12u);
    // h = 10 x -10 x 0.01 = -1 around the centre.
    EXPECT_FLOAT_EQ(quads[0].position.x, 1.0f);
    EXPECT_FLOAT_EQ(quads[0].position.y, 1.0f);
    EXPECT_FLOAT_EQ(quads[2].position.x, -1.0f);
    EXPECT_FLOAT_EQ(quads[0].position.z, -10.0f);
    // Light colour x element colour x brightness: (0.25, 0.25, 0).
    EXPECT_EQ(quads[0].color, ColorRGBA32(64, 64, 0, 128));
    // Mirrored through the centre, coloured by the element and brightness.
    EXPECT_FLOAT_EQ(quads[4].position.x + quads[6].position.x, -6.0f);
    EXPECT_FLOAT_EQ(quads[4].position.y + quads[6].position.y, -8.0f);
    EXPECT_EQ(quads[4].color, ColorRGBA32(128, 64, 0, 128));
    // Rotated along d = (0.6, 0.8) and zoomed by the brightness: h = -0.5,
    // a1 = 1.4 h 0.8, a2 = 1.4 h 0.6; no fade keeps the light colour.
    EXPECT_FLOAT_EQ(quads[8].position.x, 3.0f + 0.42f);
    EXPECT_FLOAT_EQ(quads[8].position.y, 4.0f + 0.56f);
    EXPECT_EQ(quads[8].color, ColorRGBA32(128, 128, 0, 255));
    // A source on the axis takes d = (1, 0).
    quads.clear();
    flare->SetElements({rotated});
    flare->BuildQuads(Vector3f(0, 0, -10), 1.0f, ColorRGBAf(1, 1, 1, 1), quads);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[0].position.x, 1.4f);
    EXPECT_FLOAT_EQ(quads[0].position.y, 0.0f);
}

TEST_F(LensFlareTest, ComponentsAndLightsKeepTheirEntries)
{
    Flare* flare = MakeFlare();
    ASSERT_NE(flare, nullptr);
    GameObject& go = MakeObject("Source", Vector3f(1, 2, 3));
    LensFlare* lensFlare = Add<LensFlare>(go, "LensFlare");
    ASSERT_NE(lensFlare, nullptr);
    EXPECT_EQ(lensFlare->GetIgnoreLayers(), 6u);
    EXPECT_EQ(lensFlare->GetFadeSpeed(), 3.0f);
    const int handle = lensFlare->GetHandle();
    ASSERT_NE(handle, -1);
    lensFlare->SetFlare(flare);
    const FlareManager::Entry* e = &GetFlareManager().GetEntries()[size_t(handle)];
    EXPECT_EQ(e->flare, flare->GetInstanceID());
    EXPECT_EQ(e->position, Vector3f(1, 2, 3));
    EXPECT_EQ(e->ignoreLayers, 6u);
    EXPECT_EQ(e->layerMask, 1u);
    go.QueryTransform()->SetPosition(Vector3f(4, 5, 6));
    e = &GetFlareManager().GetEntries()[size_t(handle)];
    EXPECT_EQ(e->position, Vector3f(4, 5, 6));
    lensFlare->SetDirectional(true);
    e = &GetFlareManager().GetEntries()[size_t(handle)];
    EXPECT_TRUE(e->infinite);
    EXPECT_NEAR(e->position.z, 1.0f, 1e-6f);
    lensFlare->SetEnabled(false);
    EXPECT_EQ(lensFlare->GetHandle(), -1);
    EXPECT_FALSE(GetFlareManager().GetEntries()[size_t(handle)].used);

    // A light holds an entry only while it has a flare.
    GameObject& lgo = MakeObject("Light", Vector3f(0, 1, 0));
    Light* light = Add<Light>(lgo, "Light");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetFlareHandle(), -1);
    light->SetColor(ColorRGBAf(0.5f, 0.25f, 1, 1));
    light->SetFlareInstanceID(flare->GetInstanceID());
    const int lightHandle = light->GetFlareHandle();
    ASSERT_NE(lightHandle, -1);
    e = &GetFlareManager().GetEntries()[size_t(lightHandle)];
    EXPECT_EQ(e->ignoreLayers, 6u);
    EXPECT_EQ(e->position, Vector3f(0, 1, 0));
    EXPECT_FALSE(e->infinite);
    EXPECT_EQ(e->color.r, light->GetConvertedFinalColor().r);
    light->SetType(Light::kDirectional);
    e = &GetFlareManager().GetEntries()[size_t(lightHandle)];
    EXPECT_TRUE(e->infinite);
    EXPECT_NEAR(e->position.z, 1.0f, 1e-6f);
    // A reference to something that is no flare releases the entry.
    light->SetFlareInstanceID(lgo.GetInstanceID());
    EXPECT_EQ(light->GetFlareHandle(), -1);
    light->SetFlareInstanceID(flare->GetInstanceID());
    EXPECT_NE(light->GetFlareHandle(), -1);
    light->SetEnabled(false);
    EXPECT_EQ(light->GetFlareHandle(), -1);
}

// The flare layer gives its camera a visibility array while enabled.
TEST_F(LensFlareTest, FlareLayerRegistersItsCamera)
{
    Camera& camera = MakeCamera();
    EXPECT_EQ(GetFlareManager().GetVisibilities(camera), nullptr);
    auto* layer = Add<FlareLayer>(camera.GetGameObject(), "FlareLayer");
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(GetFlareManager().GetVisibilities(camera), nullptr);
    layer->SetEnabled(false);
    EXPECT_EQ(GetFlareManager().GetVisibilities(camera), nullptr);
    layer->SetEnabled(true);
    EXPECT_NE(GetFlareManager().GetVisibilities(camera), nullptr);
    DestroyObjectChecked(layer, true);
    EXPECT_EQ(GetFlareManager().GetVisibilities(camera), nullptr);
}
// A flare read back from its bytes keeps its elements; cut short at any
// length, or with an element count far beyond its bytes, it reads without
// overrunning and keeps no more elements than the bytes hold.
TEST_F(LensFlareTest, FlareBytesReadBackAndTruncatedDataIsSafe)
{
    Flare* source = MakeFlare();
    ASSERT_NE(source, nullptr);
    FlareElement a;
    a.m_ImageIndex = 3;
    a.m_Position = 2.0f;
    a.m_Color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    a.m_Rotate = true;
    FlareElement b;
    b.m_Fade = false;
    source->SetElements({a, b});
    source->SetTextureLayout(3);
    source->SetUseFog(false);
    ByteVector bytes;
    {
        MemoryCacheWriter storage(bytes);
        BinaryWriteTransfer write;
        write.GetCachedWriter().InitWrite(storage);
        source->Transfer(write);
        write.GetCachedWriter().CompleteWriting();
    }
    auto read = [&](const ByteVector& data, Flare& into) {
        MemoryCacheReader storage(data);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(storage, 0, data.size());
        into.Transfer(transfer);
        transfer.GetCachedReader().EndRead();
        into.AwakeFromLoad(kDidLoadFromDisk);
    };
    Flare* copy = MakeFlare();
    ASSERT_NE(copy, nullptr);
    read(bytes, *copy);
    ASSERT_EQ(copy->GetElements().size(), 2u);
    EXPECT_EQ(copy->GetElements()[0].m_ImageIndex, 3u);
    EXPECT_EQ(copy->GetElements()[0].m_Position, 2.0f);
    EXPECT_TRUE(copy->GetElements()[0].m_Rotate);
    EXPECT_FALSE(copy->GetElements()[1].m_Fade);
    EXPECT_EQ(copy->GetTextureLayout(), 3);
    EXPECT_FALSE(copy->GetUseFog());
    // Every shorter prefix reads without running past its end.
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        ByteVector cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
        Flare* partial = MakeFlare();
        ASSERT_NE(partial, nullptr);
        read(cut, *partial);
        EXPECT_LE(partial->GetElements().size(), 2u) << n;
    }
    // The element count is the word after the name, texture reference and
    // layout: a huge count over the same bytes keeps at most what is there.
    ByteVector huge = bytes;
    const size_t countAt = bytes.size() - 4 - 2 * 32 - 4;
    ASSERT_EQ(huge[countAt], 2u);
    huge[countAt] = 0xFF, huge[countAt + 1] = 0xFF, huge[countAt + 2] = 0xFF, huge[countAt + 3] = 0x7F;
    Flare* broken = MakeFlare();
    ASSERT_NE(broken, nullptr);
    read(huge, *broken);
    EXPECT_LE(broken->GetElements().size(), 2u);
}
} // namespace
