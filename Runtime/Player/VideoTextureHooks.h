#pragma once

// The engine drives every video texture through three calls: once per
// frame, at the end of a scene load and at quit. The texture module fills
// them in; until then they do nothing.
struct VideoTextureHooks
{
    void (*update)() = nullptr;
    void (*pause)() = nullptr;
    void (*stop)() = nullptr;
};
void SetVideoTextureHooks(const VideoTextureHooks& hooks);
const VideoTextureHooks& GetVideoTextureHooks();
