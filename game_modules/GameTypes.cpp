/*
 * Makes the game's types known to the engine through one explicit list of calls. The registration
 * functions are declared by hand here, so the file needs no header of the game's component
 * classes. RegisterGameTypes then runs the engine modules' registrations, followed by the game's
 * own, behind a flag that lets only the first call do the work. A new type needs both a
 * declaration and a call; the declaration alone registers nothing.
 */
#include "game_modules/GameTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/fracture/FractureTypes.h"
#include "engine/path/PathTypes.h"

// Each line's function is defined by the CW_REGISTER_* line in the named source.
void cwRegisterCheck_MultiplierBlocksColourTheirFloor();  // end/EndContentCheck.cpp
// These declarations must stay at global scope, with the name and signature that the macro
// produces. A misspelt name still compiles here and shows up only at link time, as an undefined
// symbol once it is called. Renaming a class that is passed to its macro therefore means changing
// its declaration and its call too.
void cwRegisterComponent_EndPlatform();  // end/EndPlatform.cpp
void cwRegisterComponent_EndVase();  // end/EndVase.cpp
void cwRegisterComponent_MultiplierBlock();  // end/MultiplierBlock.cpp
void cwRegisterEvents_GameAnalytics();  // events/GameAnalytics.cpp
void cwRegisterEvents_GameTrace();  // events/GameTrace.cpp
void cwRegisterComponent_CameraManager();  // game/CameraManager.cpp
void cwRegisterCheck_GameControllerLevels();  // game/GameContentCheck.cpp
void cwRegisterLoadCheck_FloatingScoreGoesAway();  // game/GameContentCheck.cpp
void cwRegisterComponent_GameManager();  // game/GameManager.cpp
void cwRegisterComponent_SceneLook();  // game/SceneLook.cpp
void cwRegisterEvents_GameAnalytics();  // game_modules/GameTypes.cpp
void cwRegisterEvents_GameTrace();  // game_modules/GameTypes.cpp
void cwRegisterComponent_GrabbableObject();  // hand/GrabbableObject.cpp
void cwRegisterComponent_InfinityHand();  // hand/InfinityHand.cpp
void cwRegisterComponent_InputController();  // hand/InputController.cpp
void cwRegisterAsset_ItemKinds();  // level/ItemKinds.cpp
void cwRegisterComponent_LevelCreator();  // level/LevelCreator.cpp
void cwRegisterCheck_LevelsNameTheirItems();  // level/LevelCreator.cpp
void cwRegisterAsset_LevelDefiner();  // level/LevelDefiner.cpp
void cwRegisterComponent_RoadMeshCreator();  // track/RoadMeshCreator.cpp
void cwRegisterComponent_TrackGap();  // track/TrackGap.cpp
void cwRegisterComponent_GapButtonsScript();  // obstacles/GapButtonsScript.cpp
void cwRegisterComponent_GapSlideLeverScript();  // obstacles/GapSlideLeverScript.cpp
void cwRegisterComponent_ObstacleBuilder();  // obstacles/ObstacleBuilder.cpp
void cwRegisterComponent_ObstaclePiece();  // obstacles/ObstaclePiece.cpp
void cwRegisterComponent_PathCutter();  // obstacles/PathCutter.cpp
void cwRegisterComponent_PlankObstacle();  // obstacles/PlankObstacle.cpp
void cwRegisterComponent_FlagCheckpoint();  // runner/FlagCheckpoint.cpp
void cwRegisterComponent_PlayerScript();  // runner/PlayerScript.cpp
void cwRegisterComponent_PlayerSensor();  // runner/PlayerSensor.cpp
void cwRegisterCheck_SensorContactFaults();  // runner/PlayerSensor.cpp
void cwRegisterCheck_RunnerHasWhatHePlaysWith();  // runner/RunnerContentCheck.cpp
void cwRegisterComponent_ShieldScript();  // runner/ShieldScript.cpp
void cwRegisterComponent_DestroyDelayed();  // ui/DestroyDelayed.cpp
void cwRegisterComponent_PlusOneScript();  // ui/PlusOneScript.cpp
void cwRegisterLoadCheck_ScreensHaveWhatTheSwitcherNeeds();  // ui/ScreensContentCheck.cpp
void cwRegisterComponent_UIGradualUnlockCanvas();  // ui/UIGradualUnlockCanvas.cpp
void cwRegisterComponent_UIInGameCanvas();  // ui/UIInGameCanvas.cpp
void cwRegisterComponent_UILevelCompleteCanvas();  // ui/UILevelCompleteCanvas.cpp
void cwRegisterComponent_UILevelFailCanvas();  // ui/UILevelFailCanvas.cpp
void cwRegisterComponent_UIMainMenuCanvas();  // ui/UIMainMenuCanvas.cpp
void cwRegisterComponent_UIManager();  // ui/UIManager.cpp
void cwRegisterComponent_UIStartControl();  // ui/UIStartControl.cpp

void RegisterGameTypes() {
  // Lives for the whole process and is never reset, so the types are registered once per run and
  // not once per scene or level. It is a plain bool with no lock, so first calls must not overlap
  // on different threads.
  static bool registered = false;
  if (registered) return;
  // Set before the work starts, so a nested call made during registration returns at once instead
  // of running the list again. Such a caller can return while the list is still only partly done.
  registered = true;
  cw::RegisterFractureTypes();
  cw::RegisterAnimTypes();
  cw::RegisterPathTypes();
  // The calls follow the order of the declarations above, grouped by source folder and sorted by
  // file name within a folder. Calling the functions directly also makes the linker pull in their
  // object files when the folders are built as static libraries; a source that nothing refers to
  // could otherwise be left out along with its types.
  cwRegisterCheck_MultiplierBlocksColourTheirFloor();
  cwRegisterComponent_EndPlatform();
  cwRegisterComponent_EndVase();
  cwRegisterComponent_MultiplierBlock();
  cwRegisterEvents_GameAnalytics();
  cwRegisterEvents_GameTrace();
  cwRegisterComponent_CameraManager();
  // Registered ahead of GameManager, so the registration itself cannot count on that component
  // being known yet.
  cwRegisterCheck_GameControllerLevels();
  cwRegisterLoadCheck_FloatingScoreGoesAway();
  cwRegisterComponent_GameManager();
  cwRegisterComponent_SceneLook();
  cwRegisterEvents_GameAnalytics();
  cwRegisterEvents_GameTrace();
  cwRegisterComponent_GrabbableObject();
  cwRegisterComponent_InfinityHand();
  cwRegisterComponent_InputController();
  cwRegisterAsset_ItemKinds();
  cwRegisterComponent_LevelCreator();
  // Comes after LevelCreator but before the LevelDefiner asset kind, so at this point only part of
  // the level folder is registered.
  cwRegisterCheck_LevelsNameTheirItems();
  cwRegisterAsset_LevelDefiner();
  cwRegisterComponent_RoadMeshCreator();
  cwRegisterComponent_TrackGap();
  cwRegisterComponent_GapButtonsScript();
  cwRegisterComponent_GapSlideLeverScript();
  cwRegisterComponent_ObstacleBuilder();
  cwRegisterComponent_ObstaclePiece();
  cwRegisterComponent_PathCutter();
  cwRegisterComponent_PlankObstacle();
  cwRegisterComponent_FlagCheckpoint();
  cwRegisterComponent_PlayerScript();
  cwRegisterComponent_PlayerSensor();
  cwRegisterCheck_SensorContactFaults();
  cwRegisterCheck_RunnerHasWhatHePlaysWith();
  cwRegisterComponent_ShieldScript();
  cwRegisterComponent_DestroyDelayed();
  cwRegisterComponent_PlusOneScript();
  cwRegisterLoadCheck_ScreensHaveWhatTheSwitcherNeeds();
  cwRegisterComponent_UIGradualUnlockCanvas();
  cwRegisterComponent_UIInGameCanvas();
  cwRegisterComponent_UILevelCompleteCanvas();
  cwRegisterComponent_UILevelFailCanvas();
  cwRegisterComponent_UIMainMenuCanvas();
  cwRegisterComponent_UIManager();
  cwRegisterComponent_UIStartControl();
}
