/*
 * Builds a throwaway program folder inside a temporary directory that is deleted along with
 * TProgramFolder. The constructor writes the two mat-list files from DefaultMats and ExtraMats,
 * then a grid picture for every mat under the file name Mat gave it, then a fixed set of HTML
 * pages and, if asked, Kivo.ini. The private caches hold one copy of each list so the picture loop
 * can iterate them by reference.
 */
#pragma once
// A small program folder for window tests: two mat lists with pictures, the
// pages, and optionally "Kivo.ini"; the content the build generates can be
// linked in instead (KIVO_PROGRAM_DIR).

#include "common/model/uKVCommands.h"
#include "common/model/uMatListFile.h"
#include "tests/support/TestFiles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace kt {

using testsupport::Mat;
using testsupport::WriteText;

// A picture of cols x rows squares, each its own colour (red = column * 40,
// green = row-from-top * 40), so a tile shows which square it came from.
inline QImage GridPicture(int cols, int rows, int square)
{
    // Each square is square pixels wide, so a 5 x 5 mat at 16 pixels gives an 80 x 80 picture.
    QImage img(cols * square, rows * square, QImage::Format_RGB32);
    QPainter p(&img);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            p.fillRect(c * square, r * square, square, square, QColor(c * 40, r * 40, 200));
    return img;
}

// An activity with a text and two marked squares.
inline std::unique_ptr<TActivity> Activity(const QString &text)
{
    auto a = std::make_unique<TActivity>();
    a->SetText(text);
    auto s1 = std::make_unique<TSquare>();
    s1->Col = 0;
    s1->Row = 0;
    s1->Marker = msCross;
    s1->Colour = TVector(1, 0, 0, 1);
    a->AddSquare(std::move(s1));
    auto s2 = std::make_unique<TSquare>();
    s2->Col = 2;
    s2->Row = 1;
    s2->Marker = msRing;
    s2->Colour = TVector(0, 0, 1, 1);
    a->AddSquare(std::move(s2));
    // The third square has no marker and keeps its default colour, so the activity holds three
    // squares but only two show a mark.
    auto s3 = std::make_unique<TSquare>();
    s3->Col = 1;
    s3->Row = 1;
    s3->Marker = msNone;
    a->AddSquare(std::move(s3));
    return a;
}

struct TProgramFolder {
    QTemporaryDir Dir;
    QString Path() const { return Dir.path() + QLatin1Char('/'); }

    // Built anew on each call, since the list owns its mats through unique pointers; the
    // constructor writes one fresh copy and the cache keeps another.
    TMatList DefaultMats()
    {
        TMatList list;
        list.push_back(Mat(12, mkBuiltIn, 5, 5, QStringLiteral("Farm")));
        TKVMat *farm = list.back().get();
        // Farm gets one activity with markup in its text and one with a CRLF line break; Zoo is
        // left without activities.
        farm->AddActivity(Activity(QStringLiteral("Visit the <b>red</b> cross")));
        farm->AddActivity(Activity(QStringLiteral("Line one\r\nLine two")));
        // The scene object sits at the world position of square (1, 1) of a 5 x 5 mat, matching
        // Farm's size.
        farm->AddSceneObject(600, 1, SquareToWorld(5, 5, 1, 1));
        list.push_back(Mat(30, mkBuiltIn, 3, 3, QStringLiteral("Zoo")));
        return list;
    }
    TMatList ExtraMats()
    {
        TMatList list;
        list.push_back(Mat(4028, mkExtra, 4, 3, QStringLiteral("Town map")));
        list.push_back(Mat(1001, mkExtra, 4, 4, QStringLiteral("Space")));
        return list;
    }

    explicit TProgramFolder(const QString &ini = QString(), bool withIni = false)
    {
        const QString p = Path();
        QDir().mkpath(p + QStringLiteral("mats"));
        WriteMatListFile(p + QStringLiteral("mats/default.kvm"), DefaultMats());
        WriteMatListFile(p + QStringLiteral("mats/KV4ExtraMats_en.kvm"), ExtraMats());
        // std::max keeps a mat with zero columns or rows from giving an empty image.
        for (const auto *list : {&DefaultMatsCache(), &ExtraMatsCache()})
            for (const auto &m : *list)
                GridPicture(std::max(1, m->Cols), std::max(1, m->Rows), 16)
                    .save(p + QStringLiteral("mats/") + m->Picture);
        // The index mixes link forms: one under a folder, one whose text after the mark is not a
        // number, a plain page and a bare one.
        WriteText(p + QStringLiteral("HTML/index.html"),
                  QStringLiteral("<html><head><title>Mats</title></head><body>"
                                 "<a href=\"images/!12\">Farm</a> <a href=\"!abc\">bad</a> "
                                 "<a href=\"other.html\">more</a> <a href=\"!4028\">Town</a></body></html>"));
        WriteText(p + QStringLiteral("HTML/index-np.html"), QStringLiteral("<html><body>names</body></html>"));
        WriteText(p + QStringLiteral("HTML/mapmat-index.html"), QStringLiteral("<html><body>maps</body></html>"));
        WriteText(p + QStringLiteral("HTML/other.html"),
                  QStringLiteral("<html><head><title>Other</title></head><body>other</body></html>"));
        WriteText(p + QStringLiteral("HTML/activity.html"),
                  QStringLiteral("<html><head><title>activity</title></head><body><h1>Task</h1>"
                                 "<div id=\"content\">placeholder</div><a href=\"go\">Next</a></body></html>"));
        WriteText(p + QStringLiteral("HTML/info.html"),
                  QStringLiteral("<html><head><title>Information</title></head><body>info</body></html>"));
        WriteText(p + QStringLiteral("HTML/whatsnew.html"),
                  QStringLiteral("<html><body><a href=\"https://www.example.org/new\">web</a>"
                                 "<a href=\"file:///etc/passwd\">file</a><a href=\"mailto:a@b\">mail</a>"
                                 "</body></html>"));
        // Only withIni decides, so an empty ini text still writes an empty Kivo.ini, while the
        // default writes none.
        if (withIni)
            WriteText(p + QStringLiteral("Kivo.ini"), ini);
    }

private:
    // Fills the cache on first use; the constructor's loop calls both caches before iterating
    // their mats.
    const TMatList &DefaultMatsCache()
    {
        if (m_default.empty())
            m_default = DefaultMats();
        return m_default;
    }
    const TMatList &ExtraMatsCache()
    {
        if (m_extra.empty())
            m_extra = ExtraMats();
        return m_extra;
    }
    TMatList m_default, m_extra;
};

} // namespace kt
