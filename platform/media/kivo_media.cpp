#include "kivo_media.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace {

class TQtMediaPlayer : public TMediaPlayer {
public:
    TQtMediaPlayer()
    {
        m_player.setAudioOutput(&m_output);
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia && OnEnd)
                OnEnd();
        });
    }
    void Play(const QString &fileName) override
    {
        m_player.stop();
        m_player.setSource(QUrl::fromLocalFile(fileName));
        m_player.play();
    }
    void Pause() override { m_player.pause(); }
    void Resume() override { m_player.play(); }
    void Stop() override { m_player.stop(); }
    void Close() override
    {
        m_player.stop();
        m_player.setSource(QUrl());
    }
    bool Playing() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }

private:
    QAudioOutput m_output;
    QMediaPlayer m_player;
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
    return std::make_unique<TQtMediaPlayer>();
}

void SetMediaPlayerFactory(std::function<std::unique_ptr<TMediaPlayer>()> factory)
{
    Factory() = std::move(factory);
}
