#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Per-frame statistics that every device keeps (a current record and a saved
// copy) and that the shell shows. The draw part is written by the thread that
// issues draw calls, the client part by the main thread; a threaded client
// merges the two with CopyDrawStats and CopyClientStats.
class GfxDeviceStats
{
public:
    struct DrawStats
    {
        int32_t renderTargetChanges = 0;
        int32_t unusedCounters[4] = {0, 0, 0, 0};
        int32_t drawCalls = 0;
        int32_t triangles = 0;
        int32_t primitives = 0;
        int32_t vertices = 0;
        int32_t batches = 0;
        int32_t batchedDrawCalls = 0;
        int32_t batchedTriangles = 0;
        int32_t batchedVertices = 0;
        // GL buffer fills, with their byte totals.
        int32_t vertexBufferUploads = 0;
        int64_t vertexBufferUploadBytes = 0;
        int32_t indexBufferUploads = 0;
        int64_t indexBufferUploadBytes = 0;
        int64_t drawTicks = 0;
        int64_t batchTicks = 0;
        int64_t unusedTicks = 0;
        float renderFrameTime = 0.0f;
    };
    struct ClientStats
    {
        int32_t unusedCounters[3] = {0, 0, 0};
        int64_t clearTicks = 0; // viewport clears drawn with a quad
        float clientFrameTime = 0.0f;
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // Stores the screen size and each of the last four figures that is 0 or
    // more, then estimates the screen's memory. The estimate is made in 64 bits:
    // a large screen with anti-aliasing does not fit 32.
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t backBytesPerPixel, int32_t frontBytesPerPixel,
        int32_t depthBytesPerPixel, int32_t antiAliasing);
    virtual void OnStatsChanged() {}

    // Zeroes the draw and the client part, frame times included.
    void ResetFrameStats();
    void ResetClientStats() { m_Client = ClientStats(); }
    void BeginFrameStats();
    void EndFrameStats();
    void EndRenderThreadStats();

    // One draw call of n indices or vertices in a topology.
    void AddDrawCall(int32_t indexOrVertexCount, int32_t vertexCount, GfxPrimitiveType topology)
    {
        const int32_t primitives = GetPrimitiveCount(indexOrVertexCount, topology);
        ++m_Draw.drawCalls;
        m_Draw.triangles += primitives;
        m_Draw.primitives += primitives;
        m_Draw.vertices += vertexCount;
    }
    void AddBatch(int32_t batchedTris, int32_t batchedVerts, int32_t batchedCalls)
    {
        ++m_Draw.batches;
        m_Draw.batchedTriangles += batchedTris;
        m_Draw.batchedVertices += batchedVerts;
        m_Draw.batchedDrawCalls += batchedCalls;
    }
    void AddRenderTargetChange() { ++m_Draw.renderTargetChanges; }
    void AddDrawTicks(int64_t ticks) { m_Draw.drawTicks += ticks; }
    void AddVertexBufferUpload(size_t bytes)
    {
        ++m_Draw.vertexBufferUploads;
        m_Draw.vertexBufferUploadBytes += int64_t(bytes);
    }
    void AddIndexBufferUpload(size_t bytes)
    {
        ++m_Draw.indexBufferUploads;
        m_Draw.indexBufferUploadBytes += int64_t(bytes);
    }

    static void CopyDrawStats(GfxDeviceStats& destination, const GfxDeviceStats& source) { destination.m_Draw = source.m_Draw; }
    static void CopyClientStats(GfxDeviceStats& destination, const GfxDeviceStats& source) { destination.m_Client = source.m_Client; }

    const DrawStats& GetDrawStats() const { return m_Draw; }
    DrawStats& GetDrawStats() { return m_Draw; }
    const ClientStats& GetClientStats() const { return m_Client; }
    ClientStats& GetClientStats() { return m_Client; }

    int32_t GetScreenWidth() const { return m_ScreenWidth; }
    int32_t GetScreenHeight() const { return m_ScreenHeight; }
    int32_t GetFrontBytesPerPixel() const { return m_FrontBytesPerPixel; }
    int32_t GetBackBytesPerPixel() const { return m_BackBytesPerPixel; }
    int32_t GetDepthBytesPerPixel() const { return m_DepthBytesPerPixel; }
    int32_t GetAntiAliasing() const { return m_AntiAliasing; }
    int64_t GetScreenBytes() const { return m_ScreenBytes; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    void ChangeRenderTextureBytes(int64_t delta) { m_RenderTextureBytes += delta; }
    double GetFrameStartTime() const { return m_FrameStartTime; }
    bool IsTiming() const { return m_Timing; }

private:
    DrawStats m_Draw;
    ClientStats m_Client;
    int32_t m_ScreenWidth = 64;
    int32_t m_ScreenHeight = 64;
    int32_t m_FrontBytesPerPixel = 4;
    int32_t m_BackBytesPerPixel = 4;
    int32_t m_DepthBytesPerPixel = 4;
    int32_t m_AntiAliasing = 0;
    int64_t m_ScreenBytes = 49152;
    int64_t m_RenderTextureBytes = 0;
    double m_FrameStartTime = 0.0;
    bool m_Timing = false;
};

// The clock of the frame timers, in seconds since start. The player installs
// its own; until then a monotonic clock serves. Tests install a fake one.
using GfxStatsClock = double (*)();
void SetGfxStatsClock(GfxStatsClock clock);
// The statistics clock in nanosecond ticks, which draw times are kept in.
int64_t GetGfxStatsTicks();
double GetGfxStatsTime();
