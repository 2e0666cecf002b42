#pragma once
// One tick of a run: how far the running command has come after DeltaTime
// seconds, and where the robot stands and faces for it.

#include "simulator/run/uKVRunPose.h"

// Limits of one command: a move is one square, a turn a quarter turn.
inline constexpr float RunMoveLimit = 7.0f;
inline constexpr float RunTurnLimit = 90.0f;

struct TRunSpeeds {
    float Speed = 10.0f;      // scene units per second
    float TurnSpeed = 100.0f; // degrees per second
    float PauseTime = 1.0f;   // seconds
};

struct TTickResult {
    TVector Position;   // where the robot stands now
    float Angle = 0;    // its turn angle in degrees
    bool Done = false;  // the command has ended in this tick
};

// Advances progress (units for a move, degrees for a turn, seconds for a
// pause) of the command that starts from pose. Limits are strict: a progress
// equal to the limit is not yet done; a finished move or turn is clamped to
// the limit. A pause that is the last command ends at once. Any other code
// moves nothing and never ends.
TTickResult RunTick(const TRunPose &pose, float &progress, double deltaTime, const TRunSpeeds &speeds,
                    bool lastCommand);

// Reads a stored speed or pause time: a value below lo is raised to lo, one
// above hi lowered to hi; what is not a finite number gives startValue.
float ValidRunSetting(double value, float lo, float hi, float startValue);
