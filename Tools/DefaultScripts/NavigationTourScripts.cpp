/*
 * Runs two scripted navigation checks that send a pair of agents to fixed targets, measure them
 * frame by frame and log the results before asking the player to quit. The flat tour moves its
 * obstacles first, then samples each agent against the mesh and the carved box, and last reads the
 * floating label; the terrain tour compares heights with the ground instead. The measurements
 * gather in file-level watch records, not in the script objects, and each tour's End turns them
 * into log lines. Both scripts find their objects by name again on each frame, and one
 * registration function adds both classes to a single image.
 */
#include "Tools/DefaultScripts/NavigationTourScripts.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Navigation/Core/Crowd.h"
#include "Runtime/Navigation/Core/NavMesh.h"
#include "Runtime/Navigation/Core/NavMeshQuery.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Player/InputManager.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Physics/NavigationScriptClasses.h"
#include "ScriptApi/Terrain/TerrainScriptClasses.h"

namespace
{
using namespace TevloEngine;
using TevloEngine::GameObject;
using TevloEngine::MonoBehaviour;
using TevloEngine::Object;
using L = NavigationTourLayout;
constexpr float kTourPi = 3.14159265358979323846f;

void Report(const std::string& line, const char* prefix = "NavigationTour: ")
{
    LogString(prefix + line);
}

// The values go to snprintf as four doubles, so a format may hold up to four floating-point
// conversions and no others; values it does not name are ignored. Text beyond 159 characters is
// cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b, c, d);
    return text;
}

GameObject* Named(const char* name)
{
    return GameObject::Find(ScriptStringNew(name));
}

// The engine's agent behind the named object's script component; scripts
// have no call that sets a destination, so the tour reaches the agent itself.
::NavMeshAgent* NativeAgent(const char* name)
{
    GameObject* go = Named(name);
    // Both the object and its component are tested before use, so a missing one gives null, and
    // callers report it or skip the agent.
    if (!Object::op_Implicit(go))
        return nullptr;
    TevloEngine::NavMeshAgent* agent = go->GetComponent<TevloEngine::NavMeshAgent>();
    return Object::op_Implicit(agent) ? ScriptingObjectToObjectOrNull<::NavMeshAgent>(agent) : nullptr;
}

// Running totals for one agent. The three counters count frames, not events: an agent that stays
// inside the box for five frames adds 5 to inside.
struct Watch
{
    const char* name;
    float targetX, targetZ;
    int offSurface = 0;
    int inside = 0;
    int offMeshFrames = 0;
    float maxTurn = 0.0f;
    // Infinity marks that no heading has been seen yet, so the first finite heading sets a start
    // and is not taken for a turn.
    float lastHeading = std::numeric_limits<float>::infinity();
};

// What the tour watched of each agent; one tour runs in a process.
Watch g_Watches[2] = {{"Agent A", L::kTargetAX, L::kTargetAZ}, {"Agent B", L::kTargetBX, L::kTargetBZ}};

// What agent A's floating label showed: its highest and last figures and
// the frames it showed one.
struct LabelWatch
{
    int frames = 0;
    // Stays NaN when the label showed no figure at all, which sets that case apart from a real 0
    // in the final line.
    float highest = std::numeric_limits<float>::quiet_NaN();
    float last = std::numeric_limits<float>::quiet_NaN();
};
LabelWatch g_Label;

// The text of the text library's component on the named object, read from
// its script field as any script's (the library lies above this one).
ScriptString* LabelText(const char* name)
{
    GameObject* label = Named(name);
    ::GameObject* go = Object::op_Implicit(label) ? ScriptingObjectToObjectOrNull<::GameObject>(label) : nullptr;
    if (go == nullptr)
        return nullptr;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        // Components that are not script behaviours, or have no script instance yet, give a null
        // class and are passed over.
        auto* behaviour = dynamic_cast<::MonoBehaviour*>(&go->GetComponentAtIndex(i));
        const ScriptClass* klass = behaviour != nullptr && behaviour->GetInstance() != nullptr ? behaviour->GetClass() : nullptr;
        if (klass == nullptr || std::string(klass->name.c_str()) != "Glyphwell")
            continue;
        // The field's offset counts from the start of the script instance, so the string reference
        // is read straight from the object's memory. A class without the field lets the search go
        // on.
        if (const ScriptField* field = ScriptClassGetFieldFromName(klass, "m_text"))
            return *reinterpret_cast<ScriptString**>(reinterpret_cast<char*>(behaviour->GetInstance()) + field->offset);
    }
    return nullptr;
}

void ReadLabel()
{
    ScriptString* text = LabelText(L::kLabelName);
    if (text == nullptr)
        return;
    // This copy has to outlive the parse, because end points into its characters.
    const RtString shown = ScriptStringToUtf8(text);
    char* end = nullptr;
    const float value = std::strtof(shown.c_str(), &end);
    // Before the path is planned the label shows no figure to compare
    // ("inf").
    if (end == shown.c_str() || !std::isfinite(value))
        return;
    // The first figure is taken without comparing: highest is still NaN then, and a comparison
    // with NaN is false, so it would otherwise stay NaN.
    if (g_Label.frames++ == 0 || value > g_Label.highest)
        g_Label.highest = value;
    g_Label.last = value;
}

struct NavigationTour : MonoBehaviour
{
    int32_t m_Frames;
    int32_t m_Searches;

    void Update()
    {
        ++m_Frames;
        if (m_Frames == 1)
        {
            for (int i = 0; i < 2; ++i)
            {
                ::NavMeshAgent* agent = NativeAgent(g_Watches[i].name);
                // The targets lie on the floor, hence height 0. The result only says whether the
                // request was accepted; arrival is judged in End.
                const bool sent = agent != nullptr && agent->SetDestination(Vector3f(g_Watches[i].targetX, 0.0f, g_Watches[i].targetZ));
                Report(std::string("destination ") + g_Watches[i].name + (sent ? " 1" : " 0"));
            }
        }
        NavMeshManager* manager = GetNavMeshManager();
        Crowd* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
        // The count above goes on while the crowd or the query is absent, but the frame moves and
        // measures nothing.
        if (crowd == nullptr || manager->GetNavMeshQuery() == nullptr)
            return;

        GameObject* mover = Named("Mover");
        if (Object::op_Implicit(mover))
        {
            // Swings x between 20 and 24. A full swing takes 2π / 0.05, about 126 frames, or 4.2
            // seconds at 30 frames per second.
            const float x = L::kMoverX + L::kMoverSweep * std::sin(float(m_Frames) * 0.05f);
            mover->get_transform()->set_position(Vector3{x, 0.0f, L::kMoverZ});
        }
        GameObject* carver = Named("Carver");
        Vector3 box{L::kCarveX, 0.0f, L::kCarveZ};
        if (Object::op_Implicit(carver))
        {
            if (m_Frames == L::kMoveFrame)
            {
                carver->get_transform()->set_position(Vector3{L::kCarveMovedX, 0.0f, L::kCarveMovedZ});
                // Remembers the path queue's handle counter at the moment of the move.
                // ReportRecarve subtracts it one frame later: 7 now and 9 then is reported as 2
                // replanned.
                m_Searches = crowd->GetPathQueue().getNextHandle();
            }
            // Read after the move, so the inside test below uses the place where the obstacle
            // stands in this frame. Without a carver the layout's start position serves.
            box = carver->get_transform()->get_position();
        }
        if (m_Frames == L::kMoveFrame + 1)
            ReportRecarve(*manager, *crowd);

        const float dt = 1.0f / float(L::kFramesPerSecond);
        for (int i = 0; i < 2; ++i)
        {
            Watch& w = g_Watches[i];
            ::NavMeshAgent* agent = NativeAgent(w.name);
            if (agent == nullptr || !agent->InCrowd())
                continue;
            const CrowdAgent* crowdAgent = crowd->GetAgent(agent->GetCrowdHandle());
            const Vector3f p = agent->GetGameObject().QueryTransform()->GetPosition();
            // On a link the agent is over the gap, where there is no floor to stand on, so those
            // frames count as crossing and not as off the surface.
            if (crowdAgent->state == CrowdAgent::kStateOffMesh)
                ++w.offMeshFrames;
            else if (!OnSurface(*manager, p))
                ++w.offSurface;
            // A square test in x and z that leaves height out. Around the start at (26, 8) it
            // covers x 25 to 27 and z 7 to 9, edges excluded.
            if (std::fabs(p.x - box.x) < L::kCarveRadius && std::fabs(p.z - box.z) < L::kCarveRadius)
                ++w.inside;
            const float heading = agent->GetHeading();
            if (std::isfinite(heading) && std::isfinite(w.lastHeading))
            {
                // Headings wrap, so the shorter way round is taken. From 3.1 to -3.1 the plain
                // difference is 6.2, but the turn is 2π - 6.2, about 0.083, which at 30 frames per
                // second is about 2.5 radians per second.
                float turn = std::fmod(std::fabs(heading - w.lastHeading), 2.0f * kTourPi);
                turn = std::min(turn, 2.0f * kTourPi - turn);
                w.maxTurn = std::max(w.maxTurn, turn / dt);
            }
            w.lastHeading = heading;
        }
        ReadLabel();
        // Tested last, so that the closing frame's measurements are part of the report.
        if (m_Frames == L::kFrames)
            End();
    }

    // Looks for the nearest polygon within half a unit sideways and one unit up or down, and
    // compares squared distances to save the root. A point 0.0005 off gives 2.5e-7 and passes; one
    // 0.002 off gives 4e-6 and does not. Finding no polygon counts as off the surface.
    static bool OnSurface(NavMeshManager& manager, const Vector3f& p)
    {
        const float extents[3] = {0.5f, 1.0f, 0.5f};
        const dtQueryFilter filter;
        unsigned int ref = 0;
        float nearest[3];
        if (NavStatusFailed(manager.GetNavMeshQuery()->findNearestPoly(p.GetPtr(), extents, filter, &ref, nearest)) || ref == 0)
            return false;
        const float dx = nearest[0] - p.x, dy = nearest[1] - p.y, dz = nearest[2] - p.z;
        return dx * dx + dy * dy + dz * dz < 1e-6f;
    }

    void ReportRecarve(NavMeshManager& manager, Crowd& crowd)
    {
        // The moved obstacle's tile holds more than its baked quads.
        const dtNavMesh* mesh = manager.GetNavMesh();
        bool carved = false;
        for (int t = 0; t < mesh->getMaxTiles(); ++t)
        {
            const dtMeshTile* tile = mesh->getTile(t);
            // Slots of the mesh that hold no tile have no header to read.
            if (tile == nullptr || tile->header == nullptr)
                continue;
            const NavTileHeader& h = *tile->header;
            // The lower bounds are included and the upper ones are not, because the new position
            // (24, 16) is a corner where four 8-unit tiles meet; this way only the tile that
            // begins there matches. Uncut it holds (8 / 2) * (8 / 2) = 16 quads, and another count
            // means it was carved.
            if (L::kCarveMovedX >= h.bmin[0] && L::kCarveMovedX < h.bmax[0] && L::kCarveMovedZ >= h.bmin[2] && L::kCarveMovedZ < h.bmax[2])
                carved = h.polyCount != int((L::kTileSize / L::kCell) * (L::kTileSize / L::kCell));
        }
        const int replanned = crowd.GetPathQueue().getNextHandle() - m_Searches;
        Report(std::string("recarved ") + (carved ? "1" : "0") + " replanned " + std::to_string(replanned));
    }

    // Sums up the watches. An agent that can't be found is logged as missing and the other is
    // still reported.
    void End()
    {
        for (int i = 0; i < 2; ++i)
        {
            const Watch& w = g_Watches[i];
            ::NavMeshAgent* agent = NativeAgent(w.name);
            if (agent == nullptr)
            {
                Report(std::string("agent ") + w.name + " missing");
                continue;
            }
            const Vector3f p = agent->GetGameObject().QueryTransform()->GetPosition();
            const double distance = std::hypot(double(p.x) - w.targetX, double(p.z) - w.targetZ);
            // An agent outside the crowd gets infinity here, so the line can't be mistaken for one
            // that reached its target.
            const float remaining = agent->InCrowd() ? agent->GetRemainingDistance() : std::numeric_limits<float>::infinity();
            // Allows 0.1 beyond the stopping distance: an agent at rest 0.55 from its target has
            // arrived, one at 0.65 has not.
            const bool arrived = distance <= L::kStoppingDistance + 0.1;
            Report(std::string("agent ") + w.name + (arrived ? " arrived 1" : " arrived 0") + (w.offMeshFrames > 0 ? " crossed 1" : " crossed 0") +
                Format(" distance %.4f remaining %.4f", distance, remaining) +
                " offsurface " + std::to_string(w.offSurface) + " inside " + std::to_string(w.inside) + Format(" maxturn %.4f", w.maxTurn));
        }
        if (::NavMeshAgent* a = NativeAgent(g_Watches[0].name); a != nullptr && a->InCrowd())
            Report("label Agent A frames " + std::to_string(g_Label.frames) +
                Format(" highest %.2f last %.2f remaining %.4f", g_Label.highest, g_Label.last, a->GetRemainingDistance()));
        Report("done after " + std::to_string(m_Frames) + " frames");
        if (InputManager* input = GetInputManagerPtr())
            input->QuitApplication();
    }
};

// The terrain variant: how far each agent stood from the terrain.
struct HeightWatch
{
    const char* name;
    float targetX, targetZ;
    int frames = 0;
    float maxError = 0.0f;
    // Starts below every finite height, so the first one measured replaces it, even when it is
    // negative.
    float highest = -std::numeric_limits<float>::infinity();
};
using TT = NavigationTerrainTourLayout;
HeightWatch g_HeightWatches[2] = {{"Agent A", TT::kTargetAX, TT::kTargetAZ}, {"Agent B", TT::kTargetBX, TT::kTargetBZ}};

// Needs neither crowd nor mesh query for its measurements: it reads the object's own position, so
// its frame count leads to End even when the agents or the terrain are absent.
struct NavigationTerrainTour : MonoBehaviour
{
    int32_t m_Frames;

    void Update()
    {
        ++m_Frames;
        Terrain* terrain = Terrain::get_activeTerrain();
        for (HeightWatch& w : g_HeightWatches)
        {
            ::NavMeshAgent* agent = NativeAgent(w.name);
            if (m_Frames == 1)
            {
                const bool sent = agent != nullptr && agent->SetDestination(Vector3f(w.targetX, 0.0f, w.targetZ));
                Report(std::string("destination ") + w.name + (sent ? " 1" : " 0"), "NavigationTerrainTour: ");
            }
            GameObject* go = Named(w.name);
            if (!Object::op_Implicit(go) || !Object::op_Implicit(terrain))
                continue;
            const Vector3 p = go->get_transform()->get_position();
            // SampleHeight is relative to the terrain's base, so the base's own height is added: a
            // sample of 5 on a terrain at -2 is ground at 3.
            const float ground = terrain->SampleHeight(p) + terrain->GetPosition().y;
            ++w.frames;
            w.highest = std::max(w.highest, p.y);
            // A height that is not finite becomes an infinite error. Passed on as NaN it would
            // lose the comparison inside std::max and leave no trace.
            w.maxError = std::max(w.maxError, std::isfinite(p.y) ? std::fabs(p.y - ground) : std::numeric_limits<float>::infinity());
        }
        if (m_Frames == TT::kFrames)
            End();
    }

    void End()
    {
        for (const HeightWatch& w : g_HeightWatches)
        {
            GameObject* go = Named(w.name);
            if (!Object::op_Implicit(go))
            {
                Report(std::string("agent ") + w.name + " missing", "NavigationTerrainTour: ");
                continue;
            }
            const Vector3 p = go->get_transform()->get_position();
            const double distance = std::hypot(double(p.x) - w.targetX, double(p.z) - w.targetZ);
            // The stopping distance comes from the flat tour's layout, so both tours judge arrival
            // by the same 0.6 units.
            Report(std::string("agent ") + w.name + (distance <= L::kStoppingDistance + 0.1 ? " arrived 1" : " arrived 0") +
                    Format(" distance %.4f", distance) + " frames " + std::to_string(w.frames) + Format(" maxheighterror %.5f highest %.3f", w.maxError, w.highest),
                "NavigationTerrainTour: ");
        }
        Report("done after " + std::to_string(m_Frames) + " frames", "NavigationTerrainTour: ");
        if (InputManager* input = GetInputManagerPtr())
            input->QuitApplication();
    }
};

void RegisterClasses(ScriptImage* image)
{
    // Update is entered by name so that the engine can call it; End and the other helpers are
    // plain C++ calls and need no entry. The counters are marked as not serialized because they
    // belong to a single run.
    ScriptClassBuilder<NavigationTerrainTour>(image, "", kNavigationTerrainTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Frames", &NavigationTerrainTour::m_Frames, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&NavigationTerrainTour::Update>("Update", kScriptMethodPrivate);
    ScriptClassBuilder<NavigationTour>(image, "", kNavigationTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Frames", &NavigationTour::m_Frames, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_Searches", &NavigationTour::m_Searches, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&NavigationTour::Update>("Update", kScriptMethodPrivate);
}

ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterNavigationTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    // g_Image stays null on failure, so a later call registers anew instead of returning a broken
    // image.
    g_Image = ScriptRegisterAssembly(kNavigationTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kNavigationTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
