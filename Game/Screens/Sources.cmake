# The Screens group of the game's script assembly: sources relative to this
# folder, tests relative to its Tests/ folder.
set(GAME_GROUP_SOURCES
  ScreensScripts.cpp
  ProgressKeys.cpp
  GameServices.cpp
  Fading.cpp
  SpriteEffects.cpp
  PresentationBehaviours.cpp
  ScreenCommon.cpp
  BaseScreen.cpp
  StartUp.cpp
  RunEnd.cpp
  Leaderboard.cpp
  Decorations.cpp
)
set(GAME_GROUP_TESTS
  ProgressKeysTests.cpp
  FadingTests.cpp
  SpriteEffectTests.cpp
  PresentationTests.cpp
  WrittenFieldOrderTests.cpp
  ScreensTestScene.cpp
  BaseScreenTests.cpp
  RunEndTests.cpp
  FinalBossTests.cpp
  IntroAndDecorationTests.cpp
)
