// The main window's stored per-user settings, its skins, the toolbar
// placement and the Options menu's states.

#include "simulator/uKVMain.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/system/kivo_settings.h"
#include "platform/ui/kivo_ui.h"

#include "platform/scene/kivo_viewer.h"

#include <QAction>
#include <QBoxLayout>
#include <QDockWidget>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// The value names of the settings key the shared ones (TBoardFrm) do not
// cover; written in the order TBTop, Skin, Speed, Pause, GLColor,
// cmdNoWarning, maximised, position, IndexImages, WellDone, showinfo.
const QString kTBTop = QStringLiteral("TBTop");
const QString kSpeed = QStringLiteral("Speed");
const QString kPause = QStringLiteral("Pause");
const QString kGLColor = QStringLiteral("GLColor");
const QString kNoWarning = QStringLiteral("cmdNoWarning");
const QString kIndexImages = QStringLiteral("IndexImages");
const QString kWellDone = QStringLiteral("WellDone");

// The settings group that every value below is read from and written under.
QString SettingsKey()
{
    return SettingsGroup(rsSoftwareVornellKivo4English);
}

} // namespace

// Stores the double's 8-byte bit pattern little-endian whatever the host order; 1.0 has bits
// 0x3FF0000000000000 and gives the bytes 00 00 00 00 00 00 F0 3F.
QByteArray TKivoFrm::DoubleBytes(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray out(8, '\0');
    qToLittleEndian(bits, out.data());
    return out;
}

// The inverse of DoubleBytes; nullopt when the stored value is not a byte array or is not exactly
// 8 bytes long.
std::optional<double> TKivoFrm::BytesDouble(const QVariant &stored)
{
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray b = stored.toByteArray();
    if (b.size() != 8)
        return std::nullopt;
    const quint64 bits = qFromLittleEndian<quint64>(b.constData());
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Returns whether the window placement was restored; with no stored key the blue skin is set and
// false returned, and each value is applied only when present, so the defaults stand for the rest.
bool TKivoFrm::LoadSettings()
{
    auto settings = OpenUserSettings();
    const QString key = SettingsKey();
    // The key exists when any of its values (or its recent-files list) does.
    settings->beginGroup(key);
    const bool keyExists = !settings->childKeys().isEmpty() || !settings->childGroups().isEmpty();
    if (!keyExists) {
        settings->endGroup();
        SetSkin(kSkinBlue);
        return false;
    }

    // Only a stored false moves the toolbars; a missing value leaves them where they are.
    if (settings->contains(kTBTop) && !StoredFlag(*settings, kTBTop)) {
        TBBottom1->setChecked(true);
        TBTop1Click(TBBottom1);
    }
    RestoreSkin(*settings);
    // An absent value keeps the current one, while a present but unreadable one becomes NaN, which
    // ApplyStoredRunSettings replaces with its start value.
    double speed = Speed, pause = PauseTime;
    if (settings->contains(kSpeed))
        speed = BytesDouble(settings->value(kSpeed)).value_or(std::nan(""));
    if (settings->contains(kPause))
        pause = BytesDouble(settings->value(kPause)).value_or(std::nan(""));
    if (settings->contains(kSpeed) || settings->contains(kPause))
        ApplyStoredRunSettings(speed, pause);
    if (settings->contains(kGLColor)) {
        bool ok = false;
        const uint colour = settings->value(kGLColor).toUInt(&ok);
        if (ok) {
            // Only the low 24 bits are kept, so any high byte in the stored number is dropped.
            ViewBackground = colour & 0xFFFFFF;
            if (GLViewer)
                GLViewer->SetBackgroundColor(
                    QColor(ColorRed(ViewBackground), ColorGreen(ViewBackground), ColorBlue(ViewBackground)));
        }
    }
    if (settings->contains(kNoWarning))
        cmdNoWarning = StoredFlag(*settings, kNoWarning);
    const bool placed = RestoreWindowPlacement(*settings);
    if (settings->contains(kIndexImages))
        ShowIndexPics->setChecked(StoredFlag(*settings, kIndexImages));
    if (settings->contains(kWellDone))
        sndWelldone->setChecked(StoredFlag(*settings, kWellDone));
    // A missing showinfo value means true.
    showinfo = settings->contains(kShowInfo) ? StoredFlag(*settings, kShowInfo) : true;
    settings->endGroup();
    return placed;
}

// Writes every value on each save, flags as 0 or 1, and returns what SaveAndReportSettings
// reports.
bool TKivoFrm::SaveSettings()
{
    auto settings = OpenUserSettings();
    settings->beginGroup(SettingsKey());
    settings->setValue(kTBTop, int(TBTop1->isChecked()));
    settings->setValue(kSkin, SkinName);
    // Speed and pause are written as 8-byte arrays so that BytesDouble can read them back.
    settings->setValue(kSpeed, DoubleBytes(Speed));
    settings->setValue(kPause, DoubleBytes(PauseTime));
    settings->setValue(kGLColor, uint(ViewBackground));
    settings->setValue(kNoWarning, int(cmdNoWarning));
    StoreWindowPlacement(*settings);
    settings->setValue(kIndexImages, int(ShowIndexPics->isChecked()));
    settings->setValue(kWellDone, int(sndWelldone->isChecked()));
    settings->setValue(kShowInfo, int(showinfo));
    settings->endGroup();
    return SaveAndReportSettings(*settings);
}

// ---------------------------------------------------------------- toolbars

void TKivoFrm::TBTop1Click(QAction *sender)
{
    // A click on an already checked item leaves it checked rather than clearing it.
    if (!sender->isChecked())
        sender->setChecked(true);
    const bool top = sender == TBTop1;
    // The command panel's toolbar goes to the top or the bottom of its panel.
    if (auto *box = qobject_cast<QBoxLayout *>(CommandTB->parentWidget()->layout())) {
        box->removeWidget(CommandTB);
        // After the removal, inserting at count() puts the toolbar last, which is the bottom of
        // the panel.
        box->insertWidget(top ? 0 : box->count(), CommandTB);
    }
    // The navigation panel goes first or last in the left dock.
    if (dockWidgetArea(NavDP) == Qt::LeftDockWidgetArea && dockWidgetArea(CommandDP) == Qt::LeftDockWidgetArea) {
        if (top)
            splitDockWidget(NavDP, CommandDP, Qt::Vertical);
        else
            splitDockWidget(CommandDP, NavDP, Qt::Vertical);
    }
    const Qt::ToolBarArea area = top ? Qt::TopToolBarArea : Qt::BottomToolBarArea;
    // Both toolbars always move together to the same area.
    addToolBar(area, MainToolbar);
    addToolBar(area, IndexTB);
}

// Judged from the main toolbar alone.
bool TKivoFrm::ToolbarsAtTop() const
{
    return toolBarArea(MainToolbar) == Qt::TopToolBarArea;
}

// ---------------------------------------------------------------- Options menu

void TKivoFrm::Options1Click()
{
    // Brings the menu's step tick into line with the toolbar button before the menu shows.
    Steps1->setChecked(StepBtn->isChecked());
    // Nothing that changes the run may be set while the robot moves.
    const bool running = Running();
    SetPause1->setEnabled(!running);
    SetHome1->setEnabled(!running);
    TKVMat *mat = CurrentMat();
    if (!mat)
        return;
    // Set Home is offered only when the mat has no current activity; with no mat the grid tick is
    // left unchanged.
    SetHome1->setVisible(mat->CurrentActivity() == nullptr);
    Grid2->setChecked(mat->GridVisible);
    mat->ShowAxes = ShowAxes1->isChecked();
}
