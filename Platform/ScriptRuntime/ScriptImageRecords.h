#pragma once

struct ScriptArray;
struct ScriptAttributeRecord;
struct ScriptClass;
struct ScriptImage;

// An assembly's own attribute records, as the assembly's reflection answers
// them (the class, field and method records are in ScriptMetadata.h).
void ScriptImageAddRecord(ScriptImage* image, ScriptAttributeRecord* record);
int ScriptImageGetRecordCount(const ScriptImage* image);
const ScriptAttributeRecord* ScriptImageGetRecord(const ScriptImage* image, int index);
// The attribute objects of `filter` or a class derived from it (every
// record for a null filter), in record order; null only when an allocation
// fails.
ScriptArray* ScriptImageGetCustomAttributes(const ScriptImage* image, ScriptClass* filter);
