#pragma once

#include <string>
#include <vector>

// The process's argument vector, stored once by the host's main (after the
// player runtime's initialisation) and queried by name afterwards. The vector
// is neither copied nor owned; argument 0 takes part in every search.
void SetupCommandLine(int argc, const char** argv);
inline void SetupCommandLine(int argc, char** argv) { SetupCommandLine(argc, const_cast<const char**>(argv)); }

// True when some argument equals "-" + name, ignoring ASCII letter case.
bool HasCommandLineArgument(const char* name);
int GetCommandLineArgumentCount();
const char** GetCommandLineArguments();
// The arguments after the first "-" + name, up to the next one that begins
// with "-".
std::vector<std::string> GetValuesForArgument(const char* name);
std::string GetFirstValueForArgument(const char* name);

// Cached at SetupCommandLine: "-batchmode" and "-automated".
bool IsBatchmode();
bool IsAutomated();
bool IsInteractiveSession();

// The text of the system copy buffer.
std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
