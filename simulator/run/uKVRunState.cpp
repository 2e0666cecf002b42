/*
 * Keeps the run's counter, step and stopped flag consistent as lines are selected, Go starts, Home
 * rewinds and commands end.
 */
#include "simulator/run/uKVRunState.h"

void TRunState::Select(int32_t line)
{
    if (line < 0)
        line = -1;
    if (line != m_counter)
        m_step = 0;
    m_counter = line;
}

int32_t TRunState::Start(int32_t count)
{
    // For count 6, a stop on commands 0..4 carries on with its step; a stop on 5 or -1 starts at 0
    // afresh.
    const bool carryOn = m_stoppedMidRun && m_counter >= 0 && m_counter < count - 1;
    if (!carryOn) {
        m_counter = count > 0 ? 0 : -1;
        m_step = 0;
    }
    m_stoppedMidRun = false;
    return m_counter;
}

void TRunState::Rewind(int32_t count)
{
    m_stoppedMidRun = false;
    if (count > 0)
        m_counter = 0;
}

bool TRunState::CommandDone(int32_t count)
{
    m_step = 0;
    if (m_counter + 1 >= count)
        return true;
    ++m_counter;
    return false;
}
