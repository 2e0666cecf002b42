/*
 * Maps a print failure to its message: a busy printer, an unwritten file (with or without the
 * system's reason) and a named printer each get their own text.
 */
#include "common/dialogs/uPrintFailure.h"

#include "common/strings/kv_StrConstants.h"
#include "platform/print/kivo_printkit.h"

QString PrintFailureText(const TPrintFailure &failure)
{
    switch (failure.Kind) {
    case TPrintFailure::pfBusy: return rsPrinterBusyPleaseTryAgainLater;
    case TPrintFailure::pfFile:
        return failure.Reason.isEmpty() ? rsPrintFileNotWritten.arg(failure.Target)
                                        : rsPrintFileNotWrittenBecause.arg(failure.Target, failure.Reason);
    case TPrintFailure::pfPrinter:
        // A printer failure with no name falls through to the generic message, as the other kinds
        // do.
        if (!failure.Target.isEmpty())
            return rsPrinterCouldNotPrint.arg(failure.Target);
        break;
    case TPrintFailure::pfNone:
    case TPrintFailure::pfNoPrinter:
    case TPrintFailure::pfPicture: break;
    }
    return rsPrinterCorruptOrNotInstalled;
}
