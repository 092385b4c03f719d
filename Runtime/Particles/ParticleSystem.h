#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/LinkedList.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Particles/CollisionModule.h"
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/RotationModules.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/SizeModules.h"
#include "Runtime/Particles/VelocityModules.h"

// What the renderer hands the system's render-data pass: output arrays of
// `capacity` entries. `frames` is allocated by the pass when the UV module
// needs it and stays null otherwise.
struct ParticleRenderData
{
    ColorRGBA32* colors = nullptr;
    float* sizes = nullptr;
    float* frames = nullptr;
    size_t capacity = 0;
};

class ParticleSystem;

// The renderer reaches the system's update through these: its settings are
// snapshot before a job starts, and the bounds are handed back after it.
// Installed by the renderer; null while there is none.
struct ParticleSystemRendererHooks
{
    // Fills the render mode, velocity scale and length scale of the state.
    void (*snapshot)(ParticleSystem& system, ParticleSystemPlaybackState& state) = nullptr;
    // Bounds in simulation space (a zero box without particles).
    void (*setBounds)(ParticleSystem& system, const Vector3f& minimum, const Vector3f& maximum) = nullptr;
};
void SetParticleSystemRendererHooks(const ParticleSystemRendererHooks& hooks);

// One sub-emitter as the parent's update sees it: the sub-emitter's
// emission settings, taken before the jobs start, and its instance ID (it is
// looked up again when its emission is dispatched).
struct SubEmitterRecord
{
    EmissionModule emission;
    float startLifetime = 0.0f;
    float startDelay = 0.0f;
    float duration = 0.0f;
    int32_t systemID = 0;
};

// An emission into a sub-emitter, made inside the parent's update and
// dispatched on the main thread after it.
struct PendingSubEmission
{
    EmissionAccumulator accumulator;
    Vector3f position;
    Vector3f velocity;
    int kind = 0;
    int index = 0;
    uint32_t total = 0;
    uint32_t rate = 0;
    float dt = 0.0f;
    float t0 = 0.0f;
    float age = 0.0f;
};

enum SubEmitterKind : int
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
};

// Caps of bounded work.
constexpr size_t kMaxPendingSubEmissions = 1024;
constexpr int kMaxParticleStepsPerUpdate = 1000;
constexpr int kMaxParticleSimulateSteps = 10000;

// One modular particle effect: main settings, run-time state, the live and
// the newly added particles, and one instance of every module.
class ParticleSystem : public Component
{
public:
    TEVLO_CLASS(ParticleSystem, Component)
    ParticleSystem(MemoryLabel label, ObjectCreationMode mode);
    ~ParticleSystem() override;
    static void InitializeClass();

    void AwakeFromLoad(int awakeMode) override;
    void Deactivate(int deactivateMode) override;
    // A system added from code brings its renderer along.
    void SetupNewComponent();
    TEVLO_DECLARE_TRANSFERS();

    // Playback (main thread; callers that may run during the jobs sync first).
    void Play(bool allowPrewarm = true);
    void Stop();
    void Pause();
    void Clear(bool refreshBounds = true);
    void Simulate(float t, bool restart);
    void Prewarm();
    void SetEmissionEnabled(bool enabled);
    // Emits `count` particles at once at the current cycle time.
    void Emit(int count);
    bool IsPlaying() const { return m_State.playing; }
    bool IsStopped() const { return m_State.stopped; }
    bool IsAlive() const { return m_State.playing || m_Particles.GetCount() > 0; }

    // The frame (player loop): begin after Update, end after the audio update.
    static void BeginUpdateAll();
    static void BeginUpdateAll(float deltaTime);
    static void EndUpdateAll();
    static void SyncJobs();
    static int GetActiveCount();
    static ParticleSystem* GetActive(int index);
    static bool JobsInFlight();

    // One system on the calling thread (Simulate). A procedural update keeps
    // one event per emission step and rebuilds the particles from the events
    // in closed form instead of stepping them.
    void UpdateImmediate(float time, bool fixedSteps, bool procedural = false);
    // Render data of [from, to) for the renderer.
    void ApplyRenderModules(const ParticleBuffer& ps, ParticleRenderData& out, size_t from, size_t to) const;
    void GetTextureSheetTiles(int& x, int& y) const;
    bool IsProceduralCapable() const;
    // Culling while the renderer is invisible: a cullable system drops its
    // particles and leaves the list; seen again it is simulated to the time
    // that passed (in fixed steps) and plays on.
    bool CanBeCulled() const;
    // The longest chain of start lifetimes through the sub-emitters below
    // this system, `lifetime` included. A system met again on the way (a
    // cycle of sub-emitters) ends that branch.
    float GetLongestSubEmitterLifetime(float lifetime) const;
    void Cull();
    void BecameVisible();
    void BecameInvisible();

    ParticleBuffer& GetParticles() { return m_Particles; }
    const ParticleBuffer& GetParticles() const { return m_Particles; }
    ParticleSystemMainSettings& GetSettings() { return m_Settings; }
    const ParticleSystemMainSettings& GetSettings() const { return m_Settings; }
    ParticleSystemPlaybackState& GetState() { return m_State; }
    const ParticleSystemPlaybackState& GetState() const { return m_State; }
    int GetActiveListIndex() const { return m_ActiveIndex; }
    // Sub-emissions the running frame can queue before the excess is lost.
    size_t GetPendingSubEmissionCapacity() const { return m_PendingCapacity; }
    void EnableRotationAxes();
    void EnableRotationalSpeeds();
    // The mesh shape's cache, rebuilt from its mesh (after loading and when
    // the mesh changes) once no job of this system runs.
    void UpdateMeshCache();
    void OnMeshDeleted();

    InitialModule initialModule;
    ShapeModule shapeModule;
    EmissionModule emissionModule;
    SizeModule sizeModule;
    RotationModule rotationModule;
    ColorModule colorModule;
    UVModule uvModule;
    VelocityModule velocityModule;
    ForceModule forceModule;
    ExternalForcesModule externalForcesModule;
    ClampVelocityModule clampVelocityModule;
    SizeBySpeedModule sizeBySpeedModule;
    RotationBySpeedModule rotationBySpeedModule;
    ColorBySpeedModule colorBySpeedModule;
    CollisionModule collisionModule;
    SubModule subModule;

private:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferModules(TransferFunction& transfer);

    void AddToActiveList();
    void RemoveFromActiveList();
    void PrepareForUpdate(float dt, bool fixedSteps);
    void Update(float dt, bool fixedSteps, bool procedural, int collisionBudget, int maxSteps);
    // World collisions are due this frame (the frame skipping of quality 2).
    bool HasWorldCollisionThisFrame() const;
    // The frame's ray budgets of the listed systems; advances their
    // world-collision countdowns.
    static void AssignCollisionBudgets();
    void UpdateSteps(float step, bool procedural, int maxSteps);
    void RecordEmission(float t1, float step, uint32_t rateCount, uint32_t totalCount);
    void EvaluateProcedural();
    void FinishUpdate();
    void UpdateModules(size_t from, size_t to, float dt);
    void UpdateParticles(size_t first, float step);
    void Integrate(size_t first, float step);
    void EmitParticles(float t, float step, const EmissionModule::Counts& counts, int stepsRemaining);
    void StartParticles(const Matrix4x4f& emission, size_t first, float step, float t, uint32_t rateCount, int stepsRemaining);
    void MergeNewParticles();
    // The frame's sub-emitter records; answers how many there are.
    size_t PrepareSubEmitters();
    static void PrepareSubEmitter(ParticleSystem& sub, SubEmitterRecord& record);
    // How many sub-emissions this frame's update can trigger at most, per
    // record: sizes the frame's pending list.
    uint32_t EstimateSubEmissionEvents(float dt, bool fixedSteps) const;
    void KillParticle(size_t index, size_t& count);
    void TriggerSubEmitter(const SubEmitterRecord& record, int kind, int recordIndex, size_t particle, float t0, float dt, float duration,
        EmissionAccumulator* accumulator = nullptr);
    // The birth sub-emitters' pass over [from, to) after a step of dt.
    void UpdateBirthSubEmitters(size_t from, size_t to, float dt);
    void DispatchPendingSubEmissions();
    static void SendCollisionMessages();
    void EmitFromSubEmitter(PendingSubEmission& pending);
    // Main thread, for steps run outside the system's own update (a
    // sub-emitter catching up on its emission): the ray-cast service and,
    // when none are held, the planes; true when it gathered planes, which
    // the caller releases after the steps.
    bool PrepareCollisionsOutsideUpdate();
    void UpdateBounds();
    bool ComputePrewarmTime(float& time, float t);
    static float GetStepLength(float dt, bool fixedSteps, float fixedDelta);
    static void* UpdateJob(void* system);

    ParticleBuffer m_Particles;
    ParticleBuffer m_NewParticles;
    ParticleSystemMainSettings m_Settings;
    ParticleSystemPlaybackState m_State;
    float m_FrameDelta = 1.0f;
    int m_CachedCollisionQuality = 0;
    int m_CollisionFrameInterval = 0;
    int m_CollisionCountdown = 0;
    int m_CollisionBudget = 0;
    bool m_SharesCollisionBudget = false;
    int m_ActiveIndex = -1;
    ListNode<Object> m_MeshNode;
    std::vector<SubEmitterRecord> m_SubEmitters[3];
    std::vector<PendingSubEmission> m_Pending;
    size_t m_PendingCapacity = kMaxPendingSubEmissions;
};
