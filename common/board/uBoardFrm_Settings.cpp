// What both main windows keep of their settings: the stored window
// position, the common data folders, the skins of the appearance menu and
// the help set-up.

#include "common/board/uBoardFrm.h"

#include "platform/help/kivo_help.h"
#include "common/strings/kv_StrConstants.h"
#include "common/dialogs/uAbout.h"
#include "common/model/uFileUtils.h"
#include "common/dialogs/uGLInfo.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QSettings>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusTipEvent>
#include <QStyle>
#include <QtEndian>

#include <algorithm>

// ---------------------------------------------------------------- position

QByteArray TBoardFrm::RectBytes(const TRectI &r)
{
    // Packs the four edges as little-endian 32-bit integers in the order Left, Top, Right, Bottom,
    // four bytes each, so the 16-byte value reads the same on any host. BytesRect reads exactly
    // this layout back.
    QByteArray out(16, '\0');
    qToLittleEndian<qint32>(r.Left, out.data());
    qToLittleEndian<qint32>(r.Top, out.data() + 4);
    qToLittleEndian<qint32>(r.Right, out.data() + 8);
    qToLittleEndian<qint32>(r.Bottom, out.data() + 12);
    return out;
}

std::optional<TRectI> TBoardFrm::BytesRect(const QVariant &stored)
{
    // A stored value that is not a byte array, or is a byte array of any other length, gives no
    // position at all.
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray b = stored.toByteArray();
    if (b.size() != 16)
        return std::nullopt;
    TRectI r;
    r.Left = qFromLittleEndian<qint32>(b.constData());
    r.Top = qFromLittleEndian<qint32>(b.constData() + 4);
    r.Right = qFromLittleEndian<qint32>(b.constData() + 8);
    r.Bottom = qFromLittleEndian<qint32>(b.constData() + 12);
    // A window of no size, or one no screen could show, is not a position.
    constexpr int32_t limit = 1 << 15;
    // With limit = 32768, each edge may lie from -32768 to 32768. A Left of -40000 or a Right of
    // 40000 rejects the whole rectangle, and so does any rectangle that IsEmpty reports.
    if (r.IsEmpty() || r.Left < -limit || r.Top < -limit || r.Right > limit || r.Bottom > limit)
        return std::nullopt;
    return r;
}

// Passes when any screen's full geometry overlaps the window by at least one pixel, so a window
// that is mostly off-screen still counts. FitToScreens then pulls it into a work area.
bool TBoardFrm::PositionOnScreen(const TRectI &r)
{
    const QRect window(r.Left, r.Top, r.Width(), r.Height());
    const auto screens = QGuiApplication::screens();
    // Without screen information nothing can be judged: the position stands.
    if (screens.isEmpty())
        return true;
    for (const QScreen *s : screens)
        if (s->geometry().intersects(window))
            return true;
    return false;
}

// Shrinks the rectangle to at most the work area's size, then slides it inside. Example: r =
// (1800,100)-(2600,700) and work (0,0)-(1920,1080) give w = 800, h = 600, left = clamp(1800, 0,
// 1120) = 1120 and top = 100, so the result is (1120,100)-(1920,700).
TRectI TBoardFrm::FitToWorkArea(const TRectI &r, const TRectI &workArea)
{
    if (workArea.IsEmpty())
        return r;
    // Taking the minimum first keeps workArea.Right - w at or above workArea.Left, which
    // std::clamp needs as its lower and upper bounds.
    const int32_t w = std::min(r.Width(), workArea.Width());
    const int32_t h = std::min(r.Height(), workArea.Height());
    const int32_t left = std::clamp(r.Left, workArea.Left, workArea.Right - w);
    const int32_t top = std::clamp(r.Top, workArea.Top, workArea.Bottom - h);
    return TRectI{left, top, left + w, top + h};
}

// Returns r unchanged when some screen's work area holds it whole. Otherwise it fits r to the
// screen whose work area overlaps it most; only a strictly larger area replaces the best, so the
// earlier screen wins a tie.
TRectI TBoardFrm::FitToScreens(const TRectI &r)
{
    const QRect window(r.Left, r.Top, r.Width(), r.Height());
    const QScreen *best = nullptr;
    // Starting below zero lets a screen with no overlap still become best, so a window that
    // touches no work area is fitted to the first screen.
    qint64 bestArea = -1;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect work = s->availableGeometry();
        if (work.contains(window))
            return r;
        const QRect common = work.intersected(window);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    // Reached only when there are no screens at all.
    if (!best)
        return r;
    const QRect a = best->availableGeometry();
    // Edges are rebuilt as left + width and top + height, the same right/bottom convention the
    // rest of this code uses for TRectI.
    return FitToWorkArea(r, TRectI{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
}

// The restore path accepts a stored value only when it both decodes and shows on some screen.
std::optional<TRectI> TBoardFrm::StoredPosition(const QVariant &stored)
{
    const auto r = BytesRect(stored);
    if (!r || !PositionOnScreen(*r))
        return std::nullopt;
    return r;
}

// ---------------------------------------------------------------- folders

QString TBoardFrm::CommonDataFolder(const QString &iniDir)
{
    // An explicit folder wins. Otherwise the folder is a vendor subfolder of the platform's
    // generic data location.
    if (!iniDir.isEmpty())
        return QDir::cleanPath(iniDir);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("/Vornell/") + rsProgramDataFolder;
}

// Creates the folder with its mats and audio subfolders; the result of mkpath is not checked.
// Returns the folder with a trailing separator added.
QString TBoardFrm::MakeCommonFolders(const QString &folder)
{
    QDir().mkpath(folder);
    QDir().mkpath(folder + QStringLiteral("/mats"));
    QDir().mkpath(folder + QStringLiteral("/audio"));
    return AddTrailingBackslash(folder);
}

QString TBoardFrm::ExtraMatsName(const QString &iniName)
{
    const QString bare = BareFileName(iniName);
    // An ini name with no bare file name, such as an empty one, falls back to rsExtraMatsKvm.
    return bare.isEmpty() ? rsExtraMatsKvm : bare;
}

// ---------------------------------------------------------------- skins

QString TBoardFrm::SkinOfTag(int tag)
{
    // Tags 1 and 2 give black and silver, and every other tag, 0 included, gives blue. TagOfSkin
    // maps any unknown name back to 0, so the three skins round-trip.
    return tag == 1 ? kSkinBlack : tag == 2 ? kSkinSilver : kSkinBlue;
}

int TBoardFrm::TagOfSkin(const QString &skin)
{
    return skin == kSkinBlack ? 1 : skin == kSkinSilver ? 2 : 0;
}

void TBoardFrm::SetSkin(const QString &skin)
{
    // SkinName is set before ApplySkin so that Theme1Click and AppearanceItemClick compare against
    // the new skin.
    SkinName = skin;
    ApplySkin(TagOfSkin(skin));
}

void TBoardFrm::BuildAppearanceMenu()
{
    QMenu *menu = AppearanceMenu();
    if (!menu)
        return;
    // Clearing first stops a rebuild from doubling the items. The action group, owned by the menu,
    // keeps only one skin checked.
    menu->clear();
    auto *group = new QActionGroup(menu);
    const QString captions[3] = {rsBlue, rsBlack, rsSilver};
    for (int tag = 0; tag < 3; ++tag) {
        QAction *a = menu->addAction(captions[tag]);
        a->setObjectName(QStringLiteral("Skin%1").arg(tag));
        a->setCheckable(true);
        // The tag stored here is what Theme1Click and AppearanceItemClick read, and the captions
        // array follows the same tag order.
        a->setData(tag);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { AppearanceItemClick(a); });
    }
    // UniqueConnection keeps repeated builds from connecting the refresh more than once.
    connect(menu, &QMenu::aboutToShow, this, &TBoardFrm::Theme1Click, Qt::UniqueConnection);
}

void TBoardFrm::Theme1Click()
{
    QMenu *menu = AppearanceMenu();
    if (!menu)
        return;
    // The checks are refreshed from SkinName on each opening, so a skin set elsewhere, for example
    // by RestoreSkin, shows as checked.
    const int current = TagOfSkin(SkinName);
    for (QAction *a : menu->actions())
        a->setChecked(a->data().toInt() == current);
}

void TBoardFrm::AppearanceItemClick(QAction *item)
{
    const int tag = item->data().toInt();
    // Choosing the skin in use changes nothing.
    if (tag == TagOfSkin(SkinName))
        return;
    SetSkin(SkinOfTag(tag));
}

// ---------------------------------------------------------------- help, hints

bool TBoardFrm::SetUpHelp(const QString &helpFile)
{
    THelpRouter &help = THelpRouter::Instance();
    // The help file is set before the F1 filter is installed; the result reports whether help can
    // be shown.
    help.SetHelpFile(helpFile);
    help.InstallF1Filter();
    return help.Available();
}

void TBoardFrm::ShowHelpTopic(const QString &topic)
{
    THelpRouter::Instance().ShowTopic(topic);
}

void TBoardFrm::AppHint(const QString &hint)
{
    if (QLabel *label = HintLabel()) {
        // Hints can name files: plain text, never rich text with pictures.
        label->setTextFormat(Qt::PlainText);
        label->setText(hint.isEmpty() ? QStringLiteral(" ") : hint);
    }
}

void TBoardFrm::ShowAbout(const QString &programFolder)
{
    TAboutFrm dlg(this, programFolder);
    ShowModal(&dlg);
}

void TBoardFrm::ShowOpenGLInformation()
{
    ShowGLInfo(this, GLViewer);
}

void TBoardFrm::StoreWindowPlacement(QSettings &settings) const
{
    TRectI bounds;
    // A maximised window stores the default rectangle with the flag set to 1; otherwise the
    // current geometry is stored with 0.
    const bool maximised = isMaximized();
    if (maximised) {
        // A later restore from maximised gets the default rectangle.
        GetDefaultWindowRect(bounds);
    } else {
        const QRect g = geometry();
        bounds = TRectI{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    settings.setValue(kMaximised, int(maximised));
    settings.setValue(kPosition, RectBytes(bounds));
}

bool TBoardFrm::StoredFlag(const QSettings &settings, const QString &name)
{
    // A missing key reads as an invalid variant whose toInt is 0, so it counts as false.
    return settings.value(name).toInt() != 0;
}

void TBoardFrm::RestoreSkin(const QSettings &settings)
{
    // With no stored skin the window starts blue.
    SetSkin(settings.contains(kSkin) ? settings.value(kSkin).toString() : kSkinBlue);
}

bool TBoardFrm::RestoreWindowPlacement(const QSettings &settings)
{
    // Returning false leaves the geometry untouched, so the caller can use its own default.
    if (!settings.contains(kPosition))
        return false;
    const auto stored = StoredPosition(settings.value(kPosition));
    if (!stored)
        return false;
    // Stored on a larger screen, it is fitted to this one.
    const TRectI r = FitToScreens(*stored);
    // The normal geometry is set before maximising, so leaving the maximised state later returns
    // to the restored rectangle.
    setGeometry(r.Left, r.Top, r.Width(), r.Height());
    if (settings.contains(kMaximised) && settings.value(kMaximised).toInt() != 0)
        setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

bool TBoardFrm::SaveAndReportSettings(QSettings &settings)
{
    if (SaveUserSettings(settings))
        return true;
    // Only the first failure of this window shows a message; later failures just return false.
    if (!m_settingsLossReported) {
        m_settingsLossReported = true;
        MessageDlg(rsSettingsNotSaved.arg(QDir::toNativeSeparators(UserSettingsFile())), TMsgDlgType::mtError, mbOK,
                   this);
    }
    return false;
}
