#pragma once
// The cadencer: the clock that drives animations, from the event loop.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace kscene {

// Calls OnProgress with the seconds since its previous call (a double)
// while enabled, from the event loop.
class Cadencer : public QObject {
    Q_OBJECT
public:
    explicit Cadencer(QObject *parent = nullptr);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    // Whether its timer runs (only while it is enabled).
    bool Ticking() const { return m_timer.isActive(); }
    // Milliseconds between ticks (default 10).
    void SetInterval(int ms) { m_timer.setInterval(ms); }
    // Seconds since the cadencer was first enabled, as of the last tick.
    double CurrentTime() const { return m_time; }
    std::function<void(double deltaTime, double newTime)> OnProgress;
    // One tick now with the given delta (tests and manual stepping).
    void Progress(double deltaTime);

private:
    void Tick();
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_enabled = false;
    double m_time = 0.0;
    qint64 m_lastNs = 0;
};

} // namespace kscene
