// The main window: layout of its children, commands, edit mode.
#pragma once

#include "platform/platform.h"
#include "view/board_view.h"

bool OpenMainWindow();     // creates the window, maximised, focus in the chat line
void LayoutChildren(int clientWidth, int clientHeight);
void MainWindowCommand(int id);
// The menu "MENU_1" as given to the window.
const MenuItem* MainMenuItems(int* count);
