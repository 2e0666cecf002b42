/*
 * Each timer tick measures the nanoseconds since the previous tick, turns them into seconds and
 * passes them to Progress, which adds them to the running time and calls OnProgress.
 */
#include "platform/scene/kivo_cadencer.h"

namespace kscene {

Cadencer::Cadencer(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &Cadencer::Tick);
}

void Cadencer::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        m_clock.start();
        // The clock restarts at zero, so the first tick's delta counts only from this enable and
        // never spans the time spent disabled.
        m_lastNs = 0;
        m_timer.start();
    } else {
        m_timer.stop();
    }
}

void Cadencer::Tick()
{
    if (!m_enabled)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    const double delta = double(now - m_lastNs) / 1e9;
    m_lastNs = now;
    Progress(delta);
}

void Cadencer::Progress(double deltaTime)
{
    // m_time is never reset, so CurrentTime keeps counting across disable and enable.
    m_time += deltaTime;
    if (OnProgress)
        OnProgress(deltaTime, m_time);
}

} // namespace kscene
