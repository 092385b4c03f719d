#pragma once

struct ScriptImage;

// Registers "WebTourScripts.dll": the game script `WebTour`, whose
// serialized field `baseUrl` names a web server. At its start it makes the
// requests of its table against that server (a GET, a form POST, a missing
// page) and waits for each in a coroutine; then it prints, per request,
// "WebTour: <name> text=<text, line ends as '|'> bytes=<count>
// type=<CONTENT-TYPE> error=<error or none>", then "WebTour: done", and asks
// the player to quit.
// Registers once; later calls return the same image.
ScriptImage* RegisterWebTourScriptsAssembly();
constexpr const char* kWebTourScriptsAssembly = "WebTourScripts.dll";
constexpr const char* kWebTourClassName = "WebTour";
