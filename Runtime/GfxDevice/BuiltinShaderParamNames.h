#pragma once

// The names of the built-in shader parameters whose values the device keeps.
// Property-name registration looks names up here and tags a hit as a
// built-in vector (0x40000000), matrix (0x80000000) or texture (0xC0000000).
enum
{
    kBuiltinVectorNameTag = 0x40000000,
    kBuiltinMatrixNameTag = int(0x80000000u),
    kBuiltinTexEnvNameTag = int(0xC0000000u),
};

// Builds the sorted lookup tables (the first lookup does it too) and frees them.
void InitBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// True and the index for a built-in name (aliases included); false, and the
// index left as it was, for any other name.
bool FindBuiltinVectorParam(const char* name, int& outIndex);
bool FindBuiltinMatrixParam(const char* name, int& outIndex);
bool FindBuiltinTexEnvParam(const char* name, int& outIndex);

// The name of an index; null outside the table.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);
const char* GetBuiltinPerDrawMatrixParamName(int index);
