#pragma once
// The robot's shell as the main window keeps it.
#if __has_include("designers/kvDesignerObj.h")
#include "designers/kvDesignerObj.h"
#else
// Until the shell records are part of the build: a scheme without a record.
#include "uKVStream.h"
#include <QIODevice>
#include <QImage>
#include <memory>
constexpr TColor KivoYellow = 0x13DBFF;
class TKVColorScheme {
public:
    TColor Body = KivoYellow;
    TColor Stripe = 0;
    TColor Head = KivoYellow;
    std::unique_ptr<QImage> Thumbnail;
    std::unique_ptr<QImage> Texture;
    bool BodyTextured = false;
    bool StripesTextured = false;
    bool ButtonsVisible = true;
    void Assign(const TKVColorScheme &s)
    {
        Body = s.Body; Stripe = s.Stripe; Head = s.Head; BodyTextured = s.BodyTextured;
        StripesTextured = s.StripesTextured; ButtonsVisible = s.ButtonsVisible;
        if (s.Texture) Texture = std::make_unique<QImage>(*s.Texture);
        if (s.Thumbnail) Thumbnail = std::make_unique<QImage>(*s.Thumbnail);
    }
    void SaveToStream(QIODevice &) const { throw EWriteError(QStringLiteral("Shell records cannot be written")); }
    void LoadFromStream(QIODevice &) { throw EReadError(QStringLiteral("Shell records cannot be read")); }
};
#endif
