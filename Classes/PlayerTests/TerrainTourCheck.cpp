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
#include <unistd.h>
#include "Tools/DefaultScripts/TerrainTourScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using L = TerrainTourLayout;
constexpr const char* kPrefix = "TerrainTour: ";

std::vector<std::string> TourLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (const std::string& line : OutputLinesContaining(output, {kPrefix}))
        if (line.rfind(kPrefix, 0) == 0)
            lines.push_back(line.substr(std::string(kPrefix).size()));
    return lines;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s batch|es3|es2|es3_threaded\n", argv[0]);
        return 2;
    }
    const std::string which = argv[1];
    if (which != "batch" && which != "es3" && which != "es2" && which != "es3_threaded")
        return 2;
    namespace fs = std::filesystem;
    const char* root = std::getenv("TEVLO_TEST_TMP");
    const fs::path bundle = fs::path(root != nullptr ? root : "/tmp") / ("terrain-tour-" + which + "-" + std::to_string(getpid()));
    std::error_code error;
    fs::remove_all(bundle, error);
    fs::create_directories(bundle, error);

    std::string built;
    std::vector<std::string> builder = {TEVLO_DATABUILDER_PATH, "-terrainTour"};
    if (which == "es2")
        builder.insert(builder.end(), {"-targetIOSGraphics", "2"});
    builder.push_back((bundle / "Data").string());
    if (RunCapturingOutput(builder, {}, built) != 0)
        return FailWithOutput("the data builder failed", built);

    // The frame count only bounds a run whose script never asks to quit.
    std::vector<std::string> args = {TEVLO_PLAYER_PATH, "-bundle", bundle.string(), "-frames", "100000"};
    if (which == "batch")
        args.push_back("-batchmode");
    if (which == "es3_threaded")
        args.push_back("-threaded-gfx-client");
    std::string output;
    if (const int status = RunCapturingOutput(args, {}, output); status != 0)
        return FailWithOutput("the player ended with status " + std::to_string(status), output);
    for (const char* problem : {"Terrain data '", "couldn't be", "invalid prototype index", "Could not create tree colliders"})
        if (output.find(problem) != std::string::npos)
            return FailWithOutput(std::string("a problem in the log: ") + problem, output);

    const std::vector<std::string> lines = TourLines(output);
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
    fs::remove_all(bundle, error);
    std::printf("the terrain tour's heights, hits, trees and balls are as expected (%s)\n", which.c_str());
    return 0;
}
