// tevlo_player_navigation_tour <case>: the data builder writes the
// navigation tour (-navigationTour, Tools/DefaultScripts/NavigationTourScripts.h)
// and the real player runs it, a frame of 1/30 s at a time, until the
// tour's script asks it to quit after 900 frames. The check reads the
// script's lines from the log:
// - both agents took their destinations across the gap;
// - moving the carving obstacle carved its new tile, and both agents
//   planned again in that frame;
// - each agent crossed the off-mesh link and arrived within its stopping
//   distance, with a remaining distance below it;
// - no agent stood off the mesh (other than on the link) or inside the
//   carving obstacle's box in any frame, and no heading turned faster than
//   the angular speed allows (120 degrees a second);
// - the text library's floating label over agent A showed its remaining
//   distance, far on the way and at the end no more than the stopping
//   distance, the agent's own figure to the label's two decimals.
// Cases: batch (no device), es3, es2 (settings that allow only ES 2.0) and
// es3_threaded (ES 3.0 through the threaded client); navigation draws
// nothing, so the cases differ in the device the player runs beside.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "Tools/DefaultScripts/NavigationTourScripts.h"
#include "Tools/ProcessCheck/ProcessCheck.h"

namespace
{
using L = NavigationTourLayout;
constexpr const char* kPrefix = "NavigationTour: ";
} // namespace

int main(int argc, char** argv)
{
    ShowcaseRun run;
    if (const int failed = RunTourPlayer(argc, argv, TEVLO_DATABUILDER_PATH, TEVLO_PLAYER_PATH, "-navigationTour", "navigation-tour",
            {"-fixed-delta", "1/" + std::to_string(L::kFramesPerSecond)},
            {"Creating NavMesh failed", "Failed to create agent", "can only be called on an active agent", "NavMesh carving failed"}, run);
        failed != 0)
        return failed;
    const std::string& output = run.output;
    const std::string& which = run.which;
    const std::vector<std::string> lines = LinesAfterPrefix(output, kPrefix);
    auto has = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    for (const char* name : {"Agent A", "Agent B"})
        if (!has(std::string("destination ") + name + " 1"))
            return FailWithOutput(std::string("no destination for ") + name, output);
    if (!has("done after " + std::to_string(L::kFrames) + " frames"))
        return FailWithOutput("the tour did not run its frames", output);

    int agents = 0;
    bool recarved = false;
    for (const std::string& line : lines)
    {
        int carved = 0, replanned = 0;
        if (std::sscanf(line.c_str(), "recarved %d replanned %d", &carved, &replanned) == 2)
        {
            recarved = true;
            if (carved != 1 || replanned < 2)
                return FailWithOutput("moving the obstacle did not re-carve and re-plan both agents: " + line, output);
        }
        char name = 0;
        int arrived = 0, crossed = 0, offSurface = 0, inside = 0;
        float distance = 0, remaining = 0, maxTurn = 0;
        if (std::sscanf(line.c_str(), "agent Agent %c arrived %d crossed %d distance %f remaining %f offsurface %d inside %d maxturn %f", &name,
                &arrived, &crossed, &distance, &remaining, &offSurface, &inside, &maxTurn) == 8)
        {
            ++agents;
            if (arrived != 1 || !(distance <= L::kStoppingDistance + 0.1f))
                return FailWithOutput("an agent did not arrive: " + line, output);
            if (crossed != 1)
                return FailWithOutput("an agent did not cross the off-mesh link: " + line, output);
            if (!(remaining <= L::kStoppingDistance))
                return FailWithOutput("an agent's remaining distance is above its stopping distance: " + line, output);
            if (offSurface != 0 || inside != 0)
                return FailWithOutput("an agent left the mesh or entered the carved box: " + line, output);
            if (!(maxTurn <= L::kAngularSpeed / 360.0f * 2.0f * 3.14159265f + 1e-3f))
                return FailWithOutput("an agent turned faster than its angular speed: " + line, output);
        }
    }
    bool label = false;
    for (const std::string& line : lines)
    {
        int frames = 0;
        float highest = 0, last = 0, remaining = 0;
        if (std::sscanf(line.c_str(), "label Agent A frames %d highest %f last %f remaining %f", &frames, &highest, &last, &remaining) != 4)
            continue;
        label = true;
        if (frames < L::kFrames / 2)
            return FailWithOutput("the floating label showed a figure in too few frames: " + line, output);
        if (!(highest > L::kStoppingDistance + 10.0f))
            return FailWithOutput("the floating label never showed the agent's distance on its way: " + line, output);
        if (!(last <= L::kStoppingDistance) || !(std::fabs(last - remaining) <= 0.0051f))
            return FailWithOutput("the floating label did not fall to the agent's remaining distance: " + line, output);
    }
    if (!label)
        return FailWithOutput("the tour reported no floating label", output);
    if (agents != 2 || !recarved)
        return FailWithOutput("the tour reported " + std::to_string(agents) + " agents" + (recarved ? "" : " and no re-carve"), output);
    std::error_code error;
    std::filesystem::remove_all(run.bundle, error);
    std::printf("the navigation tour's agents crossed, avoided and arrived as expected (%s)\n", which.c_str());
    return 0;
}
