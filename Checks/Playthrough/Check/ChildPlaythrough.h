#pragma once
// What the playthrough checks share around their child: the child plays the
// game in a Playthrough and reports the run's verdict, the parent builds
// the game's data, empties the child's home and runs this same executable
// as the child there.
#include <string>

// The child's report of a run's verdict (Playthrough::Conclude): prints
// "<check>: <failure>" and answers 1, or prints "<check>: <passed>" and
// answers 0.
int ReportVerdict(const char* check, const std::string& failure, const std::string& passed);

// The home a child plays in: <work>/home, emptied.
std::string EmptyHome(const std::string& work);

// A check with the one case "null" whose child plays the game once on the
// null device.
struct ChildPlaythrough
{
    // The name its lines start with ("map levels").
    const char* check;
    // Its folder below the checks' root, as <folder>_null.
    const char* folder;
    // The child's run over the bundle in `bundle` with its data home.
    int (*child)(const std::string& bundle, const std::string& home);
    // What the parent reports when the child did not pass, and when it did.
    const char* failed;
    const char* passed;
};

// The check's main. "--child <bundle> <home>" runs the child; "null" builds
// the game's data into <root>/<folder>_null and runs this executable as the
// child on an empty home there.
int RunChildPlaythrough(int argc, char** argv, const ChildPlaythrough& check);
