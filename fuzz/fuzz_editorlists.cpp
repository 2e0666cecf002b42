// Feeds arbitrary bytes to the editor's mat lists, read through a file as
// the editor opens a list or the list it imports from. Every mat the reader
// accepts is copied as an import copies it, and the copy writes the same
// record as the mat read; the editor's save of the list, with the imported
// copies after it, reads back to the same bytes.

#include "common/model/uMatListFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

const QString &InputFile()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/list.kvm");
    return path;
}

QByteArray Written(const TMatList &mats)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteMatList(buffer, mats);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile f(InputFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    TMatList mats;
    try {
        mats = ReadMatListFile(InputFile(), QStringLiteral("Not a valid file"));
    } catch (const EKivoError &) {
        return 0;
    }
    // Imports: a copy of each mat, which writes as the mat read does,
    // appended to the list.
    const QByteArray asRead = Written(mats);
    TMatList copies;
    for (const auto &m : mats) {
        copies.push_back(std::make_unique<TKVMat>());
        copies.back()->Assign(m.get());
        if (copies.back()->Name != m->Name)
            std::abort();
    }
    if (Written(copies) != asRead)
        std::abort();
    for (auto &c : copies)
        mats.push_back(std::move(c));
    // The save reads back to itself.
    const QByteArray first = Written(mats);
    QByteArray again = first;
    QBuffer buffer(&again);
    buffer.open(QIODevice::ReadOnly);
    if (Written(ReadMatList(buffer, QString())) != first)
        std::abort();
    return 0;
}
