#pragma once
// The fixture of the simulator's window tests. For the whole test program:
// scripted message boxes and dialogs, and a fake sound player. Before each
// test: no answers queued and, unless told otherwise, no stored settings (a
// first start). After each test: every queued answer was used. And the main
// window itself, made on a program folder and not yet shown.
//
//   void initTestCase() { kt::TWindowTest::InitTestCase(); }
//   void init() { kt::TWindowTest::Init(); }
//   void cleanup() { kt::TWindowTest::Cleanup(); }
//   auto w = kt::MakeKivoWindow(folder.Path());

#include "platform/media/kivo_media.h"
#include "platform/system/kivo_settings.h"
#include "simulator/uKVMain.h"
#include "platform/ui/kivo_ui.h"

#include <QStringList>
#include <QtTest>

#include <memory>

namespace kt {

struct TWindowTest {
    enum TSettings { ClearSettings, KeepSettings };

    static void InitTestCase()
    {
        UiScript::Enable();
        SetMediaPlayerFactory([] { return std::make_unique<TFakeMediaPlayer>(); });
    }
    static void Init(TSettings settings = ClearSettings)
    {
        UiScript::Reset();
        if (settings == ClearSettings)
            OpenUserSettings()->clear();
    }
    static void Cleanup() { QCOMPARE(UiScript::Pending(), 0); }
};

// The main window (or a test's own kind of it) on the program folder, with
// the command line given.
template <class TFrm = TKivoFrm>
std::unique_ptr<TFrm> MakeKivoWindow(const QString &programFolder, const QStringList &args = {})
{
    TKivoStartup s;
    s.ProgramFolder = programFolder;
    s.Arguments = args;
    return std::make_unique<TFrm>(s);
}

} // namespace kt
