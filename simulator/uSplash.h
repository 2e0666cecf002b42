#pragma once
// The splash window shown while the main window is made.

#include <QWidget>

class QLabel;

class TSplashFrm : public QWidget {
    Q_OBJECT
public:
    // Loads program folder + "html/images/splash.png" when it exists.
    explicit TSplashFrm(const QString &programFolder);
    QLabel *Pic = nullptr;
};

extern TSplashFrm *SplashFrm;
