#pragma once
// Legibility of what a window shows, read from a grab of the screen itself:
// for each piece of writing, the face it stands on (the colour most of its
// area has) against the colour of its strokes (the pixel that stands out
// most from that face), as the contrast ratio of the two relative
// luminances (1 for equal colours to 21 for black on white). Text needs at
// least 4.5 and the marks of check boxes and radio buttons 3, the minimums
// of the usual accessibility rules for normal text and for the parts of a
// control.
//
//   const QImage screen = ScreenShot();
//   QStringList bad = IllegibleTexts(window, screen);
//   bad += IllegibleMenu(menu, screen);
//   bad += IllegibleMenus(window->menuBar());
//   QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
//
// A disabled control must look disabled: UndimmedControls(window) shows each
// one enabled for a moment and compares the two forms on the screen; the
// picture and writing of the disabled form stand out from its face less than
// half as much as those of the enabled form (IllegibleMenus does the same
// for the disabled items of each menu). UnskinnedFace(dialog, screen, skin)
// tells when a window's face is none of the skin's own.
//
// SkinRows() gives a test one row for each of the three skins.

#include <QAbstractButton>
#include <QActionGroup>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "platform/ui/kivo_ui.h"
#include "tests/support/DropDownMenu.h"
#include "tests/support/EventsDrained.h"
#include "tests/support/WindowFocus.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace textcontrast {

inline constexpr double TextMinimum = 4.5;
inline constexpr double MarkMinimum = 3.0;
// The most a disabled control's picture and writing may stand out from its
// face, as a share of what its enabled form shows.
inline constexpr double DimmedMost = 0.5;

inline QImage ScreenShot()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

inline double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double ContrastRatio(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of r have.
inline QRgb Face(const QImage &screen, const QRect &r)
{
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int most = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = screen.pixel(x, y) & 0xFFFFFFu;
            const int n = ++counts[c];
            if (n > most) {
                most = n;
                best = c;
            }
        }
    return best;
}

// The contrast of the pixel of r that stands out most from the face of r.
inline double StrokeContrast(const QImage &screen, const QRect &r, QRgb *face = nullptr, QRgb *stroke = nullptr)
{
    const QRgb f = Face(screen, r);
    double best = 1.0;
    QRgb strongest = f;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = screen.pixel(x, y) & 0xFFFFFFu;
            const double ratio = ContrastRatio(c, f);
            if (ratio > best) {
                best = ratio;
                strongest = c;
            }
        }
    if (face)
        *face = f;
    if (stroke)
        *stroke = strongest;
    return best;
}

inline QString Describe(const QString &what, double ratio, QRgb face, QRgb stroke)
{
    return QStringLiteral("%1: contrast %2 (%3 on %4)")
        .arg(what)
        .arg(ratio, 0, 'f', 2)
        .arg(QColor(stroke).name(), QColor(face).name());
}

// Checks area r (in screen pixels) of what; adds a line to bad when it is
// below minimum. Areas not wholly on the screen are not judged.
inline void CheckArea(const QImage &screen, const QRect &r, const QString &what, double minimum, QStringList &bad)
{
    if (r.width() < 2 || r.height() < 2 || !screen.rect().contains(r))
        return;
    QRgb face = 0, stroke = 0;
    const double ratio = StrokeContrast(screen, r, &face, &stroke);
    if (ratio < minimum)
        bad << Describe(what, ratio, face, stroke);
}

inline QRect OnScreen(const QWidget *w, const QRect &local)
{
    return QRect(w->mapToGlobal(local.topLeft()), local.size());
}

inline QString Name(const QWidget *w, const QString &text)
{
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QLatin1String(w->metaObject()->className()), w->objectName(), text.left(40));
}

// Every visible, enabled piece of writing under top (labels, buttons, edit
// boxes, spin boxes, combo boxes) and the marks of its check boxes and radio
// buttons. Pictures, icon-only buttons, pages and lists are not judged here.
inline QStringList IllegibleTexts(QWidget *top, const QImage &screen, double minimum = TextMinimum)
{
    QStringList bad;
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    for (QWidget *w : widgets) {
        if (!w->isVisible() || !w->isEnabled() || w->width() < 4 || w->height() < 4)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().trimmed().isEmpty() || !label->pixmap().isNull())
                continue;
            CheckArea(screen, OnScreen(label, label->contentsRect()), Name(label, label->text()), minimum, bad);
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(check);
            opt.text = check->text();
            const QRect text = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, check);
            const QRect mark = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, check);
            if (!check->text().isEmpty())
                CheckArea(screen, OnScreen(check, text), Name(check, check->text()), minimum, bad);
            CheckArea(screen, OnScreen(check, mark.adjusted(-2, -2, 2, 2)), Name(check, QStringLiteral("(box)")),
                      MarkMinimum, bad);
        } else if (auto *radio = qobject_cast<QRadioButton *>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(radio);
            opt.text = radio->text();
            const QRect text = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, radio);
            const QRect mark = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &opt, radio);
            if (!radio->text().isEmpty())
                CheckArea(screen, OnScreen(radio, text), Name(radio, radio->text()), minimum, bad);
            CheckArea(screen, OnScreen(radio, mark.adjusted(-2, -2, 2, 2)), Name(radio, QStringLiteral("(mark)")),
                      MarkMinimum, bad);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            auto *tool = qobject_cast<QToolButton *>(w);
            if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
                continue;
            // The writing only, beside or under the button's picture (which
            // a tool bar's button draws a few pixels in from its edge).
            QRect text = button->rect().adjusted(3, 3, -3, -3);
            if (!button->icon().isNull()) {
                const Qt::ToolButtonStyle style = tool ? tool->toolButtonStyle() : Qt::ToolButtonTextBesideIcon;
                if (style == Qt::ToolButtonTextUnderIcon)
                    text.setTop(text.top() + button->iconSize().height() + 2);
                else if (style != Qt::ToolButtonTextOnly)
                    text.setLeft(text.left() + button->iconSize().width() + 10);
            }
            CheckArea(screen, OnScreen(button, text), Name(button, button->text()), minimum, bad);
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            if (edit->text().isEmpty() || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) ||
                qobject_cast<QComboBox *>(edit->parentWidget()))
                continue;
            CheckArea(screen, OnScreen(edit, edit->rect().adjusted(3, 3, -3, -3)), Name(edit, edit->text()), minimum,
                      bad);
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            CheckArea(screen, OnScreen(spin, spin->rect().adjusted(3, 3, -20, -3)), Name(spin, spin->text()),
                      minimum, bad);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->currentText().isEmpty())
                continue;
            CheckArea(screen, OnScreen(combo, combo->rect().adjusted(3, 3, -20, -3)),
                      Name(combo, combo->currentText()), minimum, bad);
        } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            for (QAction *a : bar->actions())
                if (a->isVisible() && !a->text().isEmpty())
                    CheckArea(screen, OnScreen(bar, bar->actionGeometry(a).adjusted(2, 2, -2, -2)),
                              Name(bar, a->text()), minimum, bad);
        }
    }
    return bad;
}

// The pixels of area r of the screen, r's top left at (0, 0).
inline QImage ScreenArea(const QRect &r)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// How much the picture and writing of a control stand out from its face in
// each of its two forms, over the pixels where the enabled form stands out
// from its face, each form against its own face: the mean of the contrast
// ratio less 1 (how much lighter or darker) and the mean colour distance
// (how much more colourful: a yellow star on a light face stands out by its
// colour, hardly by its lightness). Empty when the enabled form shows
// nothing on its face.
struct TGlyphStrengths {
    double EnabledContrast = 0, DisabledContrast = 0, EnabledColour = 0, DisabledColour = 0;
};

inline double ColourDistance(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return std::sqrt(double(r * r + g * g + bl * bl)) / 255.0;
}

inline std::optional<TGlyphStrengths> GlyphStrengths(const QImage &enabled, const QImage &disabled)
{
    const QRgb onFace = Face(enabled, enabled.rect()), offFace = Face(disabled, disabled.rect());
    TGlyphStrengths s;
    int n = 0;
    for (int y = 0; y < std::min(enabled.height(), disabled.height()); ++y)
        for (int x = 0; x < std::min(enabled.width(), disabled.width()); ++x) {
            const QRgb on = enabled.pixel(x, y), off = disabled.pixel(x, y);
            const double ratio = ContrastRatio(on, onFace);
            if (ratio < 1.25 && ColourDistance(on, onFace) < 0.25)
                continue;
            s.EnabledContrast += ratio - 1;
            s.DisabledContrast += ContrastRatio(off, offFace) - 1;
            s.EnabledColour += ColourDistance(on, onFace);
            s.DisabledColour += ColourDistance(off, offFace);
            ++n;
        }
    if (n == 0)
        return std::nullopt;
    s.EnabledContrast /= n;
    s.DisabledContrast /= n;
    s.EnabledColour /= n;
    s.DisabledColour /= n;
    return s;
}

// Judges the two forms of one control; adds a line to bad when the disabled
// form is neither clearly less light or dark against its face nor clearly
// less colourful than the enabled form.
inline void CheckDimmed(const QImage &enabled, const QImage &disabled, const QString &what, QStringList &bad)
{
    const auto s = GlyphStrengths(enabled, disabled);
    if (s && s->DisabledContrast > DimmedMost * s->EnabledContrast &&
        s->DisabledColour > DimmedMost * s->EnabledColour)
        bad << QStringLiteral("%1: disabled as strong as enabled (contrast %2 against %3, colour %4 against %5)")
                   .arg(what)
                   .arg(s->DisabledContrast, 0, 'f', 3)
                   .arg(s->EnabledContrast, 0, 'f', 3)
                   .arg(s->DisabledColour, 0, 'f', 3)
                   .arg(s->EnabledColour, 0, 'f', 3);
}

// Grabs area r while show() puts the control's other form on the screen,
// then restore() its own; waits for the screen to show each change.
inline QImage OtherForm(const QRect &r, const QImage &own, const std::function<void()> &show,
                        const std::function<void()> &restore)
{
    show();
    QImage other = own;
    // A form that the screen never shows differently is judged as it is.
    (void)QTest::qWaitFor([&] { return (other = ScreenArea(r)) != own; }, 1000);
    restore();
    (void)QTest::qWaitFor([&] { return ScreenArea(r) == own; }, 1000);
    return other;
}

// Every visible disabled control under top (buttons of every kind, labels,
// spin and combo boxes) whose parent is enabled, compared on the screen
// with its enabled form.
inline QStringList UndimmedControls(QWidget *top)
{
    QStringList bad;
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    for (QWidget *w : widgets) {
        if (!w->isVisible() || w->isEnabled() || (w->parentWidget() && !w->parentWidget()->isEnabled()) ||
            w->width() < 4 || w->height() < 4)
            continue;
        if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLabel *>(w) &&
            !qobject_cast<QAbstractSpinBox *>(w) && !qobject_cast<QComboBox *>(w))
            continue;
        const QRect r = OnScreen(w, w->rect().adjusted(3, 3, -3, -3));
        if (r.width() < 2 || r.height() < 2 || !QGuiApplication::primaryScreen()->geometry().contains(r))
            continue;
        QApplication::processEvents();
        const QImage disabled = ScreenArea(r);
        const QImage enabled = OtherForm(r, disabled, [w] { w->setEnabled(true); }, [w] { w->setEnabled(false); });
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text().isEmpty() ? b->toolTip() : b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        CheckDimmed(enabled, disabled, Name(w, text) + QStringLiteral(" (disabled)"), bad);
    }
    return bad;
}

// The same for the disabled items of an open menu.
inline QStringList UndimmedMenu(QMenu *menu)
{
    QStringList bad;
    for (QAction *a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator() || a->isEnabled())
            continue;
        const QRect r = OnScreen(menu, menu->actionGeometry(a).adjusted(2, 1, -2, -1));
        if (r.width() < 2 || r.height() < 2)
            continue;
        // A submenu's item follows the submenu.
        auto enable = [a](bool on) {
            if (QMenu *sub = a->menu())
                sub->setEnabled(on);
            else
                a->setEnabled(on);
        };
        QApplication::processEvents();
        const QImage disabled = ScreenArea(r);
        const QImage enabled = OtherForm(r, disabled, [&] { enable(true); }, [&] { enable(false); });
        CheckDimmed(enabled, disabled, QStringLiteral("menu item \"%1\" (disabled)").arg(a->text()), bad);
    }
    return bad;
}

// A line when the face of window (the colour most of it shows on the
// screen) is none of the faces of the skin: its window, button and edit-box
// faces.
inline QStringList UnskinnedFace(QWidget *window, const QImage &screen, int skin)
{
    const QRgb face = Face(screen, OnScreen(window, window->rect()));
    const QPalette p = SkinPalette(skin);
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) {
        const QRgb own = p.color(QPalette::Active, role).rgb();
        if (std::abs(qRed(face) - qRed(own)) + std::abs(qGreen(face) - qGreen(own)) +
                std::abs(qBlue(face) - qBlue(own)) <= 6)
            return {};
    }
    return {QStringLiteral("%1: face %2 is not the skin's")
                .arg(Name(window, window->windowTitle()), QColor(face).name())};
}

// Every visible, enabled item of an open menu, and the box or mark of each
// checkable item, ticked or not (but for the unchosen items of a radio
// group): the left column of the item, where the box stands, must show one.
inline QStringList IllegibleMenu(QMenu *menu, const QImage &screen, double minimum = TextMinimum)
{
    QStringList bad;
    for (QAction *a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator() || !a->isEnabled())
            continue;
        const QRect item = menu->actionGeometry(a);
        const QString name = QStringLiteral("menu item \"%1\"").arg(a->text());
        CheckArea(screen, OnScreen(menu, item.adjusted(2, 1, -2, -1)), name, minimum, bad);
        // An unchosen item of a radio group shows no mark in any skin.
        const bool radio = a->actionGroup() && a->actionGroup()->isExclusive();
        if (a->isCheckable() && !(radio && !a->isChecked())) {
            const int column = std::min(item.height() + 4, item.width() / 4);
            CheckArea(screen, OnScreen(menu, QRect(item.left() + 1, item.top() + 1, column, item.height() - 2)),
                      name + (a->isChecked() ? QStringLiteral(" (tick)") : QStringLiteral(" (empty box)")), MarkMinimum, bad);
        }
    }
    return bad;
}

// Every visible, enabled menu of bar, opened by a click on its title as the
// user opens it, judged by IllegibleMenu once it has been drawn, then
// closed. A menu that does not open is reported too.
inline QStringList IllegibleMenus(QMenuBar *bar, double minimum = TextMinimum)
{
    QStringList bad;
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        if (!menu || !top->isVisible() || !top->isEnabled())
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        // Open once it is exposed; drawn on the screen once its paint,
        // queued by the exposure, has run and been flushed.
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }) ||
            !QTest::qWaitForWindowExposed(menu, kt::LoadedMachineWaitMs)) {
            bad << QStringLiteral("menu \"%1\" did not open").arg(top->text());
            continue;
        }
        kt::DrainEvents();
        bad += IllegibleMenu(menu, ScreenShot(), minimum);
        bad += UndimmedMenu(menu);
        menu->close();
        // Gone from the screen before the next title is clicked.
        kt::DrainEvents();
    }
    return bad;
}

// Waits until the screen shows window drawn in one of the skin's faces
// (a window just shown, or a skin just chosen); false when it never does.
inline bool WaitSkinned(QWidget *window, int skin)
{
    return QTest::qWaitFor([&] { return UnskinnedFace(window, ScreenShot(), skin).isEmpty(); }, 3000);
}

// The menu of a drop-down button, opened by a click on the button as the
// user opens it and judged as IllegibleMenus judges those of a menu bar,
// then closed. A menu that does not open is reported too.
inline QStringList IllegibleDropDown(QToolButton *button, double minimum = TextMinimum)
{
    QStringList bad;
    const bool opened = kt::WhileDropDownOpen(
        [button] { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); },
        [&](QMenu *menu) {
            // Drawn on the screen once exposed and its queued paint has run
            // and been flushed (as IllegibleMenus).
            if (!QTest::qWaitForWindowExposed(menu, kt::LoadedMachineWaitMs))
                bad << QStringLiteral("the drop-down of %1 was never drawn").arg(button->objectName());
            kt::DrainEvents();
            bad += IllegibleMenu(menu, ScreenShot(), minimum);
            bad += UndimmedMenu(menu);
        });
    if (!opened)
        bad << QStringLiteral("the drop-down of %1 did not open").arg(button->objectName());
    return bad;
}

// The data of a test run in each skin: the column "skin", 0 for "Office
// 2007 Blue", 1 for "Leopard" and 2 for "Dream".
inline void SkinRows()
{
    QTest::addColumn<int>("skin");
    QTest::newRow("Blue") << 0;
    QTest::newRow("Black") << 1;
    QTest::newRow("Silver") << 2;
}

} // namespace textcontrast
