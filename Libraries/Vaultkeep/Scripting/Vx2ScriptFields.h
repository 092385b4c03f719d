#pragma once
#include <cstdint>
#include "Libraries/Vaultkeep/Scripting/Vx2ScriptSettings.h"
#include "Platform/ScriptRuntime/ScriptObjectLayout.h"

struct ScriptImage;
struct Vx2Tag;
struct Vx2ScriptWriter;
struct Vx2ScriptReader;

// `Vx2Tag`: where one entry lies in its content, as the reader's currentTag
// gives it.
struct Vx2ScriptTag
{
    ScriptString* tag;
    int64_t position;
    int64_t settingsPosition;
    int64_t nextTagPosition;
    bool isNull;
};
Vx2ScriptTag Vx2ScriptTagFromNative(const Vx2Tag& tag);

// The public fields of a script writer and reader. Each managed object owns
// its native writer or reader, which keeps the same state; the two are made
// one around every call of the class's members (see
// BindVx2WriterReaderFields): what a script changed in these fields goes into
// the native object before the call, and what the call changed comes back
// after it, also when it raised.
//
// - settings: the script's object is the one the native object works with
//   (a writer or reader made from settings keeps the object it was given);
//   it is handed in before every call, and what the call changed in the
//   native settings is written back into it.
// - tagsToDelete: the script's list is handed in whenever it changed, and
//   the tags the call added are appended to it.
// - lengthPosition, currentTag: the native object's, given back after every
//   call; a script's own value is not handed in.
struct Vx2ScriptWriterFields
{
    Vx2ScriptSettings* settings;
    ScriptListOf<ScriptString*>* tagsToDelete;
    int64_t lengthPosition;
    // The list as last handed in, its version then, and how many tags the
    // native writer held after it.
    ScriptListOf<ScriptString*>* syncedTags;
    int32_t syncedVersion;
    int32_t syncedNativeCount;
};

struct Vx2ScriptReaderFields
{
    Vx2ScriptSettings* settings;
    Vx2ScriptTag currentTag;
};

// The fields of a new writer or reader: `given` settings are kept as they
// are, else a managed copy of the native object's settings is made.
void Vx2ScriptStartFields(Vx2ScriptWriter* writer, Vx2ScriptSettings* given);
void Vx2ScriptStartFields(Vx2ScriptReader* reader, Vx2ScriptSettings* given);

// Registers `Vx2Tag` and the public fields of `Vx2Writer` and `Vx2Reader`.
void RegisterVx2WriterReaderFields(ScriptImage* image);
// Makes every member of the two classes registered so far (and every
// instance of their generic members) keep the fields and the native object
// one; runs after every registration of their members.
void BindVx2WriterReaderFields(ScriptImage* image);
