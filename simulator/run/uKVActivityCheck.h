#pragma once
// Judging a finished run against the current activity of the current mat:
// the squares the robot passed, walked from the start square through every
// command of the activity's list in whole steps.
//
// The checks only judge; the main window shows the reward, sets the
// activity's Done flag (ApplyCheckOutcome) and refreshes the score.

#include "simulator/run/uKVRunPose.h"

enum class TCheckOutcome {
    NotJudged, // no mat, no current activity, or an activity without target squares
    Failed,
    Succeeded,
};

// Column and row of the square a position lies on, on the grid of mat
// (column 0, row 0 without a mat).
void SquareOfPose(const TKVMat *mat, const TVector &position, int32_t &col, int32_t &row);

// The square where the pose's command ends: the pose's square moved one
// column or row by a move forward or back at a heading of 0, 90, 180 or 270;
// turns, pauses and other headings stay on it. (0, 0) without a mat.
void SquareAfterCommand(const TKVMat *mat, const TRunPose &pose, int32_t &col, int32_t &row);

// The five checks, each for the mat's current activity and its command list.
TCheckOutcome CheckInSequence(const TKVMat &mat);
TCheckOutcome CheckAnyOrder(const TKVMat &mat);
TCheckOutcome CheckEndOnTarget(const TKVMat &mat);
TCheckOutcome CheckSumTotal(const TKVMat &mat);
TCheckOutcome CheckSpelling(const TKVMat &mat);

// The check of the current activity's type: 0 in sequence, 2 end on a target,
// 3 sum total, 4 spelling, and any order for 1 and every other value.
TCheckOutcome CheckActivity(const TKVMat *mat);

// Records the outcome in the activity: Done set on success, cleared on
// failure, untouched when the run was not judged.
void ApplyCheckOutcome(TActivity &activity, TCheckOutcome outcome);
