#pragma once
class Object;

// The services of later subsystems that engine start-up, clean-up and level
// integration call at fixed points. Each subsystem fills its members when it
// lands (remove the member's default then); a null member means the
// subsystem is not in this build and its step does nothing.
struct EngineServices
{
    // Graphics device.
    bool (*isGfxDevice)() = nullptr;
    void (*finishRendering)() = nullptr;
    void (*invalidateState)() = nullptr;

    // Shaders and materials.
    void (*initPrismcode)() = nullptr;
    // Loads and caches "Internal-ErrorShader.shader".
    Object* (*getDefaultShader)() = nullptr;
    void (*cleanupShaderModule)() = nullptr;
    void (*resetGrabPassTextures)() = nullptr;

    // Textures: uploads what the loading thread read, before the loaded
    // objects are integrated.
    void (*uploadQueuedTextures)() = nullptr;

    // Procedural materials: a level load starts a batch of its own on the
    // loading thread and, once its objects are read, waits there until the
    // materials made during it are generated; the loading update integrates
    // their outputs on the main thread meanwhile (force: flush the queue).
    void (*beginProceduralLoadBatch)() = nullptr;
    void (*waitForProceduralLoadBatch)() = nullptr;
    void (*updateProceduralLoadBatch)(bool force) = nullptr;

    // Temporary render textures.
    void (*createTempRenderTexturePool)() = nullptr;
    void (*destroyTempRenderTexturePool)() = nullptr;
    void (*releaseAllTempRenderTextures)() = nullptr;
    void (*garbageCollectTempRenderTextures)(int frames) = nullptr;

    // Fonts, text and the immediate-mode GUI.
    void (*initGUIManager)() = nullptr;
    void (*cleanupGUIManager)() = nullptr;
    void (*flushTextMeshGenerators)() = nullptr;

    // Player.
    void (*initializeScreenManager)() = nullptr;
    void (*releaseScreenManager)() = nullptr;
    void (*releaseCursorManager)() = nullptr;
    void (*waitForScreenShotWriter)() = nullptr;
    void (*resetPlatformInputAxes)() = nullptr;
    void (*applyQualitySettings)(int level, int applyExpensiveChanges) = nullptr;

    // Lightmaps of an additively loaded level (settings objects are
    // LightmapSettings level managers, renderers derive from Renderer).
    int (*getLightmapCount)(Object& settings) = nullptr;
    int (*getLightmapsMode)(Object& settings) = nullptr;
    void (*appendLightmaps)(Object& current, Object& loaded) = nullptr;
    int (*getRendererLightmapIndex)(Object& renderer) = nullptr;
    void (*setRendererLightmapIndex)(Object& renderer, int index) = nullptr;

    // Particles and renderers, run once after a level load.
    void (*beginUpdateAllParticleSystems)() = nullptr;
    void (*endUpdateAllParticleSystems)() = nullptr;
    void (*updateAllParticleEmitters)() = nullptr;
    void (*updateAllRenderers)() = nullptr;

    // Script heap.
    void (*scriptingGarbageCollect)() = nullptr;
};

// Subsystems install their members on top of what is there.
EngineServices& GetEngineServices();
