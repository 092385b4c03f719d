#pragma once
#include "Runtime/Physics2D/Tests/Physics2DTestScene.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

#include <gtest/gtest.h>

#include <vector>

// A width x height RGBA texture, transparent but for the opaque block of
// pixels x0..x1-1, y0..y1-1, with its pixels kept in memory, and a sprite
// over all of it at 100 pixels per unit with the pivot in the middle.
struct BlockSprite
{
    Texture2D* texture = nullptr;
    Sprite* sprite = nullptr;

    BlockSprite(int width, int height, int x0, int y0, int x1, int y1)
    {
        EnsurePhysics2DEngine();
        texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0));
        std::vector<ColorRGBAf> colors(size_t(width) * size_t(height), ColorRGBAf(1, 1, 1, 0));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                colors[size_t(y) * size_t(width) + size_t(x)].a = 1.0f;
        texture->SetPixels(0, 0, width, height, int64_t(colors.size()), colors.data(), 0, 0);
        sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        sprite->Reset();
        sprite->CreateSprite(texture, Rectf(0, 0, float(width), float(height)), Vector2f(0.5f, 0.5f), 100.0f, 0,
            kSpriteMeshFullRect, Vector4f(0, 0, 0, 0));
    }
    ~BlockSprite()
    {
        Object::DestroyImmediate(sprite);
        Object::DestroyImmediate(texture);
    }
    BlockSprite(const BlockSprite&) = delete;
    BlockSprite& operator=(const BlockSprite&) = delete;
};
