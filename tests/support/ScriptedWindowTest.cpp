/*
 * Scripting is enabled once per run; each test starts with no queued answers or stored settings
 * and must leave none pending.
 */
#include "tests/support/ScriptedWindowTest.h"

#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"

#include <QSettings>
#include <QtTest>

void TScriptedWindowTest::initTestCase()
{
    UiScript::Enable();
}

void TScriptedWindowTest::init()
{
    UiScript::Reset();
    OpenUserSettings()->clear();
}

void TScriptedWindowTest::cleanup()
{
    QCOMPARE(UiScript::Pending(), 0);
}
