#include "common/program/uProgramStart.h"

#include "platform/ui/kivo_fontlist.h"

#include <QFont>

void InsertFontSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

TProgramStart::TMediaBackEnd::TMediaBackEnd()
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

TProgramStart::TProgramStart(int &argc, char **argv) : m_app(argc, argv)
{
    InsertFontSubstitutions();
    m_fontList = BeginFontListRead();
    QApplication::setOverrideCursor(Qt::BusyCursor);
}
