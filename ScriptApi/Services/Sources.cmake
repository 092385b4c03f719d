# The Services group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  GcLeaderboardPeer.cpp
  PlatformServicesApi.cpp
  SocialBindings.cpp
  SocialLeaderboardBindings.cpp
  SocialLeaderboardScriptClasses.cpp
  SocialRecordScriptClasses.cpp
  SocialScriptClasses.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  LeaderboardQueryTests.cpp
  SocialBindingTests.cpp
)
