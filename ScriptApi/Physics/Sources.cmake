# The Physics group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  ClothScriptClasses.cpp
  NavigationBindings.cpp
  Physics2DBindings.cpp
  Physics2DScriptClasses.cpp
  PhysicsBindings.cpp
  PhysicsScriptClasses.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  ClothScriptClassTests.cpp
  NavigationBindingTests.cpp
  Physics2DBindingTests.cpp
  PhysicsBindingTests.cpp
)
