#pragma once
// The OpenGL driver is loaded when the first GL window or context is made:
// on Mesa that is the driver module and its compiler (tens of megabytes to
// map and relocate) and the set-up of its screen for the display, all on
// the thread that makes the window. BeginGLDriverLoad does that on a
// helper thread, for the application's own X display, while the program
// goes on making its windows; the first GL window then finds the driver
// ready. Where the application has no X display (other platforms) it does
// nothing.
//
// Call it as soon as the QApplication is made and, where the program shows
// a picture first, that picture is read (the first picture read loads the
// picture format plugins). While the driver's libraries load, no other
// thread can load a library or start a thread (both take the loader's
// lock): the accessibility bridge, which starts a thread at the first
// window's show, and the threads of the global thread pool are started
// here first. The returned load must end (the future be destroyed or
// waited for) before the application is destroyed.

#include <future>

std::future<void> BeginGLDriverLoad();

// Whether the GLX client of the application's X display makes offscreen
// surfaces as pbuffers, which any thread may make (for the clients Qt
// knows to fail at pbuffers it makes a hidden window instead, which only
// the GUI thread may make). False without an X display.
bool GLXMakesPbuffers();
