// Display lists and textures of the scene, each bound to one GL context.

#include "platform/scene/kivo_scene.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QVariant>

#include <GL/gl.h>

#include <algorithm>
#include <map>

namespace kscene {

// ======================================================= GL resources

namespace GLResources {
namespace {
// Ids waiting to be deleted for one context, kept until that context is current and Flush runs.
struct Pending {
    std::vector<unsigned> lists, textures, buffers;
};
// Keyed by the serial that Serial gives a context. An entry goes when Flush empties it or when its
// context is destroyed.
std::map<quint64, Pending> &PendingMap()
{
    static std::map<quint64, Pending> m;
    return m;
}
// Serials count up from 1, so 0 is free to mean "no context" in every check below.
quint64 &Counter()
{
    static quint64 c = 0;
    return c;
}
// Contexts that are gone: what they held went with them.
std::vector<quint64> &Dead()
{
    static std::vector<quint64> d;
    return d;
}
// A linear search over a list that only grows, with one entry per destroyed context.
bool IsDead(quint64 serial)
{
    return std::find(Dead().begin(), Dead().end(), serial) != Dead().end();
}
} // namespace

// The serial is stored as a property on the context, so later calls return the same number. The
// first call also hooks destruction: pending ids for that context are dropped, and the serial is
// listed as dead so later deletions for it do nothing. A null context gives 0.
quint64 Serial(QOpenGLContext *context)
{
    if (!context)
        return 0;
    const QVariant v = context->property("kscene_serial");
    if (v.isValid())
        return v.toULongLong();
    const quint64 s = ++Counter();
    context->setProperty("kscene_serial", QVariant::fromValue<quint64>(s));
    QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed, [s]() {
        PendingMap().erase(s);
        Dead().push_back(s);
    });
    return s;
}

static bool IsCurrent(quint64 serial)
{
    QOpenGLContext *c = QOpenGLContext::currentContext();
    return c && Serial(c) == serial;
}

// Ids belong to one context, so the list is deleted at once only when that context is current;
// otherwise it waits for Flush. A serial or list of 0 does nothing.
void DeleteList(quint64 serial, unsigned list)
{
    if (!serial || !list || IsDead(serial))
        return;
    if (IsCurrent(serial))
        glDeleteLists(list, 1);
    else
        PendingMap()[serial].lists.push_back(list);
}

void DeleteTexture(quint64 serial, unsigned texture)
{
    if (!serial || !texture || IsDead(serial))
        return;
    if (IsCurrent(serial)) {
        GLuint t = texture;
        glDeleteTextures(1, &t);
    } else {
        PendingMap()[serial].textures.push_back(texture);
    }
}

void DeleteBuffer(quint64 serial, unsigned buffer)
{
    if (!serial || !buffer || IsDead(serial))
        return;
    if (IsCurrent(serial)) {
        GLuint b = buffer;
        // Taken from the current context's function table, as in Flush.
        QOpenGLContext::currentContext()->functions()->glDeleteBuffers(1, &b);
    } else {
        PendingMap()[serial].buffers.push_back(buffer);
    }
}

// The context must be current: lists and textures are deleted with the plain GL calls, which act
// on whatever context is current.
void Flush(QOpenGLContext *context)
{
    auto it = PendingMap().find(Serial(context));
    if (it == PendingMap().end())
        return;
    for (unsigned l : it->second.lists)
        glDeleteLists(l, 1);
    for (unsigned t : it->second.textures) {
        GLuint id = t;
        glDeleteTextures(1, &id);
    }
    for (unsigned b : it->second.buffers) {
        GLuint id = b;
        context->functions()->glDeleteBuffers(1, &id);
    }
    PendingMap().erase(it);
}
} // namespace GLResources

} // namespace kscene
