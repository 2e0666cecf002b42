#pragma once
// The warp tool's model: the picture as given, the accumulated displacement
// field it is shown through, the brush and its per-pixel vectors, and the
// stroke steps that push, zoom or twirl the field. No widgets: the dialog
// (uWarp.h) feeds it the mouse and shows its picture.
//
// The source picture is never changed; the warped picture is rendered into a
// destination bitmap of the same size, one brush square at a time.

#include "designers/warp/BrushAuxiliaries.h"
#include "designers/warp/VectorMap.h"

#include <QImage>
#include <QPoint>

#include <utility>
#include <vector>

enum class TWarpTool { Warp = 0, Zoom = 1, TwirlRight = 2, TwirlLeft = 3 };

// The strength of the zoom and twirl point functions: 0.8 for Zoom, 0.2 for
// the twirls (0 for Warp, which has no point function).
float ToolParameter(TWarpTool tool);

// Point functions of the tools on a normalised radius r and angle a.
void ZoomPoint(float &r, float &a, float t);
void TwirlRightPoint(float &r, float &a, float t);
void TwirlLeftPoint(float &r, float &a, float t);

// The brush vectors of a tool for an S x S brush square. For Warp both
// components hold the weight (65536 = 1), to be scaled by the drag motion;
// for the others, the weighted displacement to the tool's point.
void BuildBrushField(TVectorMap &field, int size, TWarpTool tool, const TGenericBrush &brush);

class TWarpModel {
public:
    // The brush size the dialog starts with, and its range.
    static constexpr int DefaultBrushSize = 50;
    static constexpr int MinBrushSize = 10;
    static constexpr int MaxBrushSize = 200;

    // Takes a copy of the picture (as ARGB32), its edge pixels as they are:
    // a sample at an edge pixel reads the picture, and only what is taken
    // from beyond the edge fades out. The field starts at zero, the brush at
    // pressure 0.5, pinch 0, feather 0.12, the Warp tool and size 50.
    explicit TWarpModel(const QImage &picture);

    const QImage &SourceBitmap() const { return m_source; }
    const TVectorMap &Field() const { return m_field; }
    const TVectorMap &BrushField() const { return m_brushField; }
    const TGenericBrush &Brush() const { return m_brush; }
    TWarpTool Tool() const { return m_tool; }
    int BrushSize() const { return m_brushField.Width(); }
    QPoint LastPos() const { return m_lastPos; }
    TFixedPoint Motion() const { return m_motion; }

    // Sets the tool and the brush size (clamped to 10..200) and rebuilds the
    // brush vectors.
    void UpdateBrush(TWarpTool tool, int size);

    // A left-button press at the picture point p: the brush square's corner
    // is p - size div 2, the motion starts at zero.
    void BeginStroke(QPoint p);
    // A move with the button held, to the picture point p.
    void StrokeTo(QPoint p, QImage &dst);
    // One step with the brush square's top-left at (x0, y0): updates the
    // field under the square and renders the square into dst (the picture's
    // size) from the source. Returns the rendered part of dst.
    //
    // When dst is the picture the last Reset made, changed only by these
    // steps since, only the pixels whose vectors the step can change are
    // drawn again (the rest already show the field); any other dst has the
    // whole square drawn.
    QRect ApplyBrush(int x0, int y0, QImage &dst);

    // Clears the field; dst becomes the source picture again.
    void Reset(QImage &dst);

private:
    QImage m_source;
    TVectorMap m_field;
    TGenericBrush m_brush;
    TVectorMap m_brushField;
    TVectorMap m_scratchField;
    // For each row of the brush, its first and last pixel with a vector
    // other than (0, 0) (first > last where there is none): outside them a
    // step leaves the field as it is.
    std::vector<std::pair<int, int>> m_brushSpans;
    // For each row of the brush, the extent of its vectors' components.
    std::vector<TBrushBounds> m_brushBounds;
    // The picture the model keeps showing the whole field (see ApplyBrush),
    // known by its cache key, which any change to it from outside alters.
    bool m_viewTracked = false;
    qint64 m_viewKey = 0;
    TWarpTool m_tool = TWarpTool::Warp;
    QPoint m_lastPos;
    TFixedPoint m_motion;
};
