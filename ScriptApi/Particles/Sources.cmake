# The Particles group of the script API: sources relative to this folder,
# tests relative to its Tests/ folder.
set(SCRIPTAPI_GROUP_SOURCES
  ParticleBindings.cpp
  ParticleScriptClasses.cpp
)
set(SCRIPTAPI_GROUP_TESTS
  ParticleScriptClassTests.cpp
)
