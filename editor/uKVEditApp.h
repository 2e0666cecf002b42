#pragma once
// The editor's main block: the application, its title and the main window.
int KVEditorMain(int argc, char **argv);
