/*
 * Measures a terrain and its physics from inside a running player and prints the figures to the
 * log. TerrainTour is driven by its own step counter: step 1 casts the rays, pushes the roller and
 * adds the tree, step 250 notes where the ball is, and step 300 measures both balls and quits.
 * TerrainShowcaseSelection waits for one frame and walks the terrain manager's renderer records
 * down to single patches. The two scripts share no state. Both become known to the runtime through
 * RegisterClasses, which the registration call at the end passes on as a callback.
 */
#include "Tools/DefaultScripts/TerrainTourScripts.h"
#include <cmath>
#include <cstdio>
#include <string>
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Core/LogAssert.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Player/InputManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Terrain/TerrainPatchMesh.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Maths/MathTypes.h"
#include "ScriptApi/Physics/PhysicsScriptClasses.h"
#include "ScriptApi/Terrain/TerrainScriptClasses.h"

namespace
{
using namespace TevloEngine;
using TevloEngine::GameObject;
using TevloEngine::Object;
using TevloEngine::TreeInstance;
using TevloEngine::MonoBehaviour;
using L = TerrainTourLayout;

// Formats up to four numbers. All four are passed every time and snprintf ignores those the format
// does not use, so each conversion must be a floating one such as %.3f. Text beyond 159 characters
// is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0)
{
    char text[160];
    std::snprintf(text, sizeof(text), format, a, b, c, d);
    return text;
}

void Report(const std::string& line)
{
    LogString("TerrainTour: " + line);
}

GameObject* Named(const char* name)
{
    return GameObject::Find(ScriptStringNew(name));
}

// The terrain's tree count, as its data holds it.
size_t TreeCount(Terrain* terrain)
{
    ::TerrainData* data = ScriptingObjectToObjectOrNull<::TerrainData>(terrain->get_terrainData());
    // A script object with no engine object behind it counts as 0 trees, just like a terrain that
    // has none.
    return data != nullptr ? data->GetTreeDatabase().GetInstances().size() : 0;
}

struct TerrainTour : MonoBehaviour
{
    // The schedule compares this for equality, so it has to begin at 0 and grow by one per fixed
    // step.
    int32_t m_Steps;
    // The dropped ball's position kSettleSteps before the end.
    Vector3 m_Earlier;
    static constexpr int kSettleSteps = 50;

    void FixedUpdate()
    {
        ++m_Steps;
        Terrain* terrain = Terrain::get_activeTerrain();
        // Steps are counted even while no terrain is active, but the message is printed in step 1
        // only. A terrain that turns up later gets no Begin, and End, with its quit, runs only if
        // one is active in step 300.
        if (!Object::op_Implicit(terrain))
        {
            if (m_Steps == 1)
                Report("no active terrain");
            return;
        }
        if (m_Steps == 1)
            Begin(terrain);
        else if (m_Steps == L::kSteps - kSettleSteps)
        {
            // Without a ball here, m_Earlier keeps the value it had, and the distance End prints
            // is measured from that.
            if (GameObject* ball = Named("Ball"))
                m_Earlier = ball->get_transform()->get_position();
        }
        else if (m_Steps == L::kSteps)
            End(terrain);
    }

    void Begin(Terrain* terrain)
    {
        Report(std::string("active ") + ScriptStringToUtf8(terrain->get_gameObject()->get_name()).c_str() + " of " +
               std::to_string(Terrain::get_activeTerrains()->length));
        const Vector3 origin = terrain->GetPosition();
        for (int i = 0; i < L::kRays; ++i)
        {
            // A 5 x 4 grid from the hill's flank out onto the plain.
            const float u = 0.08f + 0.1f * float(i % 5);
            // Integer division picks the row. Ray 7 has column 2 and row 1, so u = 0.28 and v =
            // 0.27, which is 35.84 and 34.56 units in from the terrain's corner.
            const float v = 0.1f + 0.17f * float(i / 5);
            // 70 units above the terrain's base and so 50 above its highest possible point: a ray
            // cannot start inside the ground.
            const Vector3 from{origin.x + u * L::kSize, origin.y + L::kHeight + 50.0f, origin.z + v * L::kSize};
            RaycastHit hit{};
            const bool met = Physics::Raycast(from, Vector3{0, -1, 0}, &hit, 1000.0f, Physics::kDefaultRaycastLayers);
            // SampleHeight answers relative to the terrain's base; adding origin.y makes it
            // comparable with the world height of the hit.
            const float sample = origin.y + terrain->SampleHeight(from);
            Report(Format("ray %.3f %.3f ", from.x, from.z) + (met ? Format("hit %.6f sample %.6f", hit.m_Point.y, sample) : "missed"));
        }
        // VelocityChange ignores the body's mass, so the roller gains kRollerSpeed along +x
        // whatever it weighs. Drag and contacts act on it from then on.
        if (GameObject* roller = Named("Roller"))
            if (Rigidbody* body = roller->GetComponent<Rigidbody>(); Object::op_Implicit(body))
                body->AddForceWithMode(Vector3{L::kRollerSpeed, 0, 0}, ForceMode::VelocityChange);
        const size_t before = TreeCount(terrain);
        // The braces zero every field, so scales and colours have to be set, or the tree would
        // have no size and a transparent black tint. The position is normalised, not in world
        // units.
        TreeInstance tree{};
        tree.m_Position = Vector3{L::kAddedTreeX, 0, L::kAddedTreeZ};
        tree.m_WidthScale = 1;
        tree.m_HeightScale = 1;
        tree.m_Color = Color32{255, 255, 255, 255};
        tree.m_LightmapColor = Color32{255, 255, 255, 255};
        terrain->AddTreeInstance(tree);
        // The count is read again from the terrain's data, so the second number shows whether the
        // tree really arrived there.
        Report("trees " + std::to_string(before) + " -> " + std::to_string(TreeCount(terrain)));
    }

    void End(Terrain* terrain)
    {
        const Vector3 origin = terrain->GetPosition();
        if (GameObject* ball = Named("Ball"))
        {
            const Vector3 at = ball->get_transform()->get_position();
            // On the hill's flat top, 0.5 * 20 = 10 units above a base at -3, the ground is at 7.
            // A ball of radius 0.5 resting there has its centre at 7.5, which gives a gap of 0.
            const float ground = origin.y + terrain->SampleHeight(at);
            const double moved = std::sqrt(double(at.x - m_Earlier.x) * (at.x - m_Earlier.x) + double(at.y - m_Earlier.y) * (at.y - m_Earlier.y) +
                double(at.z - m_Earlier.z) * (at.z - m_Earlier.z));
            Report(Format("ball gap %.5f moved %.5f", at.y - L::kBallRadius - ground, moved));
        }
        if (GameObject* roller = Named("Roller"))
        {
            const Vector3 at = roller->get_transform()->get_position();
            // The tree's normalised place in world units: with the terrain at x = -40 this is -40
            // + 0.75 * 128 = 56. The roller's radius 0.5 and the trunk's 0.4 put their axes 0.9
            // apart when they touch. A negative second number means the roller is still on the
            // side it came from.
            const float treeX = origin.x + L::kTreeX * L::kSize;
            const float treeZ = origin.z + L::kTreeZ * L::kSize;
            const double distance = std::hypot(double(at.x) - treeX, double(at.z) - treeZ);
            Report(Format("roller %.4f %.4f", distance, at.x - treeX));
        }
        // Printed even when a ball was not found, and before the quit, so it closes the tour's
        // output.
        Report("done after " + std::to_string(L::kSteps) + " steps");
        if (InputManager* input = GetInputManagerPtr())
            input->QuitApplication();
    }
};

// What the patch renderers drew for each camera in the last frame: the
// patches drawn with a stitched side, and how many.
struct TerrainShowcaseSelection : MonoBehaviour
{
    int32_t m_Updates;

    void Update()
    {
        // The frame the showcase's screenshot is taken in.
        if (++m_Updates != 4)
            return;
        ITerrainManager* manager = GetTerrainManagerInterface();
        if (manager == nullptr)
            return;
        for (TerrainInstance* terrain : manager->GetActiveTerrains())
        {
            // The leading :: picks the engine's own class, as the script API has a GameObject too.
            const ::GameObject* go = terrain != nullptr ? terrain->GetGameObject() : nullptr;
            if (go == nullptr)
                continue;
            for (const TerrainInstance::RendererRecord& record : terrain->GetRecords())
            {
                TerrainRenderer* renderer = record.terrainRenderer;
                // The record holds an id, not a pointer. The cast gives null for an object that is
                // not a camera, and the record is then skipped.
                const auto* camera = dynamic_cast<::Camera*>(::Object::FindObjectByInstanceID(record.cameraInstanceID));
                if (renderer == nullptr || camera == nullptr)
                    continue;
                const std::string prefix = std::string("TerrainShowcase: ") + camera->GetGameObject().GetName() + " " + go->GetName();
                int stitched = 0;
                for (int level = 0; level <= renderer->GetLevels(); ++level)
                {
                    // Each level halves the patches per side until one covers the whole terrain.
                    // With 3 levels the sides are 8, 4, 2 and 1, so the loops visit 64 + 16 + 4 +
                    // 1 = 85 patches; this is why the level loop includes GetLevels() itself.
                    const int n = 1 << (renderer->GetLevels() - level);
                    for (int z = 0; z < n; ++z)
                        for (int x = 0; x < n; ++x)
                        {
                            const TerrainPatch* patch = renderer->GetPatch(x, z, level);
                            // A mask of kPatchEdgeAll means that no side is stitched, so only
                            // drawn patches lacking at least one edge bit are listed.
                            if (patch == nullptr || patch->state != TerrainPatch::kDrawn || patch->edgeMask == kPatchEdgeAll)
                                continue;
                            ++stitched;
                            LogString(prefix + " stitched patch " + std::to_string(x) + " " + std::to_string(z) + " level " + std::to_string(level) +
                                      " mask " + std::to_string(patch->edgeMask));
                        }
                }
                LogString(prefix + " stitched patches " + std::to_string(stitched));
            }
        }
    }
};

void RegisterClasses(ScriptImage* image)
{
    ScriptClassBuilder<TerrainShowcaseSelection>(image, "", kTerrainShowcaseSelectionClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Updates", &TerrainShowcaseSelection::m_Updates, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&TerrainShowcaseSelection::Update>("Update", kScriptMethodPrivate);
    // The base class given here has to match the C++ base of the struct. The counters are marked
    // as not serialized, so they are kept out of saved data.
    ScriptClassBuilder<TerrainTour>(image, "", kTerrainTourClassName, ScriptClassSlot<MonoBehaviour>::klass)
        .Field("m_Steps", &TerrainTour::m_Steps, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Field("m_Earlier", &TerrainTour::m_Earlier, kScriptFieldPrivate | kScriptFieldNotSerialized)
        .Method<&TerrainTour::FixedUpdate>("FixedUpdate", kScriptMethodPrivate);
}

// Stays null until a registration succeeds, so a failed call is tried again by the next one.
ScriptImage* g_Image = nullptr;
} // namespace

ScriptImage* RegisterTerrainTourScriptsAssembly()
{
    if (g_Image != nullptr)
        return g_Image;
    RtString error;
    g_Image = ScriptRegisterAssembly(kTerrainTourScriptsAssembly, &RegisterClasses, &error);
    if (g_Image == nullptr)
        ErrorString(std::string(kTerrainTourScriptsAssembly) + " could not be registered: " + error.c_str());
    return g_Image;
}
