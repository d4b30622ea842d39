// Saving and loading .chess files.
#pragma once

void SaveGame();
void LoadGame();
