// Registers every component, asset kind and content check of the game's folders: the engine modules
// below first, then the game's own types. Safe to call more than once.
#pragma once

void RegisterGameTypes();
