#pragma once
#include <string>

struct ScriptMethod;

// The text work behind TevloEngine.StackTraceUtility, on UTF-8 text.

// One line per frame, innermost first: "Namespace.Type:Method(ParamType, ...)"
// and a line feed. Frames without a method or declaring type are skipped. The
// runtime keeps no file information, so no frame gets a location part.
std::string FormatScriptStackFrames(const ScriptMethod* const* frames, int count);

// True when the text starts with the prefix of a system or engine frame.
bool IsSystemStacktraceText(const std::string& line);

// Cleans a raw stack-trace text for display (one trimmed line per frame,
// offsets, unknown file names and the project folder removed, "  in file"
// turned into " (at file)"); with stripping, runs of system frames keep
// only their last line. An empty project folder removes nothing.
std::string PostprocessStacktraceText(const std::string& text, bool stripEngineInternalInformation, const std::string& projectFolder);
