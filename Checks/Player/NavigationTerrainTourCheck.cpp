// tevlo_player_navigation_terrain_tour <case>: the data builder writes the
// navigation tour's variant over the terrain tour's hill
// (-navigationTerrainTour, Tools/DefaultScripts/NavigationTourScripts.h) and
// the real player runs it, a frame of 1/30 s at a time, until its script
// asks it to quit. The floor is baked a unit under the terrain, and its
// mesh names the terrain for heights: the check reads from the log that
// both agents took their destinations, arrived (agent A over the hill's
// top), and stood in every frame
// within 0.01 of the terrain's SampleHeight, the height query taking the
// terrain where it is nearer than the baked floor.
// Cases: batch (no device), es3, es2 (settings that allow only ES 2.0) and
// es3_threaded (ES 3.0 through the threaded client).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include "Tools/DefaultScripts/NavigationTourScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using T = NavigationTerrainTourLayout;
using L = NavigationTourLayout;
constexpr const char* kPrefix = "NavigationTerrainTour: ";
} // namespace

int main(int argc, char** argv)
{
    ShowcaseRun run;
    if (const int failed = RunTourPlayer(argc, argv, TEVLO_DATABUILDER_PATH, TEVLO_PLAYER_PATH, "-navigationTerrainTour", "navigation-terrain-tour",
            {"-fixed-delta", "1/" + std::to_string(L::kFramesPerSecond)}, {"Creating NavMesh failed", "Failed to create agent"}, run);
        failed != 0)
        return failed;
    const std::string& output = run.output;
    const std::vector<std::string> lines = LinesAfterPrefix(output, kPrefix);
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    for (const char* name : {"Agent A", "Agent B"})
        if (!has(std::string("destination ") + name + " 1"))
            return FailWithOutput(std::string("no destination for ") + name, output);
    if (!has("done after " + std::to_string(T::kFrames) + " frames"))
        return FailWithOutput("the tour did not run its frames", output);
    int agents = 0;
    std::string measured;
    for (const std::string& line : lines)
    {
        char name = 0;
        int arrived = 0, frames = 0;
        float distance = 0, maxError = 0, highest = 0;
        if (std::sscanf(line.c_str(), "agent Agent %c arrived %d distance %f frames %d maxheighterror %f highest %f", &name, &arrived, &distance,
                &frames, &maxError, &highest) != 6)
            continue;
        ++agents;
        measured += "\n  " + line;
        if (arrived != 1)
            return FailWithOutput("an agent did not arrive: " + line, output);
        if (frames != T::kFrames)
            return FailWithOutput("an agent was not measured in every frame: " + line, output);
        if (!(maxError <= T::kHeightTolerance))
            return FailWithOutput("an agent left the terrain's height: " + line, output);
        if (name == 'A' && !(highest >= T::kClimbedHeight))
            return FailWithOutput("agent A did not climb over the hill: " + line, output);
    }
    if (agents != 2)
        return FailWithOutput("the tour reported " + std::to_string(agents) + " agents", output);
    std::error_code error;
    std::filesystem::remove_all(run.bundle, error);
    std::printf("the agents walked over the hill at the terrain's height (%s):%s\n", run.which.c_str(), measured.c_str());
    return 0;
}
