#include "kivo_ui.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QDialog>
#include <QEvent>
#include <QWidget>
#include <QMessageBox>
#include <QPointer>
#include <deque>
#include <variant>

namespace {

struct TBoxInspector {
    std::function<int(QMessageBox *)> Inspect;
};

struct TScript {
    bool Enabled = false;
    std::deque<std::variant<int, std::function<int(QDialog *)>, TBoxInspector>> Queue;
    QList<UiScript::TShownMessage> Messages;
    QStringList Dialogs;
};

TScript &Script()
{
    static TScript s;
    return s;
}

QString DefaultCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgType::mtError: return QStringLiteral("Error");
    case TMsgDlgType::mtInformation: return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation: return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom: break;
    }
    return QApplication::applicationDisplayName();
}

int EscapeResult(TMsgDlgButtons buttons)
{
    if (buttons & mbCancel) return mrCancel;
    if (buttons & mbNo) return mrNo;
    if (buttons & mbOK) return mrOk;
    return mrYes;
}

} // namespace

QWidget *MessageOwner(QWidget *parent)
{
    // A box over a window that is not on the screen has nothing to stand
    // over and goes to the screen's corner.
    for (QWidget *w = parent; w; w = w->parentWidget())
        if (w->isVisible())
            return w;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    if (QWidget *active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    // Without a window manager no window need be active: the main window
    // that is on the screen.
    QWidget *shown = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip)
            continue;
        if (!top->parentWidget())
            return top;
        if (!shown)
            shown = top;
    }
    return shown;
}

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent, const QString &caption)
{
    TScript &s = Script();
    std::function<int(QMessageBox *)> inspect;
    if (s.Enabled) {
        s.Messages.append({text, type, buttons});
        if (!s.Queue.empty() && std::holds_alternative<TBoxInspector>(s.Queue.front())) {
            inspect = std::get<TBoxInspector>(s.Queue.front()).Inspect;
            s.Queue.pop_front();
        } else {
            if (s.Queue.empty() || !std::holds_alternative<int>(s.Queue.front()))
                qFatal("Unscripted message box: %s", qPrintable(text));
            const int answer = std::get<int>(s.Queue.front());
            s.Queue.pop_front();
            return answer;
        }
    }

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type) {
    case TMsgDlgType::mtWarning: icon = QMessageBox::Warning; break;
    case TMsgDlgType::mtError: icon = QMessageBox::Critical; break;
    case TMsgDlgType::mtInformation: icon = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: icon = QMessageBox::Question; break;
    case TMsgDlgType::mtCustom: break;
    }
    QMessageBox box(icon, caption.isEmpty() ? DefaultCaption(type) : caption, text, QMessageBox::NoButton,
                    MessageOwner(parent));
    struct {
        TMsgDlgBtn Flag;
        QMessageBox::StandardButton Button;
        int Result;
    } const map[] = {{mbYes, QMessageBox::Yes, mrYes},
                     {mbNo, QMessageBox::No, mrNo},
                     {mbOK, QMessageBox::Ok, mrOk},
                     {mbCancel, QMessageBox::Cancel, mrCancel}};
    for (const auto &m : map)
        if (buttons & m.Flag)
            box.addButton(m.Button);
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    if (inspect) {
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        const int answer = inspect(&box);
        box.hide();
        return answer;
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto &m : map)
        if (clicked == m.Button)
            return m.Result;
    return EscapeResult(buttons);
}

void ShowMessage(const QString &text, QWidget *parent)
{
    MessageDlg(text, TMsgDlgType::mtInformation, mbOK, parent, QApplication::applicationDisplayName());
}

QPalette SkinPalette(int tag)
{
    QPalette p = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    switch (tag) {
    case 1:
        p.setColor(QPalette::Window, QColor(0x3A, 0x3A, 0x3C));
        p.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
        p.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2C));
        p.setColor(QPalette::AlternateBase, QColor(0x34, 0x34, 0x36));
        p.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
        p.setColor(QPalette::Button, QColor(0x48, 0x48, 0x4A));
        p.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
        p.setColor(QPalette::ToolTipBase, QColor(0x48, 0x48, 0x4A));
        p.setColor(QPalette::ToolTipText, QColor(0xF0, 0xF0, 0xF0));
        p.setColor(QPalette::Highlight, QColor(0x8A, 0x8A, 0x90));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x90, 0x90, 0x92));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x90, 0x92));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x90, 0x90, 0x92));
        break;
    case 2:
        p.setColor(QPalette::Window, QColor(0xE4, 0xE6, 0xE9));
        p.setColor(QPalette::Button, QColor(0xD6, 0xD9, 0xDE));
        p.setColor(QPalette::Highlight, QColor(0x8C, 0x96, 0xA5));
        p.setColor(QPalette::HighlightedText, Qt::white);
        break;
    default:
        p.setColor(QPalette::Window, QColor(0xD5, 0xE4, 0xF2));
        p.setColor(QPalette::Button, QColor(0xC9, 0xDB, 0xEF));
        p.setColor(QPalette::Highlight, QColor(0x33, 0x66, 0xCC));
        p.setColor(QPalette::HighlightedText, Qt::white);
        break;
    }
    return p;
}

void ApplySkin(int tag)
{
    // The application's palette reaches every window, those open now and
    // those made later, menus and dialogs included.
    QApplication::setPalette(SkinPalette(tag));
    // Qt tells the windows on the screen; windows made but not shown yet
    // are told here.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!top->windowHandle()) {
            QEvent change(QEvent::ApplicationPaletteChange);
            QCoreApplication::sendEvent(top, &change);
        }
}

int ShowModal(QDialog *dialog)
{
    TScript &s = Script();
    if (!s.Enabled)
        return dialog->exec();

    s.Dialogs.append(QString::fromLatin1(dialog->metaObject()->className()));
    if (s.Queue.empty() || !std::holds_alternative<std::function<int(QDialog *)>>(s.Queue.front()))
        qFatal("Unscripted modal dialog: %s", dialog->metaObject()->className());
    auto filler = std::get<std::function<int(QDialog *)>>(s.Queue.front());
    s.Queue.pop_front();
    QPointer<QDialog> guard(dialog);
    dialog->setResult(0);
    dialog->show();
    const int result = filler(dialog);
    if (!guard)
        return result;
    if (result < 0) {
        const int own = dialog->result();
        dialog->hide();
        return own;
    }
    if (dialog->isVisible())
        dialog->done(result);
    return result;
}

namespace UiScript {

void Enable() { Script().Enabled = true; }
bool Enabled() { return Script().Enabled; }

void Reset()
{
    TScript &s = Script();
    s.Queue.clear();
    s.Messages.clear();
    s.Dialogs.clear();
}

void QueueAnswer(int modalResult) { Script().Queue.emplace_back(modalResult); }
void QueueDialog(std::function<int(QDialog *)> filler) { Script().Queue.emplace_back(std::move(filler)); }
void QueueBox(std::function<int(QMessageBox *)> inspector)
{
    Script().Queue.emplace_back(TBoxInspector{std::move(inspector)});
}
QList<TShownMessage> Messages() { return Script().Messages; }
QStringList Dialogs() { return Script().Dialogs; }
int Pending() { return int(Script().Queue.size()); }

} // namespace UiScript
