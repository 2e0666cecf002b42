#pragma once
// Sound playback behind a small interface, so that windows can be tested
// without a sound device. The program plays through Qt Multimedia (GStreamer
// back end) in the module kivo_soundplayer.so beside it, loaded when the
// first player is made; tests install TFakeMediaPlayer.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TMediaPlayer {
public:
    virtual ~TMediaPlayer() = default;
    // Takes the file and starts playing it; OnEnd (when set) runs once it
    // has played to its end.
    virtual void Play(const QString &fileName) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    // Stops and lets go of the file.
    virtual void Close() { Stop(); }
    std::function<void()> OnEnd;
};

// A new player: the one the factory makes when one was installed, else the
// Qt Multimedia player (one that plays nothing, each sound ending at once,
// when its module cannot be loaded).
std::unique_ptr<TMediaPlayer> CreateMediaPlayer();
void SetMediaPlayerFactory(std::function<std::unique_ptr<TMediaPlayer>()> factory);

// A player that plays nothing and records what it was asked to do.
class TFakeMediaPlayer : public TMediaPlayer {
public:
    void Play(const QString &fileName) override { Log << QStringLiteral("play ") + fileName; m_playing = true; }
    void Pause() override { Log << QStringLiteral("pause"); m_playing = false; }
    void Resume() override { Log << QStringLiteral("resume"); m_playing = true; }
    void Stop() override { Log << QStringLiteral("stop"); m_playing = false; }
    bool Playing() const override { return m_playing; }
    void Close() override { Log << QStringLiteral("close"); m_playing = false; }
    void FinishPlaying() { m_playing = false; if (OnEnd) OnEnd(); }
    QStringList Log;

private:
    bool m_playing = false;
};
