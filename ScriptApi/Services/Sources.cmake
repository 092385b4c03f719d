# The Services group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  PlatformServicesApi.cpp
  SocialBindings.cpp
  SocialRecordScriptClasses.cpp
  SocialScriptClasses.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  SocialBindingTests.cpp
)
