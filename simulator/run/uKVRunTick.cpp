/*
 * Computes one animation tick. RunTick adds the elapsed distance, angle or time to the caller's
 * progress and clamps a move or turn at its limit. It derives the pose shown from the command's
 * start pose, and ValidRunSetting bounds stored settings.
 */
#include "simulator/run/uKVRunTick.h"

#include <algorithm>
#include <cmath>

namespace {
TVector Along(TVector p, int32_t heading, float d)
{
    switch (heading) {
    case 0: p.X += d; break;
    case 90: p.Z -= d; break;
    case 180: p.X -= d; break;
    case 270: p.Z += d; break;
    default: break;
    }
    return p;
}
} // namespace

TTickResult RunTick(const TRunPose &pose, float &progress, double deltaTime, const TRunSpeeds &speeds,
                    bool lastCommand)
{
    TTickResult r;
    r.Position = pose.Position;
    r.Angle = float(pose.Heading);
    switch (pose.Code) {
    case ccMoveForward:
    case ccMoveBack:
        progress += float(speeds.Speed * deltaTime);
        // The comparison is strict: at speed 10 with 1/60 s steps, rounding leaves 42 ticks just
        // under 7.0, so the 43rd ends the move and clamps it to exactly 7.0.
        if (progress > RunMoveLimit) {
            progress = RunMoveLimit;
            r.Done = true;
        }
        r.Position = Along(pose.Position, pose.Heading, pose.Code == ccMoveForward ? progress : -progress);
        break;
    case ccTurnRight:
    case ccTurnLeft:
        progress += float(speeds.TurnSpeed * deltaTime);
        if (progress > RunTurnLimit) {
            progress = RunTurnLimit;
            r.Done = true;
        }
        r.Angle = pose.Code == ccTurnRight ? float(pose.Heading) - progress : float(pose.Heading) + progress;
        break;
    case ccPause:
        progress += float(deltaTime);
        // A pause's progress is not clamped, and a pause that is the last command ends on its
        // first tick.
        r.Done = lastCommand || progress > speeds.PauseTime;
        break;
    default:
        break;
    }
    return r;
}

float ValidRunSetting(double value, float lo, float hi, float startValue)
{
    if (!std::isfinite(value))
        return startValue;
    return float(std::clamp(value, double(lo), double(hi)));
}
