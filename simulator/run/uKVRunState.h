#pragma once
// Where a run of the command list stands: the command that runs (the
// program's counter), how far it has come (the step: units of a move,
// degrees of a turn, seconds of a pause) and whether Stop left it part-way,
// so that Go carries on from there. The command list box only shows the
// counter; a line the user selects moves it.

#include "simulator/run/uKVRunTick.h"

#include <cstdint>

class TRunState {
public:
    // The running or selected command, -1 for none.
    int32_t Counter() const { return m_counter; }
    // How far the running command has come.
    float Step() const { return m_step; }
    // Stop left the run part-way through the list.
    bool StoppedMidRun() const { return m_stoppedMidRun; }

    // A line was selected (by the user or the program): -1 for none. Another
    // command than the one that ran starts from no step.
    void Select(int32_t line);

    // Go over a list of count commands: a run stopped part-way carries on
    // from its command with the step it had, unless that is the last
    // command or none; otherwise it starts at the first with no step.
    // Returns the command it starts on.
    int32_t Start(int32_t count);

    // The selected command starts to animate on its own (the steps shown as
    // a command is added): from no step.
    void StartCommand() { m_step = 0; }

    // Stop: Go carries on from here.
    void Stop() { m_stoppedMidRun = true; }

    // Home, or the run set back: Go starts over.
    void Rewind(int32_t count);

    // The running command ended. Returns true when it was the last of count
    // commands (the counter stays on it), false when the counter moved on.
    bool CommandDone(int32_t count);

    // One tick of the running command, which starts from pose, in a list of
    // count commands.
    TTickResult Tick(const TRunPose &pose, double deltaTime, const TRunSpeeds &speeds, int32_t count)
    {
        return RunTick(pose, m_step, deltaTime, speeds, OnLast(count));
    }

    // The running command is the last of count commands.
    bool OnLast(int32_t count) const { return m_counter == count - 1; }

private:
    int32_t m_counter = -1;
    float m_step = 0;
    bool m_stoppedMidRun = false;
};
