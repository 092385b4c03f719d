// tevlo_player_terrain_tour <case>: the data builder writes the terrain tour
// (-terrainTour, Tools/DefaultScripts/TerrainTourScripts.h) and the real
// player runs it until the tour's script asks it to quit, after 300 fixed
// steps. The check reads the script's lines from the log:
// - Terrain.activeTerrain is the tour's terrain, the only active one;
// - each of the 20 downward rays met the terrain's collider within 1e-4 of
//   the terrain's height of what Terrain.SampleHeight gives there;
// - AddTreeInstance raised the tree count from 40 to 41;
// - the ball dropped on the hill rests with its bottom within 0.01 of the
//   sampled height below it;
// - the ball rolled at the first tree stopped at its capsule, on the side it
//   came from.
// Cases: batch (no device), es3, es2 (settings that allow only ES 2.0) and
// es3_threaded (ES 3.0 through the threaded client); terrains draw nothing
// yet, so the cases differ in the device the player runs beside.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "Tools/DefaultScripts/TerrainTourScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using L = TerrainTourLayout;
constexpr const char* kPrefix = "TerrainTour: ";
} // namespace

int main(int argc, char** argv)
{
    ShowcaseRun run;
    if (const int failed = RunTourPlayer(argc, argv, TEVLO_DATABUILDER_PATH, TEVLO_PLAYER_PATH, "-terrainTour", "terrain-tour", {},
            {"Terrain data '", "couldn't be", "invalid prototype index", "Could not create tree colliders"}, run);
        failed != 0)
        return failed;
    const std::string& output = run.output;
    const std::string& which = run.which;
    const std::vector<std::string> lines = LinesAfterPrefix(output, kPrefix);
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    if (!has("active Terrain of 1"))
        return FailWithOutput("Terrain.activeTerrain is not the tour's terrain", output);
    if (!has("trees 40 -> 41"))
        return FailWithOutput("AddTreeInstance did not raise the tree count from 40 to 41", output);
    if (!has("done after " + std::to_string(L::kSteps) + " steps"))
        return FailWithOutput("the tour did not run its 300 steps", output);

    int rays = 0;
    const double tolerance = 1e-4 * L::kHeight;
    bool ball = false, roller = false;
    for (const std::string& line : lines)
    {
        float x = 0, z = 0, hit = 0, sample = 0;
        if (std::sscanf(line.c_str(), "ray %f %f hit %f sample %f", &x, &z, &hit, &sample) == 4)
        {
            ++rays;
            if (!(std::fabs(double(hit) - sample) <= tolerance))
                return FailWithOutput("the ray at " + line + " met the collider off the terrain's height", output);
            continue;
        }
        if (line.rfind("ray ", 0) == 0)
            return FailWithOutput("a ray missed the terrain: " + line, output);
        float gap = 0, moved = 0;
        if (std::sscanf(line.c_str(), "ball gap %f moved %f", &gap, &moved) == 2)
        {
            ball = true;
            if (!(std::fabs(gap) <= 0.01f))
                return FailWithOutput("the dropped ball does not rest on the terrain: " + line, output);
            if (!(moved <= 0.01f))
                return FailWithOutput("the dropped ball did not come to rest: " + line, output);
        }
        float distance = 0, side = 0;
        if (std::sscanf(line.c_str(), "roller %f %f", &distance, &side) == 2)
        {
            roller = true;
            // Touching: the two radii apart, give or take the contact's slop.
            const float touching = L::kTreeRadius + L::kBallRadius;
            if (!(distance >= touching - 0.05f && distance <= touching + 0.1f && side < 0.0f))
                return FailWithOutput("the rolled ball did not stop at the tree's capsule: " + line, output);
        }
    }
    if (rays != L::kRays)
        return FailWithOutput("expected " + std::to_string(L::kRays) + " rays, the tour reported " + std::to_string(rays), output);
    if (!ball || !roller)
        return FailWithOutput("the tour reported no ball or no roller", output);
    std::error_code error;
    std::filesystem::remove_all(run.bundle, error);
    std::printf("the terrain tour's heights, hits, trees and balls are as expected (%s)\n", which.c_str());
    return 0;
}
