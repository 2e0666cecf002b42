#include "uOstrel.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return RunOstrel(app.arguments(), ShowInformationBox);
}
