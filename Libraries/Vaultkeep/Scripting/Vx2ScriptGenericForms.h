#pragma once

struct ScriptImage;

// The generic writes and reads of `Vx2Writer` and `Vx2Reader` beside the
// tagged ones, for every kind (one value, array, two-dimensional array,
// list, hash set, queue, stack, dictionary):
//   Write<T>(value)                      the body alone, serializer looked up
//   Write<T>(value, tag, Vx2Type)        a whole entry with the serializer given
//   Write<T>(value, Vx2Type)             the body alone with it; encrypted when
//                                        the writer's settings say so
//   WriteEncrypted<T>(value, Vx2Type)    the encrypted body
//   (a dictionary takes the key serializer, then the value serializer)
//   Read<T>(), Read<T>(Vx2Type), ReadEncrypted<T>(Vx2Type) and the same for
//   ReadArray, Read2DArray, ReadList, ReadHashSet, ReadQueue, ReadStack and
//   ReadDictionary: the body at the reader's position, decrypted when the
//   reader's settings or the entry's header say it is encrypted (the
//   ReadEncrypted family always decrypts)
// and the reads that fill live components: Read<T>(tag, c), Read<T>(c),
// Read<T>(Vx2Type, c), ReadEncrypted<T>(Vx2Type, c) and ReadArray<T>(tag,
// components), ReadArray<T>(components), ReadArray<T>(Vx2Type, components),
// ReadEncryptedArray<T>(Vx2Type, components).
// A serializer given for another type than T is the invalid-cast error.
void RegisterVx2GenericForms(ScriptImage* image);

// `Vx2Keys`' static helpers: KeysFromType, KeyFromVx2Type, KeysFromVx2Type
// and TypeFromKeys.
void RegisterVx2KeysHelpers(ScriptImage* image);
