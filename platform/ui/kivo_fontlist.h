#pragma once
// The system's list of fonts is read when a window first lays out text:
// the font configuration and every font folder's cache. BeginFontListRead
// reads it on a helper thread from the moment the application exists, while
// the program goes on with its start; the first text laid out before the
// read is done waits for the rest of it. The fonts found are the same.
//
// Call it after the QApplication is made; the returned read must end (the
// future be destroyed or waited for) before the application is destroyed.

#include <future>

std::future<void> BeginFontListRead();
