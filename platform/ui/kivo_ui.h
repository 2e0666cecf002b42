#pragma once
// Message boxes and modal dialogs that a test can script.
//
// Every question, warning and modal dialog of the programs goes through
// these calls. In a program they are ordinary modal Qt boxes and dialogs.
// A test calls UiScript::Enable() and queues the answer of each box and a
// filler for each dialog; nothing ever blocks, and a box or dialog that was
// not scripted stops the test with a message naming it.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QDialog;
class QDialogButtonBox;
class QColor;
class QMessageBox;
class QPalette;
class QToolBar;
class QWidget;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned { mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3 };
using TMsgDlgButtons = unsigned;
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// A modal message box; returns the modal result of the button pressed
// (closing the box counts as Cancel, or No, or OK, whichever it offers).
// The box stands over the window it belongs to: parent's window, or, while
// that is not on the screen (a dialog still being made, a hidden window),
// the nearest window above it that is, else the active window.
int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget *parent = nullptr,
               const QString &caption = QString());
// An information box with a single OK button.
void ShowMessage(const QString &text, QWidget *parent = nullptr);
// Runs the dialog modally and returns its result (1 OK, 2 Cancel, ...).
int ShowModal(QDialog *dialog);
// The widget a message box for parent is shown over (see MessageDlg);
// nullptr when no window is on the screen.
QWidget *MessageOwner(QWidget *parent);

// The row of a dialog's OK and Cancel buttons (made by the caller, with their
// names, texts and pictures), at the dialog's right, OK first. The caller
// connects them and chooses the default button, if any; the row only lays
// them out.
QDialogButtonBox *OkCancelRow(QWidget *parent, QAbstractButton *ok, QAbstractButton *cancel);
// The same row at the end of a dialog's tool bar, as wide as its buttons.
QDialogButtonBox *AddOkCancelRow(QToolBar *bar, QAbstractButton *ok, QAbstractButton *cancel);

// The hourglass while long work runs on the GUI thread: set while the guard
// lives, the normal cursor again on every way out, or earlier by Restore
// (before a message about the work is shown).
class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
    void Restore();

private:
    bool m_set = true;
};

// The three skins of the programs' "Appearance" menu, by tag: 0 light blue,
// 1 dark, 2 silver grey, as palettes.
QPalette SkinPalette(int tag);
// Puts the skin on every window of the program: the main window, its menus
// and dialogs, previews and the windows of their own (help).
void ApplySkin(int tag);
// Gives a window or panel that stands as paper (a dialog of a single face,
// a value panel) the skin's paper: the face and writing of its edit boxes
// (white with dark writing in the light skins, the dark face with light
// writing in the dark one), kept when the skin changes. Buttons inside keep
// the skin's own faces and writing.
void SetPaperLook(QWidget *widget);
// Writes a note or warning in a red that reads on the face the widget stands
// on in every skin, kept when the skin changes.
void SetNoteLook(QWidget *widget);

namespace UiScript {

struct TShownMessage {
    QString Text;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
};

// Scripting on: from now on no box or dialog may block.
void Enable();
// Forgets the queue and what was shown; scripting stays as it is.
void Reset();
bool Enabled();

// The next message box answers with this modal result.
void QueueAnswer(int modalResult);
// The next modal dialog is shown (not modally), handed to the filler, then
// closed with the filler's result. A filler that closed the dialog itself
// (by clicking a button) returns -1 to keep the dialog's own result.
void QueueDialog(std::function<int(QDialog *)> filler);

// The next message box is made and shown as in the program (not modally),
// handed to the inspector, then closed; it answers with the inspector's
// result.
void QueueBox(std::function<int(QMessageBox *)> inspector);

// Every message box shown since the last Reset, in order.
QList<TShownMessage> Messages();
// Class names of the dialogs run since the last Reset.
QStringList Dialogs();
// Answers and fillers not used yet.
int Pending();

} // namespace UiScript
