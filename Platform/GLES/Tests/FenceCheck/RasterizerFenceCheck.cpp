// Draws scene after scene through the context the engine makes, with the
// fence probe preloaded (RasterizerFenceProbe.c): a fence freed under the
// software rasterizer's thread that signals it aborts the run, and any fence
// woken from a rasterizer thread at all fails it, for the race needs such a
// thread and the engine keeps the rasterizer on the calling thread.
#include <dlfcn.h>
#include <cstdio>
#include "Platform/GLES/GLESContext.h"
#include "Platform/GLES/GLESDispatch.h"
#include "Runtime/Core/MemoryManager.h"

int main()
{
    auto broadcasts = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "TevloProbeRasterizerBroadcasts"));
    if (broadcasts == nullptr)
    {
        std::fprintf(stderr, "rasterizer fence check: the probe library is not preloaded\n");
        return 2;
    }
    GLESContext* context = GLESContext::Create(3);
    if (context == nullptr)
    {
        std::fprintf(stderr, "rasterizer fence check: no ES 3.0 context\n");
        return 1;
    }
    constexpr int kSize = 64;
    GLuint framebuffers[2] = {}, colours[2] = {};
    gGL.GenFramebuffers(2, framebuffers);
    gGL.GenRenderbuffers(2, colours);
    for (int i = 0; i < 2; ++i)
    {
        gGL.BindRenderbuffer(GL_RENDERBUFFER, colours[i]);
        gGL.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
        gGL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colours[i]);
    }
    // Every flush hands the rasterizer a scene; the next scene's start looks
    // for a finished one to reuse, which is where a fence is let go.
    constexpr int kScenes = 10000;
    for (int scene = 0; scene < kScenes; ++scene)
    {
        gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffers[scene & 1]);
        gGL.ClearColor(float(scene & 1), 0.5f, 0.25f, 1.0f);
        gGL.Clear(GL_COLOR_BUFFER_BIT);
        gGL.Flush();
    }
    unsigned char pixel[4] = {};
    gGL.BindFramebuffer(GL_FRAMEBUFFER, framebuffers[1]);
    gGL.ReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    gGL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gGL.DeleteFramebuffers(2, framebuffers);
    gGL.DeleteRenderbuffers(2, colours);
    TEVLO_DELETE(context, kMemGfxDevice);
    std::printf("rasterizer fence check: %d scenes, %ld wake-ups from rasterizer threads, last pixel %d %d %d %d\n", kScenes,
        broadcasts(), pixel[0], pixel[1], pixel[2], pixel[3]);
    if (broadcasts() != 0)
    {
        std::fprintf(stderr, "rasterizer fence check: the rasterizer ran threads of its own\n");
        return 1;
    }
    if (pixel[0] != 255 || pixel[1] < 127 || pixel[1] > 128 || pixel[2] < 63 || pixel[2] > 64)
    {
        std::fprintf(stderr, "rasterizer fence check: the last scene did not reach its framebuffer\n");
        return 1;
    }
    return 0;
}
