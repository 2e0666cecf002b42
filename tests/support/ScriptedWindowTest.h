#pragma once
// The fixture of window tests whose message boxes and dialogs are answered
// by script: scripting on for the whole run; before each test no queued
// answers and no stored user settings; after it, every queued answer taken.
// A test class derives from it instead of QObject.

#include <QObject>

class TScriptedWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
};
