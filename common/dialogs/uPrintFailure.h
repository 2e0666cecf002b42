#pragma once
// What the user is told when a print could not be started or finished.

#include <QString>

struct TPrintFailure;

// The file and the system's reason for a file that could not be written,
// the printer's name for a printer that failed, "Printer busy..." for a busy
// printer, and "Printer corrupt or not installed." otherwise.
QString PrintFailureText(const TPrintFailure &failure);
