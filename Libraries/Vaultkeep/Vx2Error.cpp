/*
 * Maps each outcome code to a fixed text, empty for success; the returned pointers refer to static
 * strings, so callers neither free them nor get null.
 */
#include "Libraries/Vaultkeep/Vx2Error.h"

const char* const kVx2InvalidDataMessage =
    "Vaultkeep 2 Error: The file provided does not contain data that is readable by Vaultkeep. Please make sure that file was created by Vaultkeep.";
const char* const kVx2DoesNotExistMessage =
    "Vaultkeep 2 Error: The data, tag, file or folder you are looking for does not exist. Please ensure that Vx2.Exists(string identifier) returns true before calling this method.";

const char* Vx2ErrorMessage(Vx2Error error)
{
    switch (error)
    {
    case kVx2Ok: return "";
    case kVx2InvalidData: return kVx2InvalidDataMessage;
    case kVx2EndOfStream: return "Unable to read beyond the end of the stream.";
    case kVx2NotFound: return kVx2DoesNotExistMessage;
    case kVx2TypeMismatch: return "Vaultkeep 2 Error: The data you are trying to load does not match the Load method you are using to load it. ";
    case kVx2UnsupportedType: return "This type is not supported by Vaultkeep.";
    case kVx2InvalidArgument: return "Vaultkeep 2 Error: Invalid argument.";
    case kVx2Overflow: return "Arithmetic operation resulted in an overflow.";
    case kVx2IOError: return "Vaultkeep 2 Error: The file system refused the operation.";
    }
    // Reached only when the int behind the enum holds a value without a case. With no default
    // label, compilers can warn when a new enumerator lacks its text.
    return "";
}
