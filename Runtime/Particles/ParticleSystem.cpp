/*
 * Runs a particle system component through playback control, simulation and bounds. In a frame,
 * BeginUpdateAll copies what the simulation needs from other objects into the listed systems, then
 * runs Update for them in jobs where it can. SyncJobs waits for those jobs and runs FinishUpdate,
 * and EndUpdateAll sends collision messages and drops finished systems. Update cuts time into
 * steps that age, move and emit particles, while sub-emitter triggers raised in jobs are queued
 * for the main thread. Simulate takes the same path at once for restarts, prewarming and catching
 * up after culling. Systems whose motion has a closed form can be rebuilt from recorded emission
 * events instead of being stepped.
 */
#include "Runtime/Particles/ParticleSystem.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>
#include "Runtime/Core/JobScheduler.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Core/Matrix3x3.h"
#include "Runtime/Core/Quaternion.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/EngineModules.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ComponentSetupHooks.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageDispatcher.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Meshes/Renderer.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// The systems that are playing or still hold particles, and the jobs of the
// current frame. Main thread only.
struct ActiveParticleSystemList
{
    // Each listed system keeps its own position here in m_ActiveIndex. Removal fills the gap with
    // the last entry, so the order is not stable.
    std::vector<ParticleSystem*, StlAllocatorWithLabel<ParticleSystem*, kMemDynamicArray>> systems;
    // A group of -1 means there is none, and the systems that would have gone into it are updated
    // inline. groupA is waited for before BeginUpdateAll returns, so groupB is the one that can
    // still be running afterwards.
    int groupA = -1;
    int groupB = -1;
    // Set once a frame has been prepared, even if the updates then run inline, because
    // FinishUpdate is still owed to the systems. SyncJobs clears it.
    bool jobsInFlight = false;
    float frameDelta = 0.0f;
};

// A function-local static is built on the first call, so code that runs during static
// initialisation can use the list too.
ActiveParticleSystemList& GetList()
{
    static ActiveParticleSystemList list;
    return list;
}

// The call sites test the hook pointers before using them, so particles also simulate with no
// renderer hooks set.
ParticleSystemRendererHooks g_RendererHooks;

// Falls back to 0.02 when there is no time manager or its value is zero, negative, infinite or
// NaN. Callers divide by the result and loop on it, so it has to be positive and finite.
float FixedTimestep()
{
    TimeManager* time = GetTimeManagerPtr();
    const float fixed = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    return fixed > 0.0f && std::isfinite(fixed) ? fixed : 0.02f;
}

// x mod d in double, into [0, d).
double WrapDouble(double x, double d)
{
    // fmod keeps the sign of x: for x = -1 and d = 5 it gives -1, and adding d gives 4.
    double r = std::fmod(x, d);
    if (r < 0.0)
        r += d;
    // Adding d to a tiny negative remainder can round to exactly d, which lies outside the
    // half-open range, so that case becomes 0.
    return r >= d ? 0.0 : r;
}
} // namespace

void SetParticleSystemRendererHooks(const ParticleSystemRendererHooks& hooks) { g_RendererHooks = hooks; }

// Brings the settings into the ranges the simulation relies on. The cycle length ends up at 0.1 or
// more, so dividing by it for normalised time and wrapping against it are well defined.
void ParticleSystemMainSettings::CheckConsistency()
{
    // NaN has to be caught before the clamp: std::min(100000.0f, NaN) returns its first argument,
    // so a NaN length would come out as 100000 instead of 5. The speed below is tested first for
    // the same reason.
    if (std::isnan(lengthInSec))
        lengthInSec = 5.0f;
    lengthInSec = std::max(0.1f, std::min(100000.0f, lengthInSec));
    // The negated comparison is true for NaN as well as for negative delays, so both become 0.
    if (!(startDelay >= 0.0f))
        startDelay = 0.0f;
    startDelay = std::min(startDelay, 100000.0f);
    if (std::isnan(speed))
        speed = 1.0f;
    speed = std::max(0.0f, std::min(1000.0f, speed));
}

// Moves the cycle clock by one step. With a length of 5, a looping clock at 4.99 and a step of
// 0.02 reaches 5.01, wraps to 0.01 and counts a loop. A clock at exactly 5 is not wrapped until
// the next step. Without looping the clock stops at the length.
void ParticleSystemPlaybackState::AdvanceTime(const ParticleSystemMainSettings& settings, float step)
{
    const float D = settings.lengthInSec;
    cycleTime += step;
    if (settings.looping)
    {
        if (cycleTime > D)
        {
            cycleTime -= D;
            ++loopCount;
            // A step longer than the cycle: the rest in double.
            if (cycleTime > D)
                cycleTime = float(WrapDouble(cycleTime, D));
        }
    }
    else if (cycleTime > D)
        cycleTime = D;
}

// ---- Construction and transfers

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_MeshNode(this)
{
}

// Jobs hold raw pointers to the listed systems, so they must be finished before this one's memory
// goes. The list entry and the node in the mesh's user list point here as well and are taken out
// for the same reason.
ParticleSystem::~ParticleSystem()
{
    if (m_ActiveIndex >= 0 || GetList().jobsInFlight)
        SyncJobs();
    RemoveFromActiveList();
    m_MeshNode.RemoveFromList();
}

namespace
{
// The dispatcher hands over a plain Object. The static casts in both handlers hold because
// InitializeClass registers them under this class's ID.
void HandleMeshModified(Object* receiver, int, MessageData&) { static_cast<ParticleSystem*>(receiver)->UpdateMeshCache(); }
void HandleMeshDeleted(Object* receiver, int, MessageData&) { static_cast<ParticleSystem*>(receiver)->OnMeshDeleted(); }
} // namespace

// Gives a newly added particle system a renderer on the same game object. A renderer that is
// already there is left as it is.
void ParticleSystem::SetupNewComponent()
{
    GameObject* go = GetGameObjectPtr();
    constexpr int kRendererClassID = 199;
    if (go == nullptr || go->QueryComponent(kRendererClassID) != nullptr)
        return;
    std::string error;
    // If the renderer can't be added, the error is logged and the system stays without one.
    // SystemRenderer then returns null, and CanBeCulled skips its render mode test.
    Component* added = AddComponentOfClassOrScript(*go, kRendererClassID, nullptr, &error);
    if (added == nullptr)
    {
        LogMessage(error.c_str(), 0, "", __LINE__, kLogModeLog, GetInstanceID(), 0);
        return;
    }
    if (auto* renderer = dynamic_cast<Renderer*>(added))
    {
        // SetMaterial below writes slot 0, so a renderer with no material slots is given one
        // first.
        if (renderer->GetMaterials().empty())
            renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(), 0);
    }
}

void ParticleSystem::InitializeClass()
{
    SetComponentSetupFunction(kClassID, [](Component& c) { static_cast<ParticleSystem&>(c).SetupNewComponent(); });
    // The callbacks are registered only while the dispatcher is not yet initialised, and not at
    // all when there is none.
    if (MessageDispatcher* dispatcher = GetMessageDispatcherPtr())
        if (!dispatcher->IsInitialized())
        {
            dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMesh, &HandleMeshModified, 0);
            dispatcher->RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted, 0);
        }
}

// Refreshes the shape module's data from its mesh and enlists for that mesh's change messages.
// Running jobs may be reading the shape module, hence the sync. The node leaves its old list first
// because the mesh reference may have changed, and with no mesh it stays in none.
void ParticleSystem::UpdateMeshCache()
{
    SyncJobs();
    m_MeshNode.RemoveFromList();
    Mesh* mesh = shapeModule.m_Mesh.Get();
    shapeModule.UpdateMeshCache(mesh);
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

// The jobs have to be done before the cached mesh data is cleared, since emission in a job can
// still be reading it.
void ParticleSystem::OnMeshDeleted()
{
    SyncJobs();
    shapeModule.ClearMesh();
    m_MeshNode.RemoveFromList();
}

// Passes the modules to the transfer one after another under fixed names. The names and their
// order are the layout the transfer functions see, so a change here also changes how existing data
// is read.
template<class TransferFunction>
void ParticleSystem::TransferModules(TransferFunction& transfer)
{
    // Consistency checks run when values are read, written or have their references remapped. For
    // other transfer types, if constexpr leaves the check out of the instantiation altogether.
    constexpr bool kChecks = std::is_same_v<TransferFunction, BinaryReadTransfer> || std::is_same_v<TransferFunction, BinaryWriteTransfer> ||
        std::is_same_v<TransferFunction, ReferenceRemapTransfer>;
    const auto one = [&transfer](auto& module, const char* name, auto check) {
        transfer.Transfer(module, name);
        if constexpr (kChecks)
            check(module);
    };
    // Stands in for modules that are transferred without a consistency check, so that one() can
    // treat both sorts alike.
    const auto none = [](auto&) {};
    const auto checked = [](auto& m) { m.CheckConsistency(); };
    one(initialModule, "InitialModule", checked);
    one(shapeModule, "ShapeModule", checked);
    one(emissionModule, "EmissionModule", checked);
    one(sizeModule, "SizeModule", none);
    one(rotationModule, "RotationModule", none);
    one(colorModule, "ColorModule", none);
    one(uvModule, "UVModule", checked);
    one(velocityModule, "VelocityModule", none);
    one(forceModule, "ForceModule", none);
    one(externalForcesModule, "ExternalForcesModule", checked);
    one(clampVelocityModule, "ClampVelocityModule", checked);
    one(sizeBySpeedModule, "SizeBySpeedModule", checked);
    one(rotationBySpeedModule, "RotationBySpeedModule", checked);
    one(colorBySpeedModule, "ColorBySpeedModule", checked);
    one(collisionModule, "CollisionModule", checked);
    one(subModule, "SubModule", checked);
}

template<class TransferFunction>
void ParticleSystem::TransferFields(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    m_Settings.Transfer(transfer);
    // The settings are clamped before the modules are transferred, and for every transfer type,
    // unlike the module checks.
    m_Settings.CheckConsistency();
    TransferModules(transfer);
    if constexpr (std::is_same_v<TransferFunction, BinaryReadTransfer>)
    {
        // The modules have just been replaced, so whether the motion has a closed form is worked
        // out again. The modified mark keeps CanBeCulled false until AwakeFromLoad on an active
        // object, or a fresh Play, clears it.
        m_State.proceduralCapable = IsProceduralCapable();
        m_State.externallyModified = true;
    }
}
TEVLO_IMPLEMENT_TRANSFERS(ParticleSystem);

// ---- Active list

void ParticleSystem::AddToActiveList()
{
    // A second call does nothing, so callers can add a system without asking whether it is already
    // listed.
    if (m_ActiveIndex >= 0)
        return;
    ActiveParticleSystemList& list = GetList();
    m_ActiveIndex = int(list.systems.size());
    list.systems.push_back(this);
}

// Removes in constant time by moving the last entry into the gap: taking B out of A, B, C, D
// leaves A, D, C, and D's index becomes 1. A loop that removes while it walks the list must allow
// for this. BeginUpdateAll looks at the same index again, and EndUpdateAll walks backwards.
void ParticleSystem::RemoveFromActiveList()
{
    if (m_ActiveIndex < 0)
        return;
    ActiveParticleSystemList& list = GetList();
    const int index = m_ActiveIndex;
    m_ActiveIndex = -1;
    ParticleSystem* last = list.systems.back();
    list.systems.pop_back();
    // When this system was itself the last entry there is no gap, and the index would now point
    // past the end.
    if (last != this)
    {
        list.systems[size_t(index)] = last;
        last->m_ActiveIndex = index;
    }
}

int ParticleSystem::GetActiveCount() { return int(GetList().systems.size()); }
// There is no range check: the index must be at least 0 and less than GetActiveCount(), and
// removals can change which system it names.
ParticleSystem* ParticleSystem::GetActive(int index) { return GetList().systems[size_t(index)]; }
bool ParticleSystem::JobsInFlight() { return GetList().jobsInFlight; }

// ---- Playback

void ParticleSystem::AwakeFromLoad(int awakeMode)
{
    Component::AwakeFromLoad(awakeMode);
    initialModule.AwakeFromLoad(m_Settings);
    shapeModule.AwakeFromLoad(m_Settings);
    UpdateMeshCache();
    GameObject* go = GetGameObjectPtr();
    // The module state and mesh cache above are refreshed in any case. Playback is touched only
    // for an awake mode other than 0 on an active game object.
    if (go == nullptr || awakeMode == 0 || !go->IsActive())
        return;
    if (Transform* t = go->QueryTransform())
    {
        // PrepareForUpdate derives the emitter's velocity from the change in this matrix's
        // position. Setting it now keeps the first update from seeing a jump from an older
        // position.
        m_State.localToWorld = t->GetLocalToWorldMatrixNoScale();
        InvertAffineMatrix4x4(m_State.localToWorld, m_State.worldToLocal);
    }
    m_State.externallyModified = false;
    if (IsPlayMode() && m_Settings.playOnAwake && awakeMode != 16)
        Play(true);
    // A system that holds particles is listed even when it isn't playing.
    if (m_Particles.GetCount() > 0 || m_State.playing)
        AddToActiveList();
}

// Starts, restarts or resumes playback, depending on the stopped flag. It does nothing without an
// active game object.
void ParticleSystem::Play(bool allowPrewarm)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return;
    // A sub-emitter does not start emission of its own. It is marked as playing and listed so that
    // particles placed into it by its parent get updated, and a call while it is already playing
    // changes nothing.
    if (m_State.subEmitter)
    {
        if (m_State.playing)
            return;
        m_State.playing = true;
        m_State.stopped = true;
        AddToActiveList();
        return;
    }
    m_State.stopEmitting = false;
    m_State.playing = true;
    // The stopped flag separates a fresh start from a resume. Pause clears it, so after a pause
    // the clock, loop count and emission fraction carry on instead of being reset.
    if (m_State.stopped)
    {
        if (m_Settings.prewarm)
        {
            // Prewarm calls Simulate, which calls Play(false). The false argument stops that inner
            // call from prewarming again, which would recurse without end. With prewarm set, the
            // start delay is not applied.
            if (allowPrewarm)
                Prewarm();
        }
        else
            m_State.remainingDelay = m_Settings.startDelay;
        // Simulate leaves the system paused, so playing has to be set again after a prewarm. The
        // particles it made are kept while the clock restarts at 0.
        m_State.playing = true;
        m_State.cycleTime = 0.0f;
        m_State.loopCount = 0;
        m_State.accumulatedTime = 0.0f;
        m_State.emission = EmissionAccumulator();
        m_State.externallyModified = false;
    }
    // A system that is still out of view is not simulated. In play mode Cull notes the present
    // time, and BecameVisible later works out from it how far to catch up.
    if (m_State.culled && CanBeCulled())
    {
        Cull();
        return;
    }
    AddToActiveList();
}

// Ends emission but leaves playing set, so living particles are updated until they die.
// EndUpdateAll clears playing once none are left.
void ParticleSystem::Stop()
{
    m_State.stopped = true;
    m_State.stopEmitting = true;
}

// Particles and clocks stay as they are, and leaving the list is what halts the updates. With
// stopped cleared, the next Play resumes instead of starting over.
void ParticleSystem::Pause()
{
    m_State.playing = false;
    m_State.stopped = false;
    RemoveFromActiveList();
}

// Jobs resize the particle buffers, so they must finish before Clear empties them. stopEmitting is
// set ahead of Clear because Clear ends playback only when it sees that flag.
void ParticleSystem::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    SyncJobs();
    m_State.stopped = true;
    m_State.stopEmitting = true;
    Clear(false);
    RemoveFromActiveList();
}

// Empties the particles, the ones waiting to be merged and the recorded emission events. If
// emission has been stopped, playback ends and the system leaves the list; otherwise it goes on
// playing and can emit again. Cull depends on the second case to keep playing set.
void ParticleSystem::Clear(bool refreshBounds)
{
    m_Particles.Resize(0);
    m_State.emissionEvents.clear();
    m_NewParticles.Resize(0);
    if (m_State.stopEmitting)
    {
        m_State.playing = false;
        RemoveFromActiveList();
    }
    // With no particles left, UpdateBounds yields a zero box, and FinishUpdate hands it to the
    // renderer hook.
    if (refreshBounds)
    {
        UpdateBounds();
        FinishUpdate();
    }
}

// Asking for time 0 is enough: ComputePrewarmTime moves the start back by the longest lifetime, so
// the system looks as if it had been looping all along.
void ParticleSystem::Prewarm()
{
    if (m_Settings.prewarm && m_Settings.looping)
        Simulate(0.0f, true);
}

// The modified mark makes CanBeCulled refuse the system, because a replay with the present
// settings would no longer match what has happened so far.
void ParticleSystem::SetEmissionEnabled(bool enabled)
{
    emissionModule.enabled = enabled;
    m_State.externallyModified = true;
}

// With restart, builds the state the system has t seconds after its start; otherwise advances the
// present state by t in fixed steps. Either way it ends paused and off the active list, so a
// caller that wants it to run on must call Play, as BecameVisible does.
void ParticleSystem::Simulate(float t, bool restart)
{
    if (!std::isfinite(t) || t < 0.0f)
        t = 0.0f;
    if (restart)
    {
        initialModule.ResetSeed(m_Settings);
        shapeModule.ResetSeed(m_Settings);
        // Both flags come before the calls that read them: Clear then ends the old playback, and
        // Play(false) sees a fresh start and resets the clock, the loop count and the emission
        // state.
        m_State.stopped = true;
        m_State.stopEmitting = true;
        Clear(true);
        Play(false);
        // The start delay is paid out of t. With a delay of 1 and t = 3 no delay remains and 2
        // seconds are simulated; with t = 0.4 a delay of 0.6 remains and t becomes 0.
        const float d = m_State.remainingDelay;
        if (d > 0.0f)
        {
            m_State.remainingDelay = std::max(0.0f, d - t);
            t = d > t ? 0.0f : t - d;
        }
        float time = 0.0f;
        // On success the cycle clock and emission fraction are set for a late start, and time
        // holds the span to simulate from there. On failure the system is left stopped and empty.
        if (!ComputePrewarmTime(time, t))
        {
            m_State.stopped = true;
            m_State.stopEmitting = true;
            Clear(true);
            return;
        }
        // A cullable system records emission events over these steps and builds its particles from
        // them at the end, which avoids moving each particle through each step.
        UpdateImmediate(time, true, CanBeCulled());
    }
    else
    {
        // Continuing works on the particles already in the buffer, so it steps them and does not
        // use the closed form, which would rebuild the buffer from events.
        m_State.playing = true;
        UpdateImmediate(t, true);
    }
    m_State.playing = false;
    m_State.stopped = false;
    RemoveFromActiveList();
}

// Adds particles outside the system's own emission. With a rate count of 0 and a step of 0 they
// get no age offset and start at the current cycle time. EmitParticles still applies the particle
// limit.
void ParticleSystem::Emit(int count)
{
    if (count <= 0)
        return;
    EmissionModule::Counts counts;
    counts.total = uint32_t(count);
    counts.rate = 0;
    EmitParticles(m_State.cycleTime, 0.0f, counts, 0);
    if (m_Particles.GetCount() > 0)
        AddToActiveList();
}

namespace
{
// Walks the tree of sub-emitters, adding up maximum lifetimes along each branch. From a lifetime
// of 0, a sub-emitter living up to 3 seconds with one of its own living up to 2 gives 5. path
// holds the systems on the current branch, so a cycle ends there, yet a system reached along two
// separate branches is counted in both.
float LongestSubEmitterLifetime(const ParticleSystem& system, float lifetime, std::vector<int>& path)
{
    float longest = 0.0f;
    path.push_back(system.GetInstanceID());
    for (int32_t id : system.subModule.systems)
    {
        // An ID of 0 is an empty slot, and an ID already on the path would close a cycle.
        if (id == 0 || std::find(path.begin(), path.end(), id) != path.end())
            continue;
        const ParticleSystem* sub = dynamic_cast<const ParticleSystem*>(Object::FindObjectByInstanceID(id));
        if (sub == nullptr)
            continue;
        const float b = lifetime + sub->initialModule.startLifetime.GetRange().second;
        const float c = LongestSubEmitterLifetime(*sub, b, path);
        longest = std::max({longest, b, c});
    }
    path.pop_back();
    return longest;
}
} // namespace

float ParticleSystem::GetLongestSubEmitterLifetime(float lifetime) const
{
    std::vector<int> path;
    return LongestSubEmitterLifetime(*this, lifetime, path);
}

// Finds a late starting point for reaching time t. Particles born more than M, the longest
// lifetime, before t are dead by then, so that span is skipped apart from its emission fraction.
// For a step of 0.02, M = 2, a length of 5 and t = 10.01, r is 0.01, 2.01 seconds are simulated
// from time 8, and the cycle clock starts at 3.
bool ParticleSystem::ComputePrewarmTime(float& time, float t)
{
    const double step = FixedTimestep();
    const double D = m_Settings.lengthInSec;
    const double Lmax = initialModule.startLifetime.GetRange().second;
    // A system that does not loop has emitted its last particle by D, and that one is dead by D +
    // Lmax, so nothing would be left to show.
    if (!m_Settings.looping && t > D + Lmax)
        return false;
    const double M = std::max(std::max(Lmax, 0.0), subModule.enabled ? double(GetLongestSubEmitterLifetime(0.0f)) : 0.0);
    const double r = std::fmod(double(t), step);
    double simulated = r + M;
    double start = double(t) - M - r;
    double skip = 0.0, sign = 1.0;
    // Without prewarm nothing exists before time 0, so no more than t is simulated. For t = 0.5
    // and M = 2 that is 0.5 seconds.
    if (!m_Settings.prewarm)
        simulated = std::min(simulated, double(t));
    // Without prewarm a start before the cycle's beginning starts at 0 with
    // nothing to carry; any later start carries the emission fraction that
    // the skipped span leaves, as with prewarm.
    if (!m_Settings.prewarm && start < 0.0)
        start = 0.0;
    else
    {
        skip = std::fabs(start);
        sign = start < 0.0 ? -1.0 : 1.0;
    }
    // Adding a step must still move the times, or the loops below never end.
    if (float(start + step) <= float(start) || float(skip + start + step) <= float(skip + start))
    {
        ErrorStringObject("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.",
            GetInstanceID());
        return false;
    }
    // With prewarm the start may lie before time 0 and is moved into the cycle: for t = 0, M = 2
    // and a length of 5 it goes from -2 to 3.
    if (start < 0.0)
        start = WrapDouble(start, D);
    m_State.cycleTime = float(WrapDouble(start, D));
    EmissionAccumulator temporary;
    bool counted = false;
    const double end = skip + start;
    // The margin of 0.0001, here and in the loop, keeps rounding from adding one more step when
    // start has in effect reached the end.
    if (start + 0.0001 < end)
    {
        for (int i = 0; i < kMaxParticleSimulateSteps; ++i)
        {
            const double t1 = start + step;
            if (emissionModule.enabled)
            {
                // Only the accumulator's running fraction matters here. The counts are ignored
                // because particles from the skipped span would be dead by t.
                emissionModule.ComputeEmitCount(temporary, Vector3f(0.0f, 0.0f, 0.0f), float(WrapDouble(start, D)), float(WrapDouble(t1, D)),
                    float(step), float(D));
                counted = true;
            }
            start = t1;
            if (!(t1 + 0.0001 < end))
                break;
        }
    }
    // A start before time 0 takes the complement of the counted fraction, so 0.3 becomes 0.7. If
    // nothing was counted, because emission is off or the span is empty, the fraction starts from
    // 0.
    float f = counted ? temporary.fraction : 0.0f;
    if (sign <= 0.0)
        f = 1.0f - f;
    m_State.emission.fraction = f + 0.0001f;
    // UpdateImmediate passes the same step limit to UpdateSteps, which discards time beyond it.
    // Shortening the span here lets the user be warned.
    if (simulated > double(kMaxParticleSimulateSteps) * step)
    {
        WarningStringObject("Particle system prewarm is longer than the simulation limit; only its last part is simulated.", GetInstanceID());
        simulated = double(kMaxParticleSimulateSteps) * step;
    }
    time = float(simulated);
    return true;
}

// Tells whether a particle's state follows from its start values and age alone, with no need to
// step through its history. Size and colour modules are not tested, since ApplyRenderModules works
// them out afterwards and they do not affect the motion.
bool ParticleSystem::IsProceduralCapable() const
{
    // Particles that stay behind in world space depend on the path the emitter took, which the
    // closed form does not know.
    if (!m_Settings.moveWithTransform)
        return false;
    const int lifeState = initialModule.startLifetime.minMaxState;
    if (lifeState != kMinMaxScalar && lifeState != kMinMaxCurve)
        return false;
    if (emissionModule.m_Type == EmissionModule::kDistance)
        return false;
    // These depend on step-by-step velocity, on surroundings, or on events in a particle's life,
    // none of which can be had from its age alone.
    if (externalForcesModule.enabled || clampVelocityModule.enabled || rotationBySpeedModule.enabled || collisionModule.enabled ||
        subModule.enabled)
        return false;
    // The minimum curve is tested only where the curve's mode uses it, so unused data there
    // doesn't rule a system out.
    const auto fits = [](const MinMaxCurve& c) {
        return PolynomialCurve::IsCurveSupported(c.maxCurve) && (!c.UsesMinCurve() || PolynomialCurve::IsCurveSupported(c.minCurve));
    };
    if (rotationModule.enabled && !fits(rotationModule.curve))
        return false;
    if (velocityModule.enabled && !(fits(velocityModule.x) && fits(velocityModule.y) && fits(velocityModule.z)))
        return false;
    // A force that is drawn anew per frame depends on how the time was divided into frames, so no
    // formula in the age can reproduce it.
    if (forceModule.enabled && (forceModule.randomizePerFrame || !(fits(forceModule.x) && fits(forceModule.y) && fits(forceModule.z))))
        return false;
    return true;
}

namespace
{
double FrameTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// 199 is the class ID that SetupNewComponent adds, and the cast to Renderer relies on it. The
// result is null without a game object or a renderer.
Renderer* SystemRenderer(const ParticleSystem& system)
{
    GameObject* go = system.GetGameObjectPtr();
    return go != nullptr ? static_cast<Renderer*>(go->QueryComponent(199)) : nullptr;
}
} // namespace

bool ParticleSystem::CanBeCulled() const
{
    // Stretched particles depend on the camera: never cullable.
    if (SystemRenderer(*this) != nullptr)
    {
        // The hook writes into a scratch state, so asking about culling leaves the system's own
        // snapshot alone.
        ParticleSystemPlaybackState probe;
        if (g_RendererHooks.snapshot != nullptr)
            g_RendererHooks.snapshot(const_cast<ParticleSystem&>(*this), probe);
        if (probe.renderMode == kParticleRenderStretch)
            return false;
    }
    // The capability found when the data was read and the one found now must both hold, and
    // nothing may have changed the system since it started. Otherwise a replay after culling would
    // not match.
    return m_State.proceduralCapable && IsProceduralCapable() && !m_State.externallyModified;
}

// Drops the particles but keeps playing, the cycle clock and the loop count, which BecameVisible
// needs together with the time stored here. Outside play mode nothing is culled.
void ParticleSystem::Cull()
{
    if (!IsPlayMode())
        return;
    m_State.culled = true;
    Clear(false);
    m_State.cullingTime = FrameTime();
    RemoveFromActiveList();
}

void ParticleSystem::BecameInvisible()
{
    Renderer* renderer = SystemRenderer(*this);
    if (renderer == nullptr || !renderer->IsInScene() || m_State.culled || !CanBeCulled())
        return;
    // Cull empties buffers that a job may still be writing, so the jobs are finished first.
    SyncJobs();
    Cull();
}

void ParticleSystem::BecameVisible()
{
    if (!m_State.culled)
        return;
    m_State.culled = false;
    // A system that was stopped or paused while hidden, or can no longer be replayed, is not
    // caught up.
    if (m_State.stopEmitting || !m_State.playing || !IsPlayMode() || !CanBeCulled())
        return;
    SyncJobs();
    // Adds the hidden time to the age the system had when it was culled. With a length of 5, two
    // loops done, the clock at 1.5 and 4 seconds hidden, that is 4 + 11.5 = 15.5. The sum is made
    // in double because frame times grow large in long sessions.
    const double elapsed =
        (FrameTime() - m_State.cullingTime) + (double(m_State.loopCount) * double(m_Settings.lengthInSec) + double(m_State.cycleTime));
    Simulate(float(elapsed), true);
    Play(true);
}

void ParticleSystem::GetTextureSheetTiles(int& x, int& y) const
{
    x = y = 1;
    if (uvModule.enabled)
        uvModule.GetNumTiles(x, y);
}

// Both buffers get the arrays, because MergeNewParticles copies from one into the other.
// EnableRotationalSpeeds follows the same rule.
void ParticleSystem::EnableRotationAxes()
{
    m_Particles.EnableRotationAxes();
    m_NewParticles.EnableRotationAxes();
}

void ParticleSystem::EnableRotationalSpeeds()
{
    m_Particles.EnableRotationalSpeeds();
    m_NewParticles.EnableRotationalSpeeds();
}

// ---- The frame

void ParticleSystem::BeginUpdateAll()
{
    TimeManager* time = GetTimeManagerPtr();
    BeginUpdateAll(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

// Prepares the listed systems on the main thread, shares out the collision rays and starts the
// updates. The frame stays open until SyncJobs.
void ParticleSystem::BeginUpdateAll(float dt)
{
    ActiveParticleSystemList& list = GetList();
    // Written so that a NaN delta is refused too. A second call before SyncJobs does nothing, so a
    // frame can't be started on top of running jobs.
    if (!(dt >= 0.0001f) || list.jobsInFlight)
        return;
    for (size_t i = 0; i < list.systems.size();)
    {
        ParticleSystem* system = list.systems[i];
        GameObject* go = system->GetGameObjectPtr();
        if (go == nullptr || !go->IsActive())
        {
            // The last system now stands at this index, so i is not advanced and that system is
            // looked at next.
            system->RemoveFromActiveList();
            continue;
        }
        // PrepareForUpdate reads this flag to size the sub-emission queue, so it has to be set
        // before the call.
        system->m_State.deferredSubEmission = true;
        system->PrepareForUpdate(dt, false);
        ++i;
    }
    // No job starts before the loop above is done with the whole list, because preparing a system
    // also writes to the state of its sub-emitters, which may be listed themselves.
    list.jobsInFlight = true;
    list.frameDelta = dt;
    AssignCollisionBudgets();
    // Group A: the systems that cast world-collision rays this frame, done
    // before the main thread moves on (scripts may move the colliders in
    // LateUpdate). Group B runs on through LateUpdate and the audio update.
    const int count = int(list.systems.size());
    int budgeted = 0;
    for (ParticleSystem* system : list.systems)
        if (system->m_CollisionBudget > 0)
            ++budgeted;
    JobScheduler* scheduler = GetJobScheduler();
    list.groupA = scheduler != nullptr && budgeted > 0 ? scheduler->BeginGroup(budgeted) : -1;
    list.groupB = scheduler != nullptr && count > budgeted ? scheduler->BeginGroup(count - budgeted) : -1;
    for (ParticleSystem* system : list.systems)
    {
        system->m_FrameDelta = dt;
        const int group = system->m_CollisionBudget > 0 ? list.groupA : list.groupB;
        // Without a group, or if the scheduler does not accept the job, the update runs right
        // here. The system is updated in either case, and FinishUpdate can rely on it.
        if (group < 0 || !scheduler->SubmitJob(group, &ParticleSystem::UpdateJob, system, nullptr))
            UpdateJob(system);
    }
    if (list.groupA >= 0)
        scheduler->WaitForGroup(list.groupA);
    list.groupA = -1;
}

// True on the frames in which a system with collision type 1 may cast rays. The countdown must be
// read before AssignCollisionBudgets moves it on.
bool ParticleSystem::HasWorldCollisionThisFrame() const
{
    const GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActive() && collisionModule.enabled && collisionModule.type == 1 && m_CollisionCountdown == 0;
}

// Decides how many rays each system may cast this frame. Quality 0 gets one per particle outside
// the shared budget, while 1 and 2 divide the quality level's budget. The results also pick the
// job group, so this runs before any job is submitted.
void ParticleSystem::AssignCollisionBudgets()
{
    ActiveParticleSystemList& list = GetList();
    int sharing = 0;
    for (ParticleSystem* system : list.systems)
    {
        const int quality = system->collisionModule.quality;
        if (quality != system->m_CachedCollisionQuality)
        {
            system->m_CachedCollisionQuality = quality;
            // At quality 2 the countdown goes 4, 3, 2, 1, 0 and rays are cast at 0, which is every
            // fifth frame. Other qualities use an interval of 0 and can cast in every frame.
            system->m_CollisionFrameInterval = system->m_CollisionCountdown = quality == 2 ? 4 : 0;
        }
        system->m_CollisionBudget = 0;
        system->m_SharesCollisionBudget = false;
        if (!system->HasWorldCollisionThisFrame())
            continue;
        if (quality == 0)
            system->m_CollisionBudget = int(std::min<size_t>(system->m_Particles.GetCount(), size_t(std::numeric_limits<int>::max())));
        else if (quality == 1 || quality == 2)
        {
            system->m_SharesCollisionBudget = true;
            ++sharing;
        }
    }
    if (sharing > 0)
    {
        // The quality level's budget: an even share first, each system
        // taking no more than it has particles; what is left then goes, in
        // list order, to the systems that could use more.
        int64_t total = 0;
        if (QualitySettings* quality = GetQualitySettingsPtr())
            if (const QualitySetting* level = quality->GetCurrentLevel())
                total = level->particleRaycastBudget;
        // With a budget of 100 and systems of 10, 50 and 80 particles, the even share is 33. The
        // first pass gives 10, 33 and 33 and leaves 24; the second adds 17 and 7, ending at 10, 50
        // and 40.
        const int64_t per = std::max<int64_t>(0, total / sharing);
        const auto particles = [](const ParticleSystem& system) {
            return int64_t(std::min<size_t>(system.m_Particles.GetCount(), size_t(std::numeric_limits<int>::max())));
        };
        for (ParticleSystem* system : list.systems)
            if (system->m_SharesCollisionBudget)
            {
                const int64_t share = std::min(per, particles(*system));
                system->m_CollisionBudget = int(share);
                total = std::max<int64_t>(0, total - share);
            }
        for (ParticleSystem* system : list.systems)
            if (system->m_SharesCollisionBudget)
            {
                const int64_t more = std::min(particles(*system) - system->m_CollisionBudget, total);
                system->m_CollisionBudget += int(more);
                total -= more;
            }
    }
    // The countdown moves for the whole list, including systems that cast nothing this frame.
    for (ParticleSystem* system : list.systems)
        system->m_CollisionCountdown = system->m_CollisionCountdown == 0 ? system->m_CollisionFrameInterval : system->m_CollisionCountdown - 1;
}

// Has the scheduler's plain function signature and takes its arguments from fields set before
// submission. BeginUpdateAll calls it directly when no job is used.
void* ParticleSystem::UpdateJob(void* data)
{
    ParticleSystem* system = static_cast<ParticleSystem*>(data);
    system->Update(system->m_FrameDelta, false, false, system->m_CollisionBudget, kMaxParticleStepsPerUpdate);
    return nullptr;
}

// Closes the open frame. Main-thread code calls this before it changes data that an update might
// be using, and it returns at once when no frame is open.
void ParticleSystem::SyncJobs()
{
    ActiveParticleSystemList& list = GetList();
    if (!list.jobsInFlight)
        return;
    if (list.groupB >= 0)
        GetJobScheduler()->WaitForGroup(list.groupB);
    list.groupB = -1;
    // Cleared before the systems are finished, so that a SyncJobs call made from within
    // FinishUpdate would return immediately.
    list.jobsInFlight = false;
    if (list.frameDelta >= 0.0001f)
        for (size_t i = 0; i < list.systems.size(); ++i)
            list.systems[i]->FinishUpdate();
}

void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    ActiveParticleSystemList& list = GetList();
    SendCollisionMessages();
    // Going backwards, a removal moves in an entry that has already been looked at, so none is
    // skipped.
    for (size_t i = list.systems.size(); i-- > 0;)
    {
        if (i >= list.systems.size())
            continue;
        ParticleSystem* system = list.systems[i];
        // Having no particles is not enough: a system that may still emit stays listed, because
        // its next burst could come later.
        if (system->m_Particles.GetCount() == 0 && system->m_State.playing && system->m_State.stopEmitting)
        {
            system->m_State.playing = false;
            system->RemoveFromActiveList();
        }
    }
}

// Tells both sides of each collision about the other: the particle system's game object and the
// body's.
void ParticleSystem::SendCollisionMessages()
{
    // The (system, body) pairs are copied first: the handlers may destroy
    // systems, bodies or game objects, or change the list. Every send looks
    // both sides up again.
    struct Pair
    {
        int system;
        int body;
    };
    std::vector<Pair> pairs;
    for (ParticleSystem* system : GetList().systems)
    {
        GameObject* go = system->GetGameObjectPtr();
        if (go == nullptr || !go->IsActive() || !system->collisionModule.collisionMessages)
            continue;
        ParticleCollisionEvents& events = system->m_Particles.collisionEvents;
        events.Flip();
        int last = 0;
        bool first = true;
        for (const ParticleCollisionEvent& e : events.GetPrevious())
        {
            // Neighbouring events with the same body yield one message, so bodies 7, 7, 9 give two
            // pairs. The separate first flag avoids setting aside some ID as a marker for no body
            // yet.
            if (!first && e.bodyInstanceID == last)
                continue;
            first = false;
            last = e.bodyInstanceID;
            pairs.push_back(Pair{system->GetInstanceID(), e.bodyInstanceID});
        }
    }
    const auto gameObjectOf = [](int id) -> GameObject* {
        Component* c = InstanceIDToObjectOfClass<Component>(id);
        return c != nullptr ? c->GetGameObjectPtr() : nullptr;
    };
    for (const Pair& pair : pairs)
    {
        for (int side = 0; side < 2; ++side)
        {
            GameObject* self = gameObjectOf(pair.system);
            GameObject* other = gameObjectOf(pair.body);
            if (self == nullptr || other == nullptr)
                break;
            // Side 0 tells the system's object about the body's object, and side 1 tells the
            // body's object about the system's.
            GameObject* to = side == 0 ? self : other;
            MessageData data(GameObject::kClassID, reinterpret_cast<intptr_t>(side == 0 ? other : self));
            to->SendMessageToComponents(kOnParticleCollision, data);
        }
    }
}

// Runs the prepare, update and finish phases back to back on the calling thread. It closes an open
// frame first, and with the deferred flag off, sub-emissions can be emitted at once instead of
// being queued. The ray budget is 0 here.
void ParticleSystem::UpdateImmediate(float time, bool fixedSteps, bool procedural)
{
    SyncJobs();
    m_State.deferredSubEmission = false;
    PrepareForUpdate(time, fixedSteps);
    Update(time, fixedSteps, procedural, 0, kMaxParticleSimulateSteps);
    FinishUpdate();
}

// Gathers on the main thread what Update needs, so that a job reads m_State and not other objects.
// Wind zones and collision planes gathered here are released again in FinishUpdate.
void ParticleSystem::PrepareForUpdate(float dt, bool fixedSteps)
{
    // Has to be read before the matrix is replaced below, as the emitter's velocity is the
    // difference between the two positions over dt.
    const Vector3f previous = m_State.localToWorld.GetPosition();
    if (Transform* t = GetGameObject().QueryTransform())
    {
        m_State.localToWorld = t->GetLocalToWorldMatrixNoScale();
        InvertAffineMatrix4x4(m_State.localToWorld, m_State.worldToLocal);
        m_State.emitterScale = t->GetWorldScaleLossy();
    }
    // Particles that move with the transform already follow the emitter, so they get no velocity
    // from it. The test on dt keeps the division away from zero.
    if (m_State.playing && dt > 0.0001f)
        m_State.emitterVelocity =
            m_Settings.moveWithTransform ? Vector3f(0.0f, 0.0f, 0.0f) : (m_State.localToWorld.GetPosition() - previous) / dt;
    MergeNewParticles();
    // What the job reads of other objects is copied now, on the main thread.
    IPhysics* physics = GetPhysicsInterface();
    m_State.hasPhysics = physics != nullptr;
    m_State.physicsGravity = physics != nullptr ? physics->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    m_State.fixedDeltaTime = FixedTimestep();
    // Defaults for the case without a hook. The snapshot hook may overwrite them, and the tests
    // below use what it leaves.
    m_State.renderMode = kParticleRenderBillboard;
    m_State.velocityScale = 0.0f;
    m_State.lengthScale = 2.0f;
    if (g_RendererHooks.snapshot != nullptr)
        g_RendererHooks.snapshot(*this, m_State);
    // The extra arrays are switched on here, ahead of the update that fills and reads them.
    if (m_State.renderMode == kParticleRenderMesh)
        EnableRotationAxes();
    if (rotationModule.enabled || rotationBySpeedModule.enabled)
        EnableRotationalSpeeds();
    if (externalForcesModule.enabled)
    {
        TimeManager* time = GetTimeManagerPtr();
        ExternalForcesModule::GatherWindZones(m_State, time != nullptr ? time->GetTimeSinceLevelLoad() : 0.0);
    }
    if (collisionModule.enabled)
    {
        m_State.raycast = GetRaycastInterface();
        if (collisionModule.type == 0)
            collisionModule.PrepareCollisionPlanes(m_Settings, m_State);
    }
    // Comes before the capacity is worked out, which needs the number of records. It also ensures
    // the records are ready when particles die or collide in the update.
    const size_t records = PrepareSubEmitters();
    m_PendingCapacity = kMaxPendingSubEmissions;
    if (m_State.deferredSubEmission)
    {
        const uint64_t events = uint64_t(EstimateSubEmissionEvents(dt, fixedSteps));
        // The product is formed in 64 bits, so a large event estimate can't wrap before it is
        // capped. Reserving the full amount means the job's push_back calls, which stop at this
        // capacity, do not have to reallocate.
        m_PendingCapacity = size_t(std::min<uint64_t>(uint64_t(records) * events, kMaxPendingSubEmissions));
        m_Pending.clear();
        m_Pending.reserve(m_PendingCapacity);
    }
    // One extra array per birth sub-emitter stores an emission fraction for each particle. The
    // count is only raised, never lowered, and both buffers get the same number so that they can
    // be merged.
    const int births = int(m_SubEmitters[kSubEmitterBirth].size());
    if (subModule.enabled && births > 0 && m_Particles.GetExtraArrayCount() < births)
    {
        m_Particles.SetExtraArrayCount(births);
        m_NewParticles.SetExtraArrayCount(births);
    }
}

// Splits a variable frame into equal steps of at most 0.03: 0.1 seconds gives ceil(3.33) = 4 steps
// of 0.025. Once the step limit is reached the steps grow longer instead. Fixed stepping ignores
// dt.
float ParticleSystem::GetStepLength(float dt, bool fixedSteps, float fixedDelta)
{
    if (fixedSteps)
        return fixedDelta;
    if (dt > 0.03f)
    {
        const float steps = std::min(std::ceil(dt / 0.03f), float(kMaxParticleStepsPerUpdate));
        return dt / steps;
    }
    return dt;
}

// One system's update for a frame, called from a job or inline. The playback speed is applied to
// dt once, here, so the steps below work in scaled time.
void ParticleSystem::Update(float dt, bool fixedSteps, bool procedural, int collisionBudget, int maxSteps)
{
    m_State.collisionBudget = collisionBudget;
    const float sdt = std::max(0.0f, m_Settings.speed) * dt;
    m_State.lastStepCount = 0;
    if (!std::isfinite(sdt))
        return;
    const float step = GetStepLength(sdt, fixedSteps, m_State.fixedDeltaTime);
    m_State.lastStepLength = step;
    // A zero speed without fixed steps ends here, as do steps too short to matter, with particles
    // and bounds left unchanged. The negated test also catches NaN.
    if (!(step >= 1e-5f))
        return;
    if (m_State.playing)
    {
        m_State.accumulatedTime += sdt;
        // Emission by distance is counted once for the whole update, since the emitter's velocity
        // is one average over the frame. UpdateSteps leaves this type out so it isn't counted
        // twice.
        if (emissionModule.m_Type == EmissionModule::kDistance)
        {
            const float D = m_Settings.lengthInSec;
            const float t0 = m_State.cycleTime;
            const double sum = double(m_State.accumulatedTime) + t0;
            const float t1 = m_Settings.looping ? float(WrapDouble(sum, D)) : float(std::min(sum, double(D)));
            EmissionModule::Counts counts;
            if (emissionModule.enabled && !m_State.stopEmitting)
                counts = emissionModule.ComputeEmitCount(m_State.emission, m_State.emitterVelocity, t0, t1, sdt, D,
                    uint32_t(std::max(0, initialModule.maxNumParticles)));
            EmitParticles(t1, sdt, counts, 0);
        }
        UpdateSteps(step, procedural, maxSteps);
        // In procedural mode the steps have only recorded and aged emission events, and the
        // particles themselves are built here, once, at the final time.
        if (procedural)
            EvaluateProcedural();
    }
    UpdateBounds();
}

// Spends the accumulated time in whole steps. What is shorter than a step stays in
// accumulatedTime, to which a and d are references along with the delay, and is used by the next
// update.
void ParticleSystem::UpdateSteps(float step, bool procedural, int maxSteps)
{
    float& a = m_State.accumulatedTime;
    float& d = m_State.remainingDelay;
    // The delay takes its share first: 0.05 accumulated against a delay of 0.03 leaves 0.02 to
    // simulate, while 0.02 against 0.05 leaves nothing and a delay of 0.03.
    if (d > 0.0f)
    {
        const float before = a;
        a = d > a ? 0.0f : a - d;
        d = std::max(0.0f, d - before);
    }
    if (a < step)
        return;
    const double whole = std::floor(double(a) / double(step));
    // One less than the number of steps to come, so n - i is the number still to follow the
    // current one: 2, 1, 0 for three steps. StartParticles uses it to place particles back along
    // the emitter's path.
    const int n = int(std::min(whole, double(maxSteps))) - 1;
    const float D = m_Settings.lengthInSec;
    const uint32_t limit = uint32_t(std::max(0, initialModule.maxNumParticles));
    int i = 0;
    for (; a >= step && i < maxSteps; ++i)
    {
        const float t0 = m_State.cycleTime;
        m_State.AdvanceTime(m_Settings, step);
        // Emissions queued in earlier steps grow older here, and the dispatch later uses that age
        // to bring their particles up to date. Those queued during this step are added afterwards
        // and start at age 0.
        for (PendingSubEmission& pending : m_Pending)
            pending.age += step;
        // Frame deltas are floats just below their decimal values (fifty
        // steps of 0.02 end at 0.9999996): within the bursts' slack of
        // 0.0001 the end of a cycle counts as reached.
        if (!m_Settings.looping && m_State.cycleTime >= D - 0.0001f)
            m_State.cycleTime = D;
        const float t1 = m_State.cycleTime;
        if (!m_Settings.looping && t1 >= D)
        {
            m_State.stopped = true;
            m_State.stopEmitting = true;
        }
        // Existing particles move before new ones are emitted. StartParticles already advances a
        // new particle by its own part of the step, so the reverse order would move it twice.
        if (procedural)
            for (ProceduralEmissionEvent& e : m_State.emissionEvents)
                e.age += step;
        else
            UpdateParticles(0, step);
        if (emissionModule.m_Type != EmissionModule::kDistance && !m_State.stopEmitting)
        {
            EmissionModule::Counts counts;
            if (emissionModule.enabled)
                counts = emissionModule.ComputeEmitCount(m_State.emission, m_State.emitterVelocity, t0, t1, step, D, limit);
            if (procedural)
                RecordEmission(t1, step, counts.rate, counts.total);
            else
                EmitParticles(t1, step, counts, n - i);
        }
        a -= step;
        MergeNewParticles();
        // Wind zones test their spheres against the bounds: the last step
        // leaves them current for the next frame's first.
        if (!procedural && a < step && externalForcesModule.enabled)
            UpdateBounds();
    }
    // Time beyond the cap is dropped rather than carried into a later frame.
    if (i >= maxSteps && a >= step)
        a = std::fmod(a, step);
    m_State.lastStepCount = i;
}

// Notes an emission in place of creating particles. With a limit of 100 and 90 already recorded, a
// count of 20 is cut to 10, and the rate share is cut to fit. Fraction and spacing are stored so
// that each particle's birth time within the step can be worked out later.
void ParticleSystem::RecordEmission(float t1, float step, uint32_t rateCount, uint32_t totalCount)
{
    std::vector<ProceduralEmissionEvent>& events = m_State.emissionEvents;
    uint64_t sum = 0;
    for (const ProceduralEmissionEvent& e : events)
        sum += uint64_t(std::max(0, e.count));
    const uint64_t limit = uint64_t(std::max(0, initialModule.maxNumParticles));
    const uint64_t now = std::min(limit, sum + totalCount);
    if (now <= sum)
        return;
    ProceduralEmissionEvent e;
    e.time = t1;
    e.fraction = m_State.emission.fraction;
    e.spacing = m_State.emission.interval * step;
    e.count = int(now - sum);
    e.rateCount = int(std::min<uint64_t>(rateCount, now - sum));
    events.push_back(e);
}

// Rebuilds the particle buffer from the recorded events, placing each particle by formula from its
// age. The earlier contents are thrown away, so the result depends only on the events and the
// settings.
void ParticleSystem::EvaluateProcedural()
{
    ParticleBuffer& ps = m_Particles;
    ps.Resize(0);
    std::vector<ProceduralEmissionEvent>& events = m_State.emissionEvents;
    // IsProceduralCapable requires particles that move with the transform, so they live in local
    // space and the emission matrix is the identity.
    const Matrix4x4f emission = ParticleIdentityMatrix();
    const Vector3f g = initialModule.GetGravity(m_Settings, m_State);
    for (size_t i = 0; i < events.size();)
    {
        const ProceduralEmissionEvent& e = events[i];
        const size_t first = ps.GetCount();
        initialModule.StartProcedural(m_Settings, m_State, ps, e);
        const size_t count = ps.GetCount();
        if (count == first)
        {
            // Every particle of the event has died: the event goes.
            events[i] = events.back();
            events.pop_back();
            // i stays where it is, because another event may have been moved into this place.
            continue;
        }
        if (shapeModule.enabled)
            shapeModule.Start(m_Settings, m_State, ps, emission, first, e.time);
        const float tn = e.time / m_Settings.lengthInSec;
        for (size_t k = 0; k < count - first; ++k)
        {
            const size_t p = first + k;
            const float r = ParticleRandomFloat(ps.randomSeed[p], kParticleRandomStartSpeed);
            Vector3f v = ps.velocity[p] * initialModule.startSpeed.Evaluate(tn, r);
            // The particle's own age: the event's age plus its offset within
            // the step (a particle that died earlier in the event leaves no
            // gap in the appended run, so the offset is not read from k).
            const float a = ps.startLifetime[p] - ps.lifetime[p];
            // With a = 2, v = 3 and g = -10, the position changes by 6 - 20 = -14 and the velocity
            // becomes -17. The position must be done first, while v is still the start velocity;
            // afterwards gravity would be counted again through v.
            ps.position[p] += a * v + (0.5f * a * a) * g;
            v += a * g;
            ps.velocity[p] = v;
        }
        ++i;
    }
    if (rotationModule.enabled)
        rotationModule.UpdateProcedural(m_State, ps);
    if (velocityModule.enabled)
        velocityModule.UpdateProcedural(m_Settings, m_State, ps);
    if (forceModule.enabled)
        forceModule.UpdateProcedural(m_Settings, m_State, ps);
}

// Applies the velocity and rotation modules to particles from up to but not including to, either
// the whole buffer for a step or one newborn for its partial age. The order matters: clamping
// comes after the forces so that it limits their result, and rotation by speed then sees the
// clamped velocity.
void ParticleSystem::UpdateModules(size_t from, size_t to, float dt)
{
    initialModule.Update(m_Settings, m_State, m_Particles, from, to, dt);
    if (rotationModule.enabled)
        rotationModule.Update(m_Settings, m_State, m_Particles, from, to);
    if (velocityModule.enabled)
        velocityModule.Update(m_Settings, m_State, m_Particles, from, to);
    if (forceModule.enabled)
        forceModule.Update(m_Settings, m_State, m_Particles, from, to, dt);
    if (externalForcesModule.enabled)
        externalForcesModule.Update(m_Settings, m_State, m_Particles, from, to, dt);
    if (clampVelocityModule.enabled)
        clampVelocityModule.Update(m_Settings, m_State, m_Particles, from, to);
    if (rotationBySpeedModule.enabled)
        rotationBySpeedModule.Update(m_Settings, m_State, m_Particles, from, to);
}

// One step for the particles from first on. Modules set the velocities, Integrate moves the
// particles, birth sub-emitters then use the new positions, and collision comes last. first is
// above 0 when a sub-emission's new particles are caught up without moving the older ones.
void ParticleSystem::UpdateParticles(size_t first, float step)
{
    UpdateModules(first, m_Particles.GetCount(), step);
    Integrate(first, step);
    // The count is read again because Integrate may have removed particles.
    if (subModule.enabled)
        UpdateBirthSubEmitters(first, m_Particles.GetCount(), step);
    if (collisionModule.enabled)
    {
        struct Responder final : ParticleCollisionResponder
        {
            ParticleSystem& system;
            explicit Responder(ParticleSystem& s) : system(s) {}
            void EmitCollisionSubEmitters(size_t index) override
            {
                const std::vector<SubEmitterRecord>& records = system.m_SubEmitters[kSubEmitterCollision];
                for (size_t r = 0; r < records.size(); ++r)
                {
                    // A fresh accumulator for each hit, with a window of 0.0001 seconds from time
                    // 0, asks for what the sub-emitter gives right at its start and carries
                    // nothing over between hits.
                    EmissionAccumulator accumulator;
                    system.TriggerSubEmitter(records[r], kSubEmitterCollision, int(r), index, 0.0f, 0.0001f, 1.0f, &accumulator);
                }
            }
            void KillCollidedParticle(size_t index, size_t& count) override { system.KillParticle(index, count); }
        } responder(*this);
        collisionModule.Update(m_Settings, m_State, m_Particles, first, step, responder);
    }
}

// Ages and removes particles first, then moves the survivors. lifetime is the time left, and a
// particle at exactly 0 lives on for this step.
void ParticleSystem::Integrate(size_t first, float step)
{
    ParticleBuffer& ps = m_Particles;
    size_t count = ps.GetCount();
    for (size_t i = first; i < count;)
    {
        ps.lifetime[i] -= step;
        // KillParticle copies the last particle into this place and lowers count, so i is not
        // advanced and the moved particle is aged as well.
        if (ps.lifetime[i] < 0.0f)
            KillParticle(i, count);
        else
            ++i;
    }
    ps.Resize(count);
    // The animated velocity contributes to the movement but is not added into the stored velocity,
    // so it does not build up from step to step.
    for (size_t i = first; i < count; ++i)
        ps.position[i] += step * (ps.velocity[i] + ps.animatedVelocity[i]);
    if (ps.UsesRotationalSpeeds())
        for (size_t i = first; i < count; ++i)
            ps.rotation[i] += step * ps.rotationalSpeed[i];
}

void ParticleSystem::EmitParticles(float t, float step, const EmissionModule::Counts& counts, int stepsRemaining)
{
    if (counts.total == 0)
        return;
    const size_t old = m_Particles.GetCount();
    // Added in 64 bits, so a very large request can't wrap round and slip under the particle
    // limit.
    const uint64_t wanted = uint64_t(old) + counts.total;
    const uint64_t limit = uint64_t(std::max(0, initialModule.maxNumParticles));
    const size_t now = size_t(std::min(limit, wanted));
    if (now <= old)
        return;
    m_Particles.Resize(now);
    const size_t first = std::min(now, old);
    // Particles that move with the transform are started in local space; the others are placed
    // straight into world space.
    const Matrix4x4f emission = m_Settings.moveWithTransform ? ParticleIdentityMatrix() : m_State.localToWorld;
    StartParticles(emission, first, step, t, counts.rate, stepsRemaining);
}

// Starts the particles from first to the end of the buffer, which the caller has already made room
// for. The modules give each a place and a direction, which is scaled by its start speed. Each is
// then advanced by the part of the step that has passed since its birth, and those that do not
// survive it are removed.
void ParticleSystem::StartParticles(const Matrix4x4f& emission, size_t first, float step, float t, uint32_t rateCount, int stepsRemaining)
{
    ParticleBuffer& ps = m_Particles;
    initialModule.Start(m_Settings, m_State, ps, emission, first, t);
    if (shapeModule.enabled)
        shapeModule.Start(m_Settings, m_State, ps, emission, first, t);
    size_t count = ps.GetCount();
    const float tn = t / m_Settings.lengthInSec;
    const Vector3f inherited = m_State.emitterVelocity * initialModule.inheritVelocity;
    for (size_t i = first; i < count; ++i)
    {
        const float r = ParticleRandomFloat(ps.randomSeed[i], kParticleRandomStartSpeed);
        const float speed = initialModule.startSpeed.Evaluate(tn, r);
        ps.velocity[i] = ps.velocity[i] * speed + inherited;
    }
    const EmissionAccumulator acc = m_State.emission;
    for (size_t i = first; i < count;)
    {
        const size_t k = i - first;
        // The first rateCount particles are spread over the step and the rest get 0. With an
        // interval of 0.25 and a fraction of 0.5, four particles get 0.125, 0.375, 0.625 and
        // 0.875, which for a step of 0.02 are ages from 0.0025 to 0.0175.
        const float f = k < rateCount ? std::max(0.0f, std::min(1.0f, (float(k) + acc.fraction) * acc.interval)) : 0.0f;
        const float age = f * step;
        UpdateModules(i, i + 1, age);
        // The emitter's matrix is that of the end of the frame, so the particle is moved back to
        // where the emitter was at its birth. At a velocity of 10, a step of 0.02, f = 0.5 and two
        // steps to follow, that is 10 * 2.5 * 0.02 = 0.5.
        ps.position[i] -= m_State.emitterVelocity * ((f + float(stepsRemaining)) * step);
        ps.lifetime[i] -= age;
        // A lifetime shorter than the particle's offset in the step ends it at once, and its death
        // still triggers the death sub-emitters.
        if (ps.lifetime[i] < 0.0f)
        {
            KillParticle(i, count);
            continue;
        }
        ps.position[i] += f * step * (ps.velocity[i] + ps.animatedVelocity[i]);
        if (ps.UsesRotationalSpeeds())
            ps.rotation[i] += f * step * ps.rotationalSpeed[i];
        if (subModule.enabled && age > 0.0f)
            UpdateBirthSubEmitters(i, i + 1, age);
        ++i;
    }
    ps.Resize(count);
}

// Appends the waiting particles to the main buffer. The optional arrays are copied only if the
// main buffer uses them.
void ParticleSystem::MergeNewParticles()
{
    const size_t n = m_NewParticles.GetCount();
    if (n == 0)
        return;
    const size_t old = m_Particles.GetCount();
    m_Particles.Resize(old + n);
    m_Particles.CopyFrom(m_NewParticles, old, m_Particles.UsesRotationAxes(), m_Particles.GetExtraArrayCount() > 0);
    m_NewParticles.Resize(0);
}

void ParticleSystem::UpdateBounds()
{
    const ParticleBuffer& ps = m_Particles;
    const size_t count = ps.GetCount();
    // An empty system gets a zero box, because the infinite start values below would otherwise be
    // left in place.
    if (count == 0)
    {
        m_State.minBounds = m_State.maxBounds = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    const auto include = [&lo, &hi](const Vector3f& p) {
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    };
    const bool stretch = m_State.renderMode == kParticleRenderStretch;
    // A cullable system is bounded by where its particles can reach in
    // closed form (the render mode comes from the snapshot: jobs never read
    // the renderer).
    const bool procedural = !stretch && m_State.proceduralCapable && !m_State.externallyModified && IsProceduralCapable();
    // Covers the whole reach of a particle over its longest life instead of the present positions,
    // so the box does not depend on which particles are alive. Gravity adds half g times L
    // squared: for g = -10 and L = 2 the lower side moves down by 20.
    if (procedural)
    {
        const float L = initialModule.startLifetime.GetRange().second;
        const std::pair<float, float> speed = initialModule.startSpeed.GetRange();
        lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
        include(Vector3f(0.0f, 0.0f, L * speed.first));
        include(Vector3f(0.0f, 0.0f, L * speed.second));
        if (shapeModule.enabled)
            shapeModule.CalculateProceduralBounds(lo, hi, m_State.emitterScale, L * speed.first, L * speed.second);
        const Vector3f G = initialModule.GetGravity(m_Settings, m_State) * (0.5f * L * L);
        hi += Vector3f(std::max(G.x, 0.0f), std::max(G.y, 0.0f), std::max(G.z, 0.0f));
        lo += Vector3f(std::min(G.x, 0.0f), std::min(G.y, 0.0f), std::min(G.z, 0.0f));
        Vector3f a, b;
        if (velocityModule.enabled)
        {
            velocityModule.CalculateProceduralBounds(a, b, m_State.localToWorld, L);
            lo += a;
            hi += b;
        }
        if (forceModule.enabled)
        {
            forceModule.CalculateProceduralBounds(a, b, m_State.localToWorld, L);
            lo += a;
            hi += b;
        }
    }
    for (size_t i = 0; i < count && !procedural; ++i)
    {
        include(ps.position[i]);
        if (stretch)
        {
            const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
            const float sq = SqrMagnitude(v);
            // The tail lies behind the particle, opposite to its velocity. With a speed of 4, a
            // velocity scale of 0.5, a length scale of 2 and a size of 1, it is 4 * (0.5 + 2 / 4)
            // = 4 long. Nearly still particles are left out to avoid dividing by zero.
            if (sq > 1e-5f)
                include(ps.position[i] - v * (m_State.velocityScale + m_State.lengthScale * ps.size[i] / std::sqrt(sq)));
        }
    }
    // Widens the box by the largest size a particle can have: a start size of 2 and a size curve
    // reaching 1.5 give 0.71 * 2 * 1.5 = 2.13. Negative and NaN results become 0.
    float pad = 0.71f * initialModule.startSize.GetRange().second;
    if (sizeModule.enabled)
        pad *= sizeModule.curve.GetRange().second;
    if (sizeBySpeedModule.enabled)
        pad *= sizeBySpeedModule.curve.GetRange().second;
    pad = pad > 0.0f ? pad : 0.0f;
    m_State.minBounds = lo - Vector3f(pad, pad, pad);
    m_State.maxBounds = hi + Vector3f(pad, pad, pad);
}

// The main-thread end of an update. It releases the planes and wind zones taken in
// PrepareForUpdate, emits the queued sub-emissions and passes the bounds on.
void ParticleSystem::FinishUpdate()
{
    m_State.deferredSubEmission = false;
    if (!m_State.collisionPlanes.empty())
        CollisionModule::FreeCollisionPlanes(m_State);
    if (!m_State.windZones.empty())
        ExternalForcesModule::ReleaseWindZones(m_State);
    // Queued emissions name their target by an index into m_SubEmitters, so they must be
    // dispatched before the records are cleared.
    DispatchPendingSubEmissions();
    for (std::vector<SubEmitterRecord>& records : m_SubEmitters)
        records.clear();
    MergeNewParticles();
    if (g_RendererHooks.setBounds != nullptr)
        g_RendererHooks.setBounds(*this, m_State.minBounds, m_State.maxBounds);
}

// Works out display colours, sizes and texture frames into out, leaving the buffer as it is, so
// the curves apply to the start values afresh each time. The output is indexed by particle number,
// not from the start of the range.
void ParticleSystem::ApplyRenderModules(const ParticleBuffer& ps, ParticleRenderData& out, size_t from, size_t to) const
{
    for (size_t i = from; i < to; ++i)
    {
        out.colors[i] = ps.color[i];
        out.sizes[i] = ps.size[i];
    }
    if (colorModule.enabled)
        colorModule.Update(ps, out.colors, from, to);
    if (colorBySpeedModule.enabled)
        colorBySpeedModule.Update(ps, out.colors, from, to);
    if (sizeModule.enabled)
        sizeModule.Update(ps, out.sizes, from, to);
    if (sizeBySpeedModule.enabled)
        sizeBySpeedModule.Update(ps, out.sizes, from, to);
    if (uvModule.enabled)
    {
        if (out.frames == nullptr)
            return;
        uvModule.Update(ps, out.frames, from, to);
    }
    else if (out.frames != nullptr)
        for (size_t i = from; i < to; ++i)
            out.frames[i] = 0.0f;
}

// ---- Sub-emitters

namespace
{
// Emissions into sub-emitters that are being made right now on the main
// thread; deeper ones (a sub-emitter's particles dying during their own
// catch-up) wait for the next dispatch, so cycles of sub-emitters cannot
// recurse.
thread_local int g_SubEmissionDepth = 0;
} // namespace

// Each kind owns two neighbouring slots, so kind 1 reads slots 2 and 3. Found systems are packed
// to the front, empty or unresolved slots are skipped, and an unknown kind gives 0.
int SubModule::GetKind(int kind, ParticleSystem* out[2]) const
{
    int count = 0;
    out[0] = out[1] = nullptr;
    if (kind < 0 || kind > 2)
        return 0;
    for (int slot = 2 * kind; slot < 2 * kind + 2; ++slot)
    {
        PPtr<ParticleSystem> reference;
        reference.SetInstanceID(systems[slot]);
        if (ParticleSystem* system = reference)
            out[count++] = system;
    }
    return count;
}

// Collects the sub-emitters of the three kinds in order, without gaps, and sets the remaining
// entries to null.
int SubModule::GetSubEmitters(ParticleSystem* out[kSlots]) const
{
    int count = 0;
    for (int kind = 0; kind < 3; ++kind)
    {
        ParticleSystem* of[2];
        const int n = GetKind(kind, of);
        for (int i = 0; i < n; ++i)
            out[count++] = of[i];
    }
    for (int i = count; i < kSlots; ++i)
        out[i] = nullptr;
    return count;
}

int SubModule::GetSubEmitterCount(int kind) const
{
    ParticleSystem* of[2];
    return GetKind(kind, of);
}

// Rebuilds the records for this update and returns how many there are. Queued emissions refer to a
// record by kind and position, so the records must stay in place until the dispatch.
size_t ParticleSystem::PrepareSubEmitters()
{
    for (std::vector<SubEmitterRecord>& records : m_SubEmitters)
        records.clear();
    if (!subModule.enabled)
        return 0;
    for (int kind = 0; kind < 3; ++kind)
    {
        ParticleSystem* subs[2];
        const int count = kind == 0 ? subModule.GetBirthEmitters(subs) : kind == 1 ? subModule.GetCollisionEmitters(subs) : subModule.GetDeathEmitters(subs);
        for (int k = 0; k < count; ++k)
            PrepareSubEmitter(*subs[k], m_SubEmitters[kind].emplace_back());
    }
    size_t records = 0;
    for (const std::vector<SubEmitterRecord>& kind : m_SubEmitters)
        records += kind.size();
    return records;
}

// Copies what triggering needs from the sub-emitter, because a job of the parent must not read a
// system that may be updating in another job. A looping sub-emitter gets the largest float as its
// duration, so it never runs out.
void ParticleSystem::PrepareSubEmitter(ParticleSystem& sub, SubEmitterRecord& record)
{
    record.emission = sub.emissionModule;
    record.startLifetime = sub.initialModule.startLifetime.scalar;
    record.startDelay = sub.m_Settings.startDelay;
    record.duration = sub.m_Settings.looping ? std::numeric_limits<float>::max() : sub.m_Settings.lengthInSec;
    record.systemID = sub.GetInstanceID();
    // From now on the sub-emitter emits only on behalf of its parent. It also can't be culled,
    // since its particles could not be replayed from its own settings.
    sub.m_State.stopEmitting = true;
    sub.m_State.externallyModified = true;
    sub.m_State.subEmitter = true;
}

// An upper estimate used to size the queue. With 200 particles, 10 more to come and 2 steps, it is
// 210 * 2 = 420.
uint32_t ParticleSystem::EstimateSubEmissionEvents(float dt, bool fixedSteps) const
{
    // Every particle alive during the frame, those it will emit included,
    // can trigger once per step (a birth or a collision) and die once.
    const float sdt = std::max(0.0f, m_Settings.speed) * dt;
    if (!std::isfinite(sdt))
        return 0;
    const float step = GetStepLength(sdt, fixedSteps, m_State.fixedDeltaTime);
    if (!(step >= 1e-5f))
        return 0;
    const double steps = std::min(std::ceil((double(m_State.accumulatedTime) + double(sdt)) / double(step)), double(kMaxParticleSimulateSteps));
    uint64_t emitted = 0;
    if (emissionModule.enabled && m_State.playing && !m_State.stopEmitting)
    {
        const float D = m_Settings.lengthInSec;
        const float t0 = m_State.cycleTime;
        const double end = double(t0) + double(sdt);
        const float t1 = m_Settings.looping ? float(WrapDouble(end, D)) : float(std::min(end, double(D)));
        // Counting changes the accumulator, so a copy is used. Otherwise the estimate would use up
        // emission that belongs to the real update.
        EmissionAccumulator accumulator = m_State.emission;
        emitted = emissionModule.ComputeEmitCount(accumulator, m_State.emitterVelocity, t0, t1, sdt, D,
                                    uint32_t(std::max(0, initialModule.maxNumParticles)))
                      .total;
    }
    const uint64_t particles = uint64_t(m_Particles.GetCount()) + emitted;
    return uint32_t(std::min<double>(double(particles) * std::max(1.0, steps), double(0xFFFFFFFFu)));
}

// Returns true only if planes were gathered by this call, in which case the caller has to free
// them. The raycast interface is refreshed whenever collision is enabled.
bool ParticleSystem::PrepareCollisionsOutsideUpdate()
{
    if (!collisionModule.enabled)
        return false;
    m_State.raycast = GetRaycastInterface();
    // Planes still held from this frame's update stay; they are released
    // with it.
    if (collisionModule.type != 0 || !m_State.collisionPlanes.empty())
        return false;
    collisionModule.PrepareCollisionPlanes(m_Settings, m_State);
    return true;
}

// Triggers the death sub-emitters, then overwrites the particle with the last one. The triggers
// come first because they read the dying particle's place. Only the caller's count shrinks, so the
// caller has to resize the buffer afterwards.
void ParticleSystem::KillParticle(size_t index, size_t& count)
{
    const std::vector<SubEmitterRecord>& deaths = m_SubEmitters[kSubEmitterDeath];
    for (size_t r = 0; r < deaths.size(); ++r)
        TriggerSubEmitter(deaths[r], kSubEmitterDeath, int(r), index, 0.0f, 0.0001f, 1.0f);
    m_Particles.CopyParticle(index, count - 1);
    --count;
}

// Asks the recorded emission settings how many particles one parent particle sets off between t0
// and t0 + dt, then emits or queues them.
void ParticleSystem::TriggerSubEmitter(const SubEmitterRecord& record, int kind, int recordIndex, size_t particle, float t0, float dt,
    float duration, EmissionAccumulator* accumulator)
{
    PendingSubEmission pending;
    if (accumulator != nullptr)
        pending.accumulator = *accumulator;
    pending.position = m_Particles.position[particle];
    pending.velocity = m_Particles.velocity[particle] + m_Particles.animatedVelocity[particle];
    // A queued emission is held in world space, because the sub-emitter may simulate in a
    // different space from its parent. EmitFromSubEmitter converts it back where needed.
    if (m_Settings.moveWithTransform)
    {
        pending.position = m_State.localToWorld.MultiplyPoint3(pending.position);
        pending.velocity = m_State.localToWorld.MultiplyVector3(pending.velocity);
    }
    const EmissionModule::Counts counts = record.emission.ComputeEmitCount(pending.accumulator, pending.velocity, t0,
        std::min(t0 + dt, duration), dt, duration, 1000000u);
    // Written back even when nothing is emitted, so that a low rate can build up over several
    // steps until it yields a particle.
    if (accumulator != nullptr)
        *accumulator = pending.accumulator;
    if (counts.total == 0)
        return;
    pending.kind = kind;
    pending.index = recordIndex;
    pending.total = counts.total;
    pending.rate = counts.rate;
    pending.dt = dt;
    pending.t0 = t0;
    // Inside the jobs, into this system itself, or nested in another
    // emission: queued for the dispatch; a full queue drops it.
    if (m_State.deferredSubEmission || record.systemID == GetInstanceID() || g_SubEmissionDepth > 0)
    {
        // The frame's list holds what the preparation estimated; the excess
        // is lost.
        if (m_Pending.size() < (m_State.deferredSubEmission ? m_PendingCapacity : kMaxPendingSubEmissions))
            m_Pending.push_back(pending);
        return;
    }
    EmitFromSubEmitter(pending);
}

// Lets each particle act as a moving emitter, with its own fraction for each birth record kept in
// the extra arrays. The smaller of the two counts is used, so no array is read that the buffer
// does not have.
void ParticleSystem::UpdateBirthSubEmitters(size_t from, size_t to, float dt)
{
    const std::vector<SubEmitterRecord>& births = m_SubEmitters[kSubEmitterBirth];
    ParticleBuffer& ps = m_Particles;
    const size_t records = std::min(births.size(), size_t(ps.GetExtraArrayCount()));
    for (size_t k = 0; k < records; ++k)
    {
        const SubEmitterRecord& record = births[k];
        for (size_t j = from; j < to && j < ps.GetCount(); ++j)
        {
            // The age at the beginning of the step: a start lifetime of 5 with 4.9 left after a
            // step of 0.02 gives 0.1 - 0.02 = 0.08. Taking off the start delay gives the
            // sub-emitter's own time, and outside its duration nothing is emitted.
            const float age = std::max(0.0f, ps.startLifetime[j] - ps.lifetime[j] - dt);
            const float e = age - record.startDelay;
            if (e < 0.0f || e >= record.duration)
                continue;
            EmissionAccumulator accumulator;
            accumulator.fraction = ps.extra[k][j];
            TriggerSubEmitter(record, kSubEmitterBirth, int(k), j, e, dt, record.duration, &accumulator);
            ps.extra[k][j] = accumulator.fraction;
        }
    }
}

void ParticleSystem::DispatchPendingSubEmissions()
{
    if (m_Pending.empty())
        return;
    // The records of this frame name the systems; emissions made during
    // the dispatch wait for the next one.
    std::vector<PendingSubEmission> pending;
    // Swapping the queue into a local vector also keeps the loop valid when emissions push new
    // entries into m_Pending.
    pending.swap(m_Pending);
    for (PendingSubEmission& p : pending)
        EmitFromSubEmitter(p);
}

// Creates the particles of one queued or immediate sub-emission in the target system and, if the
// emission is old enough, steps them up to the present.
void ParticleSystem::EmitFromSubEmitter(PendingSubEmission& p)
{
    if (p.kind < kSubEmitterBirth || p.kind > kSubEmitterDeath || p.index < 0 || size_t(p.index) >= m_SubEmitters[p.kind].size() ||
        p.total < 1)
        return;
    // Looked up again: a script may have destroyed it meanwhile.
    auto* sub = dynamic_cast<ParticleSystem*>(Object::FindObjectByInstanceID(m_SubEmitters[p.kind][size_t(p.index)].systemID));
    if (sub == nullptr || sub->GetGameObjectPtr() == nullptr)
        return;
    const float speed = Magnitude(p.velocity);
    const Vector3f d = speed > 1e-5f ? p.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    const float c = std::fabs(Dot(d, Vector3f(0.0f, 0.0f, 1.0f)));
    // Shifts the up vector from z to y as the direction turns towards the z axis: moving along x
    // uses z, and moving along z uses y. If no rotation can be made, or the particle hardly moves,
    // the emission keeps the identity rotation.
    const Vector3f up = Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - c) + Vector3f(0.0f, 1.0f, 0.0f) * c;
    Matrix4x4f emission = ParticleIdentityMatrix();
    Matrix3x3f rotation;
    if (speed > 1e-5f && LookRotationToMatrix(d, up, &rotation))
        emission.SetFromMatrix3x3(rotation);
    // Elements 12 to 14 hold the translation. It is set after the rotation and before the change
    // into the target's local space, so that both parts are transformed together.
    emission.m_Data[12] = p.position.x;
    emission.m_Data[13] = p.position.y;
    emission.m_Data[14] = p.position.z;
    Vector3f velocity = p.velocity;
    if (sub->m_Settings.moveWithTransform)
    {
        emission = sub->m_State.worldToLocal * emission;
        velocity = sub->m_State.worldToLocal.MultiplyVector3(velocity);
    }
    float t = p.t0;
    // A looping sub-emitter's time can run far past its length, while the start curves are read at
    // a time within one cycle.
    if (sub->m_Settings.looping)
        t = float(WrapDouble(t, sub->m_Settings.lengthInSec));
    ParticleBuffer& target = sub->m_Particles;
    const size_t old = target.GetCount();
    const uint64_t limit = uint64_t(std::max(0, sub->initialModule.maxNumParticles));
    const size_t now = size_t(std::min(limit, uint64_t(old) + p.total));
    if (now <= old)
        return;
    // While this is above 0, triggers raised by the new particles are queued instead of coming
    // straight back here.
    ++g_SubEmissionDepth;
    target.Resize(now);
    const size_t first = std::min(now, old);
    // StartParticles takes the emitter velocity and emission spacing from the target's state. The
    // parent particle's values are put there for the call, and the target's own are restored
    // afterwards.
    const Vector3f savedVelocity = sub->m_State.emitterVelocity;
    const EmissionAccumulator savedEmission = sub->m_State.emission;
    sub->m_State.emitterVelocity = velocity;
    sub->m_State.emission = p.accumulator;
    sub->StartParticles(emission, first, p.dt, t, p.rate, 0);
    sub->m_State.emitterVelocity = savedVelocity;
    sub->m_State.emission = savedEmission;
    // The target was empty, so it may not be playing or listed. With stopEmitting set,
    // EndUpdateAll takes it off the list again once these particles are gone.
    if (first == 0)
    {
        sub->m_State.playing = true;
        sub->m_State.stopEmitting = true;
        sub->AddToActiveList();
    }
    const float fixed = FixedTimestep();
    // The emission may have waited in the queue for several steps. With an age of 0.05 and a fixed
    // step of 0.02, the new particles are advanced by two steps.
    if (fixed > 0.0001f && p.age >= fixed)
    {
        // These steps run here on the main thread, outside the sub-emitter's
        // own update: its planes were released after that update, or never
        // gathered when this emission starts it playing.
        const bool gathered = sub->PrepareCollisionsOutsideUpdate();
        for (int i = 0; p.age >= fixed && i < kMaxParticleStepsPerUpdate; ++i)
        {
            sub->UpdateParticles(first, fixed);
            p.age -= fixed;
        }
        // Frees the planes only if they were gathered just above. Planes held for the target's own
        // frame are left for its FinishUpdate.
        if (gathered)
            CollisionModule::FreeCollisionPlanes(sub->m_State);
    }
    --g_SubEmissionDepth;
}
