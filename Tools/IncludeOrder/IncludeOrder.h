#pragma once
#include <filesystem>
#include <string>
#include <vector>

// The layer order of the source tree, checked over the source text: every
// `#include "…"` line of every source file and every library a folder's
// CMakeLists.txt links must name a folder at or below the including folder's
// layer. A build-time tool: it reads files and runs no engine code.

struct IncludeOrderViolation
{
    std::string file; // relative to the checked root, '/'-separated
    int line = 0;
    std::string message;
};

struct IncludeOrderReport
{
    int sourceFiles = 0;
    int cmakeFiles = 0;
    std::vector<IncludeOrderViolation> violations; // in file and line order
};

// Checks the tree under `root` (the folder that holds Runtime/, Platform/,
// …). Folders whose name starts with "build" or "." are not part of it.
IncludeOrderReport CheckIncludeOrder(const std::filesystem::path& root);
