#pragma once
// The start both programs make before their first window: the media back
// end, the application, the stand-ins for the fonts the pictures and texts
// were designed with, the font list read on a helper thread and the busy
// cursor (the main window takes it off when it first shows).

#include <QApplication>
#include <future>

// The fonts the programs' texts name, each mapped to the Debian font that
// stands in for it.
void InsertFontSubstitutions();

class TProgramStart {
public:
    // argc must outlive the object (the application keeps a reference).
    TProgramStart(int &argc, char **argv);
    // The message loop.
    int Exec() { return m_app.exec(); }

private:
    // Set before the application exists: Qt Multimedia's ffmpeg back end of
    // this Qt release crashes without a sound device, so always the
    // GStreamer one.
    struct TMediaBackEnd {
        TMediaBackEnd();
    } m_mediaBackEnd;
    QApplication m_app;
    // Read while the windows are made; the first text laid out takes it.
    // Ends before the application does.
    std::future<void> m_fontList;
};
