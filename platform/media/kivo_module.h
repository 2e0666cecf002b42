#pragma once
// The programs' optional parts built as modules beside them (the sound
// recorder, the sound player): each is loaded from the program's own folder
// when it is first needed, so that what it links is not loaded at every
// start.

#include <QString>

// The module's path: the program's folder and fileName.
QString ProgramModulePath(const QString &fileName);
// The address of the module's entry, or null when the module is not a
// regular file of the program's folder, cannot be loaded or lacks it. The
// module is never unloaded (what it made may live to the end).
void *ProgramModuleEntry(const QString &fileName, const char *entry);
