#pragma once
// The look of the shell designer's robot, kept apart from the 3D preview:
// the three colours, which parts show the picture, the buttons, the picture
// last laid on the robot and the scheme state the simulator reads when it
// closes. The designer window mirrors it onto its preview.

#include "designers/shells/kvDesignerObj.h"

#include <QImage>
#include <memory>

// Members of the scheme state.
enum TSchemeStateFlag : int {
    ssTextured = 1, // a picture is on the robot
    ssColoured = 2, // the colours differ from the defaults
    ssUnsaved = 4,  // the shell changed since it was last stored in a gallery
};

class TKVRobotLook {
public:
    TColor BodyColor = KivoYellow;
    TColor StripeColor = 0;
    TColor HeadColor = KivoYellow;
    bool BodyTextured = false;
    bool StripesTextured = false;
    bool ButtonsVisible = true;
    // A copy of the picture last laid on the robot; none at first.
    std::unique_ptr<QImage> TextureCopy;
    int SchemeState = 0;
    // False until the look is first changed: the preview then still shows
    // the model file's own colours.
    bool Dressed = false;

    bool Has(TSchemeStateFlag f) const { return (SchemeState & f) != 0; }
    // The gallery button is enabled when the state is not empty and the
    // robot shows something of its own: new colours take the picture off
    // their parts while ssTextured stays until it is removed, so a robot
    // recoloured back to the defaults would otherwise offer to store the
    // plain default shell.
    bool SaveEnabled() const
    {
        return SchemeState != 0 && (Has(ssColoured) || BodyTextured || StripesTextured);
    }

    // Each colour that differs from the current one is taken and takes the
    // picture off its part; ssColoured follows whether the colours are the
    // defaults. True when any colour changed.
    bool SetRobotColours(TColor body, TColor stripe, TColor head);
    // Lays the picture on body and stripes: ssTextured and ssUnsaved.
    void ApplyTexture(const QImage &picture);
    // Takes the picture off both parts (the copy is kept); an {ssUnsaved}
    // left alone becomes empty.
    void RemoveTexture();
    void SetButtonsVisible(bool visible);
    // The shell was stored in a gallery.
    void SchemeSaved() { SchemeState &= ~ssUnsaved; }
    // Default colours, no picture on the robot, empty state. The buttons and
    // the copy of the picture stay as they are.
    void Reset();

    // The shell as a new scheme without thumbnail.
    std::unique_ptr<TKVColorScheme> GetColorScheme() const;
};
