// The save-data library's writer and reader beyond their tagged forms: the
// untagged, serializer, encrypted and component-filling generic forms, the
// classes' fields, Vx2Tag and Vx2Keys' static helpers ("Vaultkeep.dll").
#include <gtest/gtest.h>
#include "Tools/ScriptInventory/ScriptInventory.h"

namespace SaveLibraryGenericFormInventory
{
#define V "System.Void"
#define I "System.Int32"
#define L "System.Int64"
#define B "System.Boolean"
#define S "System.String"
#define SER "Vx2Type"
#define SET "Vx2Settings"
#define KEY "Vx2Keys/Key"
#define TR "TevloEngine.Transform"
#define LIST_I "System.Collections.Generic.List`1[System.Int32]"
#define SET_I "System.Collections.Generic.HashSet`1[System.Int32]"
#define QUEUE_I "System.Collections.Generic.Queue`1[System.Int32]"
#define STACK_I "System.Collections.Generic.Stack`1[System.Int32]"
#define DICT_SI "System.Collections.Generic.Dictionary`2[System.String,System.Int32]"
#define LIST_S "System.Collections.Generic.List`1[System.String]"
#define W_I "Write<System.Int32>"
#define W_SI "Write<System.String,System.Int32>"
#define WE_I "WriteEncrypted<System.Int32>"
#define WE_SI "WriteEncrypted<System.String,System.Int32>"

const InventoryRow kGenericFormRows[] = {
    // ---- Vx2Tag and the classes' fields
    ValueType("Vx2Tag"),
    Field("Vx2Tag", "tag", S),
    Field("Vx2Tag", "position", L),
    Field("Vx2Tag", "settingsPosition", L),
    Field("Vx2Tag", "nextTagPosition", L),
    Field("Vx2Tag", "isNull", B),
    Field("Vx2Writer", "settings", SET),
    Field("Vx2Writer", "tagsToDelete", LIST_S),
    Field("Vx2Writer", "lengthPosition", L),
    Field("Vx2Reader", "settings", SET),
    Field("Vx2Reader", "currentTag", "Vx2Tag"),

    // ---- Vx2Writer: the body alone, the serializer looked up
    Method("Vx2Writer", W_I, I, V),
    Method("Vx2Writer", W_I, I "[]", V),
    Method("Vx2Writer", W_I, I "[,]", V),
    Method("Vx2Writer", W_I, LIST_I, V),
    Method("Vx2Writer", W_I, SET_I, V),
    Method("Vx2Writer", W_I, QUEUE_I, V),
    Method("Vx2Writer", W_I, STACK_I, V),
    Method("Vx2Writer", W_SI, DICT_SI, V),
    // A whole entry with the serializer(s) given
    Method("Vx2Writer", W_I, I "," S "," SER, V),
    Method("Vx2Writer", W_I, I "[]," S "," SER, V),
    Method("Vx2Writer", W_I, I "[,]," S "," SER, V),
    Method("Vx2Writer", W_I, LIST_I "," S "," SER, V),
    Method("Vx2Writer", W_I, SET_I "," S "," SER, V),
    Method("Vx2Writer", W_I, QUEUE_I "," S "," SER, V),
    Method("Vx2Writer", W_I, STACK_I "," S "," SER, V),
    Method("Vx2Writer", W_SI, DICT_SI "," S "," SER "," SER, V),
    // The body with the serializer(s) given, encrypted when the settings say
    Method("Vx2Writer", W_I, I "," SER, V),
    Method("Vx2Writer", W_I, I "[]," SER, V),
    Method("Vx2Writer", W_I, I "[,]," SER, V),
    Method("Vx2Writer", W_I, LIST_I "," SER, V),
    Method("Vx2Writer", W_I, SET_I "," SER, V),
    Method("Vx2Writer", W_I, QUEUE_I "," SER, V),
    Method("Vx2Writer", W_I, STACK_I "," SER, V),
    Method("Vx2Writer", W_SI, DICT_SI "," SER "," SER, V),
    // The encrypted body
    Method("Vx2Writer", WE_I, I "," SER, V),
    Method("Vx2Writer", WE_I, I "[]," SER, V),
    Method("Vx2Writer", WE_I, I "[,]," SER, V),
    Method("Vx2Writer", WE_I, LIST_I "," SER, V),
    Method("Vx2Writer", WE_I, SET_I "," SER, V),
    Method("Vx2Writer", WE_I, QUEUE_I "," SER, V),
    Method("Vx2Writer", WE_I, STACK_I "," SER, V),
    Method("Vx2Writer", WE_SI, DICT_SI "," SER "," SER, V),

    // ---- Vx2Reader: the body at the position, the serializer looked up
    Method("Vx2Reader", "Read<System.Int32>", "", I),
    Method("Vx2Reader", "ReadArray<System.Int32>", "", I "[]"),
    Method("Vx2Reader", "Read2DArray<System.Int32>", "", I "[,]"),
    Method("Vx2Reader", "ReadList<System.Int32>", "", LIST_I),
    Method("Vx2Reader", "ReadHashSet<System.Int32>", "", SET_I),
    Method("Vx2Reader", "ReadQueue<System.Int32>", "", QUEUE_I),
    Method("Vx2Reader", "ReadStack<System.Int32>", "", STACK_I),
    Method("Vx2Reader", "ReadDictionary<System.String,System.Int32>", "", DICT_SI),
    // With the serializer(s) given, decrypted when encrypted
    Method("Vx2Reader", "Read<System.Int32>", SER, I),
    Method("Vx2Reader", "ReadArray<System.Int32>", SER, I "[]"),
    Method("Vx2Reader", "Read2DArray<System.Int32>", SER, I "[,]"),
    Method("Vx2Reader", "ReadList<System.Int32>", SER, LIST_I),
    Method("Vx2Reader", "ReadHashSet<System.Int32>", SER, SET_I),
    Method("Vx2Reader", "ReadQueue<System.Int32>", SER, QUEUE_I),
    Method("Vx2Reader", "ReadStack<System.Int32>", SER, STACK_I),
    Method("Vx2Reader", "ReadDictionary<System.String,System.Int32>", SER "," SER, DICT_SI),
    // The encrypted body
    Method("Vx2Reader", "ReadEncrypted<System.Int32>", SER, I),
    Method("Vx2Reader", "ReadEncryptedArray<System.Int32>", SER, I "[]"),
    Method("Vx2Reader", "ReadEncrypted2DArray<System.Int32>", SER, I "[,]"),
    Method("Vx2Reader", "ReadEncryptedList<System.Int32>", SER, LIST_I),
    Method("Vx2Reader", "ReadEncryptedHashSet<System.Int32>", SER, SET_I),
    Method("Vx2Reader", "ReadEncryptedQueue<System.Int32>", SER, QUEUE_I),
    Method("Vx2Reader", "ReadEncryptedStack<System.Int32>", SER, STACK_I),
    Method("Vx2Reader", "ReadEncryptedDictionary<System.String,System.Int32>", SER "," SER, DICT_SI),
    // Live components filled in place
    Method("Vx2Reader", "Read<" TR ">", S "," TR, V),
    Method("Vx2Reader", "Read<" TR ">", TR, V),
    Method("Vx2Reader", "Read<" TR ">", SER "," TR, V),
    Method("Vx2Reader", "ReadEncrypted<" TR ">", SER "," TR, V),
    Method("Vx2Reader", "ReadArray<" TR ">", S "," TR "[]", V),
    Method("Vx2Reader", "ReadArray<" TR ">", TR "[]", V),
    Method("Vx2Reader", "ReadArray<" TR ">", SER "," TR "[]", V),
    Method("Vx2Reader", "ReadEncryptedArray<" TR ">", SER "," TR "[]", V),

    // ---- Vx2Keys' static helpers
    Static("Vx2Keys", "KeysFromType", KEY "," KEY "," KEY, KEY "[]"),
    Static("Vx2Keys", "KeyFromVx2Type", SER, KEY),
    Static("Vx2Keys", "KeysFromVx2Type", SER, KEY "[]"),
    Static("Vx2Keys", "KeysFromVx2Type", SER "," KEY, KEY "[]"),
    Static("Vx2Keys", "KeysFromVx2Type", SER "," SER "," KEY, KEY "[]"),
    Static("Vx2Keys", "TypeFromKeys", KEY "," KEY "," KEY, S),
};
} // namespace SaveLibraryGenericFormInventory

TEVLO_INVENTORY_MEMBERS(SaveLibraryGenericForms, "Vaultkeep", SaveLibraryGenericFormInventory::kGenericFormRows)

#undef V
#undef I
#undef L
#undef B
#undef S
#undef SER
#undef SET
#undef KEY
#undef TR
#undef LIST_I
#undef SET_I
#undef QUEUE_I
#undef STACK_I
#undef DICT_SI
#undef LIST_S
#undef W_I
#undef W_SI
#undef WE_I
#undef WE_SI
