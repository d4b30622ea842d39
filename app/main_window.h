// The main window: layout of its children, commands, edit mode.
#pragma once

extern bool EditMode;

bool OpenMainWindow();     // creates the window, maximised, focus in the chat line
void LayoutChildren(int clientWidth, int clientHeight);
void MainWindowCommand(int id);
