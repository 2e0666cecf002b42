#include "installer/uOstrel.h"

#include <QApplication>
#include <QCoreApplication>
#include <memory>

int main(int argc, char *argv[])
{
    // Without a display the copy still runs; the message goes to the
    // standard error.
    std::unique_ptr<QCoreApplication> app;
    if (DisplayAvailable())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    return RunOstrel(app->arguments(), ShowInformationBox);
}
