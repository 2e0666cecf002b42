#pragma once
// The driver's programs for what a board's first frame draws, made before
// that frame.
//
// A software driver (llvmpipe) compiles machine code for each kind of
// drawing the first time a context draws it: a vertex program for the
// fixed-function state and the vertex layout, a fragment program for the
// texture, blending and framebuffer, and the triangle set-up; about 30 ms
// each, some 16 of them for a board with the robot. With the driver's
// shader cache kept on disk a later start only reads them; on a machine's
// first start (or with the cache gone) they were all compiled one after the
// other inside the first frame, on the window's thread.
//
// FirstDrawsAhead draws each kind once, as the scene's nodes and the viewer
// draw it (the same state, vertex layout, texture kind and multisampled
// framebuffer; the values drawn do not matter), into a framebuffer of a few
// pixels that nobody sees: on the viewer's own context, on the thread that
// makes it ahead, taking the kinds from the first, and beside it on helper
// threads' own contexts, taking them from the last, whose code reaches the
// viewer's context through the driver's disk cache. The first frame then
// compiles nothing; its pictures are those it drew before, every pixel.

#include <QSize>

#include <memory>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;

namespace kscene {

class MultisampleTarget;

class FirstDrawsAhead {
public:
    // The kinds, in the order a board's frame draws them: the mat's tiles
    // (textured, decal, lit, behind their plane), lit quads (the board's
    // sides), smooth blended lines (the grid), lit meshes from buffers (the
    // robot), the same culled, textured meshes (modulate), and the resolve
    // of the multisampled picture.
    enum Kind { Tiles, LitQuads, SmoothLines, LitMesh, CulledMesh, TexturedMesh, Resolve, KindCount };

    // On the viewer's thread: starts the helpers (on the global pool) for a
    // viewer of samples, where threads may share the display's GL and the
    // driver keeps a disk cache. Call before the ahead context is made.
    explicit FirstDrawsAhead(int samples);
    // On the viewer's thread, once the context made ahead is taken: helpers
    // not started yet never start; those still drawing are waited for.
    ~FirstDrawsAhead();
    FirstDrawsAhead(const FirstDrawsAhead &) = delete;
    FirstDrawsAhead &operator=(const FirstDrawsAhead &) = delete;

    // On the thread making the viewer's context, current there: every kind
    // drawn into target (the viewer's own multisampled framebuffer, made at
    // a few pixels), those the helpers draw after they did. The context's
    // state is left as it was, nothing bound.
    void DrawOnViewerContext(QOpenGLContext *context, MultisampleTarget &target);

    // One kind drawn on the current context into target (made at a few
    // pixels for samples), then resolved into the context's own
    // framebuffer; the state is left as it was.
    static void Draw(QOpenGLContext *context, MultisampleTarget &target, int samples, Kind kind);

    // Helpers that may draw beside the viewer's context (none without a
    // disk cache, or where threads may not share GL).
    int Helpers() const { return int(m_surfaces.size()); }

    // Starts the helpers as soon as the driver loads (call right after
    // BeginGLDriverLoad, on the viewer's thread), for the first viewer of
    // samples to make its context ahead: it takes them over (Take). The
    // caller keeps the result until the QApplication ends; what no viewer
    // took ends with it.
    static std::shared_ptr<FirstDrawsAhead> BeginEarly(int samples);
    // The draws begun early for samples, once; else new ones.
    static std::shared_ptr<FirstDrawsAhead> Take(int samples);

private:
    struct TShared;
    int m_samples;
    std::shared_ptr<TShared> m_shared;
    std::vector<QOffscreenSurface *> m_surfaces;
};

} // namespace kscene
