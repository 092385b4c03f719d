# The Maths group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  MathAssembly.cpp
  MathColorsMathf.cpp
  MathGeometry.cpp
  MathInternalCalls.cpp
  MathQuaternionMatrix.cpp
  MathVectors.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  ColorMathfTypeTests.cpp
  GeometryTypeTests.cpp
  MathBindingTests.cpp
  MathScriptTests.cpp
  QuaternionMatrixTypeTests.cpp
  VectorTypeTests.cpp
)
