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
// Call it after the QApplication is made, at best once a first picture is
// read: the picture format plugins load then, and a library loading on one
// thread waits while another loads the driver. The returned load must end
// (the future be destroyed or waited for) before the application is
// destroyed.

#include <future>

std::future<void> BeginGLDriverLoad();
