#pragma once

// Outcomes of the library's operations. Native code returns them; the script
// layer turns every value but kVx2Ok into the matching runtime exception.
enum Vx2Error : int
{
    kVx2Ok = 0,
    // The bytes are not in the save format (Vx2InvalidDataException).
    kVx2InvalidData,
    // An entry or body ends before the value does.
    kVx2EndOfStream,
    // The tag, file or folder asked for does not exist.
    kVx2NotFound,
    // The stored header names another type or kind than the load asks for.
    kVx2TypeMismatch,
    // No serializer for the type.
    kVx2UnsupportedType,
    // A bad argument: a null string, a short salt, a repeated dictionary key.
    kVx2InvalidArgument,
    // Content too long for a 32-bit count.
    kVx2Overflow,
    // The file system refused (rights, full disk, an existing move target).
    kVx2IOError,
};

// The fixed text of each outcome.
const char* Vx2ErrorMessage(Vx2Error error);

// The message of the library's own data exception.
extern const char* const kVx2InvalidDataMessage;
extern const char* const kVx2DoesNotExistMessage;
