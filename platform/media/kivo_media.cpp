#include "platform/media/kivo_media.h"

#include "platform/media/kivo_module.h"

#include <QTimer>

#include <utility>

// Linked in by the tests that play through the real player; else null.
extern "C" TMediaPlayer *KivoNewMediaPlayer() __attribute__((weak));

namespace {

using TNewPlayer = TMediaPlayer *(*)();

const QString PlayerModule = QStringLiteral("kivo_soundplayer.so");

// Without the module nothing is heard: each sound ends as soon as the event
// loop runs again, so that whatever waits for its end goes on; a sound
// stopped or paused before then does not end.
class TSilentMediaPlayer : public TMediaPlayer {
public:
    TSilentMediaPlayer()
    {
        m_end.setSingleShot(true);
        m_end.setInterval(0);
        QObject::connect(&m_end, &QTimer::timeout, [this] {
            if (OnEnd)
                OnEnd();
        });
    }
    void Play(const QString &) override
    {
        m_paused = false;
        m_end.start();
    }
    void Pause() override
    {
        m_paused = m_paused || m_end.isActive();
        m_end.stop();
    }
    void Resume() override
    {
        if (std::exchange(m_paused, false))
            m_end.start();
    }
    void Stop() override
    {
        m_paused = false;
        m_end.stop();
    }
    bool Playing() const override { return false; }

private:
    QTimer m_end;
    bool m_paused = false;
};

std::function<std::unique_ptr<TMediaPlayer>()> &Factory()
{
    static std::function<std::unique_ptr<TMediaPlayer>()> f;
    return f;
}

} // namespace

std::unique_ptr<TMediaPlayer> CreateMediaPlayer()
{
    if (Factory())
        return Factory()();
    if (KivoNewMediaPlayer)
        return std::unique_ptr<TMediaPlayer>(KivoNewMediaPlayer());
    static TNewPlayer loaded = [] {
        const auto make = reinterpret_cast<TNewPlayer>(ProgramModuleEntry(PlayerModule, "KivoNewMediaPlayer"));
        if (!make)
            qWarning("The sound player is not installed: %s could not be loaded; sounds are not played.",
                     qPrintable(ProgramModulePath(PlayerModule)));
        return make;
    }();
    if (!loaded)
        return std::make_unique<TSilentMediaPlayer>();
    return std::unique_ptr<TMediaPlayer>(loaded());
}

void SetMediaPlayerFactory(std::function<std::unique_ptr<TMediaPlayer>()> factory)
{
    Factory() = std::move(factory);
}
