#pragma once

class Mesh;

// Copies a mesh's whole state (always the uncompressed form) into another
// mesh and awakes the copy as created from code.
void CopyMeshSerialized(Mesh& source, Mesh& destination);
