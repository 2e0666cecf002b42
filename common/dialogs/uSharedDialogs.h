#pragma once
// The open-picture dialog and the colour dialog that the windows of a
// program share for the whole run. Every picture chooser of the program
// opens in the folder of the picture chosen last, with the picture type
// chosen last, and the colour dialog starts at the colour chosen last.
//
// TSharedDialogs::Program() holds the program's pair; windows that use them
// take a TSharedDialogs (the program's unless a caller hands in another).

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;
struct TFileStamp;

// Before a save replaces fileName: when the file changed on disk since the
// window read or last saved it (known), asks whether to overwrite it. True
// when the save may go on.
bool MayReplaceFile(QWidget *parent, const QString &fileName, const TFileStamp &known);

class TOpenPictureDialog {
public:
    // The picture types offered, as Qt name filters: all of them first.
    static QStringList Filters();

    // Shows the dialog over parent for one existing picture file: the chosen
    // file, or an empty string on Cancel.
    QString Execute(QWidget *parent);

    // The folder the next Execute opens in: that of the file chosen last, or
    // the user's pictures folder (else Documents) before the first choice.
    QString InitialDir() const;
    // The file chosen last; empty before the first choice.
    QString FileName() const { return m_fileName; }

private:
    QString m_initialDir;
    QString m_fileName;
    QString m_filter;
};

class TColorDlg {
public:
    // Shows the dialog over parent, starting at Color(). On OK Color() is the
    // chosen colour and the result is true; Cancel keeps it.
    bool Execute(QWidget *parent);

    // A Windows colour (red in the low byte); black at first.
    uint32_t Color() const { return m_color; }
    void SetColor(uint32_t color) { m_color = color & 0xFFFFFFu; }

private:
    uint32_t m_color = 0;
};

class TSharedDialogs {
public:
    // The program's own pair.
    static TSharedDialogs &Program();

    TOpenPictureDialog OpenPicDlg;
    TColorDlg ColorDlg;
};

#include <exception>

// The text of an error about a file: what happened first, then the file
// (once: fileName only when the error names none), then the detail.
QString FileErrorText(const std::exception &e, const QString &fileName = QString());
// Shows an error about a file in an error box over parent, with OK. Both
// programs show every failed read or save of a file through it.
void ShowFileError(QWidget *parent, const std::exception &e, const QString &fileName = QString());
