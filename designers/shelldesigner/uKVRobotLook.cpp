/*
 * Holds the robot's look as plain fields and keeps SchemeState in step with them. A colour change
 * clears the texture flag of the part it touches, laying a picture sets ssTextured and ssUnsaved,
 * and removing it clears them as the header describes. GetColorScheme copies the fields into a new
 * scheme.
 */
#include "designers/shelldesigner/uKVRobotLook.h"

bool TKVRobotLook::SetRobotColours(TColor body, TColor stripe, TColor head)
{
    bool changed = false;
    if (body != BodyColor) {
        BodyColor = body;
        BodyTextured = false;
        changed = true;
    }
    if (stripe != StripeColor) {
        StripeColor = stripe;
        StripesTextured = false;
        changed = true;
    }
    if (head != HeadColor) {
        HeadColor = head;
        changed = true;
    }
    // Dressed never goes back to false once it is set.
    Dressed = Dressed || changed;
    // ssColoured is worked out again from all three colours, so returning to yellow, 0 and yellow
    // clears it.
    if (BodyColor == KivoYellow && HeadColor == KivoYellow && StripeColor == 0)
        SchemeState &= ~ssColoured;
    else
        SchemeState |= ssColoured;
    return changed;
}

void TKVRobotLook::ApplyTexture(const QImage &picture)
{
    TextureCopy = std::make_unique<QImage>(picture.convertToFormat(QImage::Format_ARGB32));
    BodyTextured = true;
    StripesTextured = true;
    Dressed = true;
    SchemeState |= ssTextured | ssUnsaved;
}

void TKVRobotLook::RemoveTexture()
{
    BodyTextured = false;
    StripesTextured = false;
    SchemeState &= ~ssTextured;
    // An ssUnsaved left alone is cleared; with ssColoured also set, ssUnsaved stays.
    if (SchemeState == ssUnsaved)
        SchemeState = 0;
}

void TKVRobotLook::SetButtonsVisible(bool visible)
{
    ButtonsVisible = visible;
    Dressed = true;
}

void TKVRobotLook::Reset()
{
    // The texture is taken off first. Setting SchemeState to 0 afterwards wipes the ssColoured and
    // ssUnsaved that the recolouring may have left.
    RemoveTexture();
    SetRobotColours(KivoYellow, 0, KivoYellow);
    SchemeState = 0;
}

std::unique_ptr<TKVColorScheme> TKVRobotLook::GetColorScheme() const
{
    auto s = std::make_unique<TKVColorScheme>();
    s->Body = BodyColor;
    s->Stripe = StripeColor;
    s->Head = HeadColor;
    s->BodyTextured = BodyTextured;
    s->StripesTextured = StripesTextured;
    // The picture is attached only when some part shows it and a copy exists.
    if ((BodyTextured || StripesTextured) && TextureCopy)
        s->SetTexture(*TextureCopy);
    s->ButtonsVisible = ButtonsVisible;
    return s;
}
