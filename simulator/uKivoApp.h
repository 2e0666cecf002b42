#pragma once
// The program's main block: splash, main window, message loop.

int KivoMain(int argc, char **argv);
