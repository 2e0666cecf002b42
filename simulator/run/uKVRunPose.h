#pragma once
// The pose arithmetic of a run: where the robot stands before each command of
// the current command list, walking the list in whole steps from the start
// square of the current activity (or of the mat itself).

#include "common/model/uKVCommands.h"

// A pose of the robot with the code of the command that starts from it.
struct TRunPose {
    TVector Position;
    int32_t Heading = 0; // whole degrees
    TCommandCode Code = ccMoveForward;
};

// Applies one command in one whole step: a move goes SquareSize along (code 0)
// or against (code 1) the heading, and not at all for a heading other than 0,
// 90, 180 or 270; a right turn takes 90 from the heading and a left turn adds
// 90 (kept in 0..359); a pause and any other code change nothing.
void ApplyWholeStep(TVector &position, int32_t &heading, uint8_t code);

// Where a run on the mat starts: the current activity's start square and
// heading, or the mat's own when no activity is current.
void StartPose(const TKVMat &mat, TVector &position, int32_t &heading);

// The pose before command n of the mat's current command list with the code
// of command n. lineCount is the number of lines of the command list box and
// runPose the pose the run holds now:
// - without a mat: position zero, heading 0;
// - n = 0: the start pose;
// - n ≥ 1 and lineCount > n: commands 0 .. n-1 applied in whole steps;
// - n ≥ 1 and n ≥ lineCount: runPose unchanged.
TRunPose PoseAfter(const TKVMat *mat, int32_t n, int32_t lineCount, const TRunPose &runPose);

// The same with the list box showing the current command list.
TRunPose PoseAfter(const TKVMat &mat, int32_t n);
