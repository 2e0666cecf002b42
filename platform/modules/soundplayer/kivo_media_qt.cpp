// The program's sound player, Qt Multimedia with its GStreamer back end: a
// module beside the programs, kivo_soundplayer.so, loaded when the first
// sound is played (see kivo_media.cpp). Qt Multimedia and the libraries
// behind it (the sound server's client, codecs, Qt Network) are not loaded
// at every start.

#include "platform/media/kivo_media.h"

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

} // namespace

// The module's one entry: a new player, owned by the caller.
extern "C" __attribute__((visibility("default"))) TMediaPlayer *KivoNewMediaPlayer()
{
    return new TQtMediaPlayer();
}
