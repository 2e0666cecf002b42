/*
 * Judges a finished run by replaying its command list in whole grid steps. RunPath builds the
 * path: the start square from the activity's HomePos, then the square each command ends on, with
 * the code of that command. Each check then walks that path against the activity's squares. The
 * in-sequence and spelling checks move a pointer through the targets in list order. The any-order
 * and end-on-target checks collect visited squares in a bitset through RecordVisits, and the sum
 * check adds the values of squares paused on. CheckActivity picks the check by activity type, and
 * ApplyCheckOutcome stores the result in Done.
 */
#include "simulator/run/uKVActivityCheck.h"

#include "common/strings/kv_StrConstants.h"

#include <cmath>
#include <vector>

namespace {

// Round to the nearest integer, halves to even, of a single value.
int32_t RoundHalfEven(float v) { return int32_t(std::nearbyint(v)); }

// Maps a distance in squares from the mat's centre to a 0-based index. With an odd count the
// centre square is count/2, so for count 5, q = -2 gives 0 and q = 2 gives 4. With an even count
// the centre lies on a grid line, so q is shifted half a square first: for count 4, q = -1.5 gives
// round(-1) + 2 - 1 = 0 and q = 1.5 gives round(2) + 1 = 3.
int32_t GridIndex(float q, int32_t count)
{
    if (count % 2 != 0)
        return RoundHalfEven(q) + count / 2;
    return RoundHalfEven(q + 0.5f) + count / 2 - 1;
}

// One step of the path of a run: the square it ends on and the code of its
// command (-1 for the start, which no command belongs to).
struct TStep {
    int32_t Col = 0, Row = 0;
    int Code = -1;
};

// The start step, the steps of commands 0 .. n-2 and, when the list has
// commands, the last step.
struct TPath {
    TStep Start;
    std::vector<TStep> Middle;
    // Last and LastPose only hold a step when HasLast is set, that is when the list has at least
    // one command.
    bool HasLast = false;
    TStep Last;
    TRunPose LastPose;
};

TPath RunPath(const TKVMat &mat, const TActivity &activity)
{
    TPath path;
    SquareOfPose(&mat, activity.HomePos, path.Start.Col, path.Start.Row);
    const int32_t n = mat.CommandCount();
    for (int32_t i = 0; i < n; ++i) {
        // i is always below n, so PoseAfter rebuilds the pose from the start square rather than
        // returning the empty runPose passed here.
        const TRunPose p = PoseAfter(&mat, i, n, TRunPose());
        TStep step;
        SquareAfterCommand(&mat, p, step.Col, step.Row);
        step.Code = p.Code;
        if (i < n - 1) {
            path.Middle.push_back(step);
        } else {
            path.HasLast = true;
            path.Last = step;
            path.LastPose = p;
        }
    }
    return path;
}

// Row-major index in the activity's grid, with the product taken in 64 bits; a square off the grid
// can give an index outside the grid.
int32_t IndexOf(const TStep &step, const TActivity &activity)
{
    return int32_t(int64_t(step.Row) * activity.Cols + step.Col);
}

// TTargetSet is indexed 0..255; anything outside, including the -1 RecordVisits returns for an
// empty list, counts as absent and is never stored.
bool InSet(const TTargetSet &set, int32_t index) { return index >= 0 && index <= 255 && set.test(size_t(index)); }

void AddToSet(TTargetSet &set, int32_t index)
{
    if (index >= 0 && index <= 255)
        set.set(size_t(index));
}

// A null square matches no step, so an in-order walk stops advancing once it has no square to look
// for.
bool Lies(const TSquare *square, const TStep &step)
{
    return square && square->Col == step.Col && square->Row == step.Row;
}

const TActivity *JudgedActivity(const TKVMat &mat)
{
    const TActivity *activity = mat.CurrentActivity();
    // An activity without squares is treated like no activity, so every check returns NotJudged
    // for it.
    return activity && activity->SquareCount() > 0 ? activity : nullptr;
}

TCheckOutcome Outcome(bool success) { return success ? TCheckOutcome::Succeeded : TCheckOutcome::Failed; }

// The any-order recording shared by the any-order and end-on-target checks:
// fills visited and returns the index of the last step's square (-1 without).
int32_t RecordVisits(const TActivity &activity, const TPath &path, TTargetSet &visited)
{
    // Visit and avoid squares are recorded whenever a step ends on them; a pause-on square only
    // when that step's command is a pause. Because avoid squares are recorded too, passing one
    // that is not required makes visited differ from the required set.
    auto record = [&](const TStep &step) {
        const int32_t idx = IndexOf(step, activity);
        const TSquareAction a = activity.SquareAction(idx);
        if (a == saVisit || a == saAvoid)
            AddToSet(visited, idx);
        else if (a == saPauseOn && step.Code == ccPause)
            AddToSet(visited, idx);
    };
    // The start step has code -1, so only a visit or avoid square there can be recorded.
    record(path.Start);
    for (const TStep &step : path.Middle)
        record(step);
    if (!path.HasLast)
        return -1;
    record(path.Last);
    return IndexOf(path.Last, activity);
}

} // namespace

void SquareOfPose(const TKVMat *mat, const TVector &position, int32_t &col, int32_t &row)
{
    col = 0;
    row = 0;
    if (!mat)
        return;
    const float c = position.X / SquareSize;
    const float r = -position.Z / SquareSize;
    col = GridIndex(c, mat->Cols);
    row = GridIndex(r, mat->Rows);
}

void SquareAfterCommand(const TKVMat *mat, const TRunPose &pose, int32_t &col, int32_t &row)
{
    col = 0;
    row = 0;
    if (!mat)
        return;
    SquareOfPose(mat, pose.Position, col, row);
    int32_t step;
    if (pose.Code == ccMoveForward)
        step = 1;
    else if (pose.Code == ccMoveBack)
        step = -1;
    else
        return;
    switch (pose.Heading) {
    case 0: col += step; break;
    case 90: row += step; break;
    case 180: col -= step; break;
    case 270: row -= step; break;
    default: break;
    }
}

TCheckOutcome CheckInSequence(const TKVMat &mat)
{
    const TActivity *activity = JudgedActivity(mat);
    if (!activity)
        return TCheckOutcome::NotJudged;
    const TPath path = RunPath(mat, *activity);
    const TSquare *t = activity->GetSquare(0);
    // k is the next target in list order, met the targets reached, and lastIndex keeps one square
    // from counting twice in a row, as when a turn or pause ends where the previous step did.
    int32_t k = 0, met = 0, lastIndex = -1;
    auto advance = [&](const TStep &step) {
        if (!Lies(t, step))
            return;
        const int32_t idx = IndexOf(step, *activity);
        const bool counts = (t->Action == saVisit || t->Action == saAvoid) ||
                            (t->Action == saPauseOn && step.Code == ccPause);
        if (counts && idx != lastIndex) {
            ++k;
            ++met;
            lastIndex = idx;
            t = activity->GetSquare(k);
        }
    };
    advance(path.Start);
    for (const TStep &step : path.Middle)
        advance(step);
    if (path.HasLast) {
        // For the last step the pointer jumps to the activity's final square, so that step is
        // compared only with it, whatever targets are still pending.
        t = activity->GetSquare(activity->SquareCount() - 1);
        advance(path.Last);
    }
    return Outcome(met == activity->TargetCount());
}

TCheckOutcome CheckSpelling(const TKVMat &mat)
{
    const TActivity *activity = JudgedActivity(mat);
    if (!activity)
        return TCheckOutcome::NotJudged;
    const TPath path = RunPath(mat, *activity);
    const TSquare *t = activity->GetSquare(0);
    int32_t k = 0, met = 0;
    auto advance = [&](const TStep &step) {
        // Only a pause on the pending pause-on target advances the pointer; passing over it or
        // pausing elsewhere leaves it waiting.
        if (Lies(t, step) && t->Action == saPauseOn && step.Code == ccPause) {
            ++k;
            ++met;
            t = activity->GetSquare(k);
        }
    };
    advance(path.Start);
    for (const TStep &step : path.Middle)
        advance(step);
    // The last step is not passed to advance; it adds one when it lies on the final square, with
    // no pause or action needed.
    if (path.HasLast && Lies(activity->GetSquare(activity->SquareCount() - 1), path.Last))
        ++met;
    return Outcome(met == activity->TargetCount());
}

TCheckOutcome CheckAnyOrder(const TKVMat &mat)
{
    const TActivity *activity = JudgedActivity(mat);
    if (!activity)
        return TCheckOutcome::NotJudged;
    const TPath path = RunPath(mat, *activity);
    const TTargetSet required = activity->TargetSet();
    TTargetSet visited;
    const int32_t f = RecordVisits(*activity, path, visited);
    // Needs the final square to be required and the visited squares to equal the required set; an
    // empty list gives f = -1 and fails.
    return Outcome(InSet(required, f) && visited == required);
}

TCheckOutcome CheckEndOnTarget(const TKVMat &mat)
{
    const TActivity *activity = JudgedActivity(mat);
    if (!activity)
        return TCheckOutcome::NotJudged;
    const TPath path = RunPath(mat, *activity);
    const TTargetSet required = activity->TargetSet();
    TTargetSet visited;
    const int32_t f = RecordVisits(*activity, path, visited);
    // Only needs the run to end on a required square and one required square to be recorded;
    // ending on a required visit or avoid square satisfies both.
    return Outcome(InSet(required, f) && (visited & required).any());
}

TCheckOutcome CheckSumTotal(const TKVMat &mat)
{
    const TActivity *activity = JudgedActivity(mat);
    if (!activity)
        return TCheckOutcome::NotJudged;
    const TPath path = RunPath(mat, *activity);
    int64_t sum = 0;
    TSquareInfo info;
    // A step adds its square's Value only when a pause ends on a pause-on square that FindSquare
    // finds.
    auto add = [&](const TStep &step) {
        if (activity->SquareAction(IndexOf(step, *activity)) == saPauseOn && step.Code == ccPause &&
            activity->FindSquare(step.Col, step.Row, info))
            sum += info.Value;
    };
    add(path.Start);
    for (const TStep &step : path.Middle)
        add(step);
    // The last step adds its square's value whatever the square's action, unless the last command
    // is a turn.
    if (path.HasLast && path.LastPose.Code != ccTurnRight && path.LastPose.Code != ccTurnLeft &&
        activity->FindSquare(path.Last.Col, path.Last.Row, info))
        sum += info.Value;
    return Outcome(sum == activity->SumAnswer);
}

TCheckOutcome CheckActivity(const TKVMat *mat)
{
    if (!mat || !mat->CurrentActivity())
        return TCheckOutcome::NotJudged;
    switch (mat->CurrentActivity()->ActivityType) {
    case atSequence: return CheckInSequence(*mat);
    case atEndOnTarget: return CheckEndOnTarget(*mat);
    case atSumTotal: return CheckSumTotal(*mat);
    case atSpelling: return CheckSpelling(*mat);
    default: return CheckAnyOrder(*mat);
    }
}

void ApplyCheckOutcome(TActivity &activity, TCheckOutcome outcome)
{
    if (outcome == TCheckOutcome::Succeeded)
        activity.Done = true;
    else if (outcome == TCheckOutcome::Failed)
        activity.Done = false;
}
