/*
 * Replays commands in whole steps to find where the robot stands before any command. StartPose
 * picks the current activity's start, or the mat's own. ApplyWholeStep applies one command, and
 * PoseAfter walks commands 0 .. n-1 from the start and attaches the code of command n.
 */
#include "simulator/run/uKVRunPose.h"

#include "common/strings/kv_StrConstants.h"

void ApplyWholeStep(TVector &position, int32_t &heading, uint8_t code)
{
    switch (code) {
    case ccMoveForward:
    case ccMoveBack: {
        const float d = code == ccMoveForward ? SquareSize : -SquareSize;
        switch (heading) {
        case 0: position.X += d; break;
        case 90: position.Z -= d; break;
        case 180: position.X -= d; break;
        case 270: position.Z += d; break;
        default: break; // no move at a heading between the four
        }
        break;
    }
    case ccTurnRight:
        // Taken in 64 bits and wrapped into 0..359: heading 0 turned right gives -90 % 360 = -90,
        // then 270.
        heading = int32_t((int64_t(heading) - 90) % 360);
        if (heading < 0)
            heading += 360;
        break;
    case ccTurnLeft:
        heading = int32_t((int64_t(heading) + 90) % 360);
        if (heading < 0)
            heading += 360;
        break;
    default:
        break; // a pause, or a code no command has
    }
}

void StartPose(const TKVMat &mat, TVector &position, int32_t &heading)
{
    if (const TActivity *activity = mat.CurrentActivity()) {
        position = activity->HomePos;
        heading = activity->GetHeading();
    } else {
        position = mat.HomePos;
        heading = mat.Heading;
    }
}

namespace {
// A line with no stored command is treated as a forward move.
TCommandCode CodeOf(const TKVMat &mat, int32_t n)
{
    const TKVCommand *command = mat.GetCommand(n);
    return command ? command->Code : ccMoveForward;
}
} // namespace

TRunPose PoseAfter(const TKVMat *mat, int32_t n, int32_t lineCount, const TRunPose &runPose)
{
    TRunPose pose;
    if (!mat)
        return pose;
    if (n >= 1 && n >= lineCount)
        return runPose;
    StartPose(*mat, pose.Position, pose.Heading);
    for (int32_t i = 0; i < n; ++i)
        ApplyWholeStep(pose.Position, pose.Heading, CodeOf(*mat, i));
    // A negative n applies no commands and takes the code of command 0.
    pose.Code = CodeOf(*mat, n < 0 ? 0 : n);
    return pose;
}

TRunPose PoseAfter(const TKVMat &mat, int32_t n)
{
    return PoseAfter(&mat, n, mat.CommandCount(), TRunPose());
}
