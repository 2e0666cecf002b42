#pragma once
// Which program a shared window is built for: the simulator's forms (large
// pictures and "Comic Sans MS", with help sounds) or the editor's (small
// buttons and "Tahoma").

enum class TBuild { Simulator, Editor };
