#pragma once
// What the simulator's main window asks of the shell designer: its modal
// run, the shell and drawing it holds, and storing them. The designer
// window implements it.

#include "designers/shells/kvDesignerObj.h"

#include <QImage>
#include <QString>
#include <memory>

class IKivoDesigner {
public:
    virtual ~IKivoDesigner() = default;
    // Shows the designer modally; 1 when the user applied the shell.
    virtual int ShowDesigner() = 0;
    // The canvas holds a drawing not yet added to the user's pictures.
    virtual bool DrawingChanged() const = 0;
    // The current shell is not yet in a gallery.
    virtual bool SchemeUnsaved() const = 0;
    // A new copy of the current shell.
    virtual std::unique_ptr<TKVColorScheme> GetColorScheme() const = 0;
    // The 64 x 64 picture of the dressed robot.
    virtual QImage MakeThumbnail() const = 0;
    // The drawing canvas (256 x 256).
    virtual QImage Canvas() const = 0;
    // Adds the current shell to the gallery file; throws when it cannot be
    // written.
    virtual void SaveSchemeToGallery(const QString &fileName) = 0;
    // Adds the drawing to the user's pictures; throws when it cannot be
    // written.
    virtual void SaveDrawing() = 0;

    bool HasUnsavedWork() const { return DrawingChanged() || SchemeUnsaved(); }
};
