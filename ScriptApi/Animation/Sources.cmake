# The Animation group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  AnimationEventDispatch.cpp
  AnimatorApi.cpp
  AnimatorScriptBindings.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  AnimatedScriptEnabledTests.cpp
  AnimationEventDispatchTests.cpp
  AnimatorRootMotionTests.cpp
  AnimatorScriptApiTests.cpp
)
