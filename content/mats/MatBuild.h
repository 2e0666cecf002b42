#pragma once
// Turns the source table into the model's mats, ready for the mat-list writer.

#include "content/mats/MatTable.h"

#include "common/model/uKVCommands.h"

// The viewer size the stored views are framed for; the simulator scales them
// to its own viewer.
inline constexpr TRectI ReferenceViewRect{0, 0, 800, 600};

// Views that show the whole board with its labels in the reference viewer.
TStoredView FitPlanView(int32_t cols, int32_t rows);
TStoredView FitPerspectiveView(int32_t cols, int32_t rows);

// A mat of the table with its activities (no commands: the children make
// them). Throws std::runtime_error when the entry is inconsistent: a square
// off the grid, a heading that is no quarter turn, a bad solution.
std::unique_ptr<TKVMat> BuildMat(const TMatSource &source);
TMatList BuildMats(const std::vector<TMatSource> &sources);

// Plain instructions use Windows line breaks, as the editor stores them.
QString InstructionText(const char *text);
