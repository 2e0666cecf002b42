#pragma once
// The button pictures of the editor's dialogs, from the program folder the
// main window names (the program's own folder until it does).

#include <QIcon>
#include <QString>

void SetDialogIconFolder(const QString &programFolder);
// The icon of "Window.Control" (an empty icon when none is shipped).
QIcon DialogIcon(const QString &control);
