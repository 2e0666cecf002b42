#include "common/board/GL_Walls.h"

#include <GL/gl.h>

void TGLLandmark::BuildList(kscene::RenderContext &)
{
    const float hw = CubeWidth() * 0.5f, hd = CubeDepth() * 0.5f, h = CubeHeight();
    // The two faces with the picture, each showing its half the right way round.
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0.5f, 1); glVertex3f(hw, h, hd);
    glTexCoord2f(0, 1); glVertex3f(-hw, h, hd);
    glTexCoord2f(0, 0); glVertex3f(-hw, 0, hd);
    glTexCoord2f(0.5f, 0); glVertex3f(hw, 0, hd);
    glNormal3f(0, 0, -1);
    glTexCoord2f(0.5f, 1); glVertex3f(hw, h, -hd);
    glTexCoord2f(0.5f, 0); glVertex3f(hw, 0, -hd);
    glTexCoord2f(1, 0); glVertex3f(-hw, 0, -hd);
    glTexCoord2f(1, 1); glVertex3f(-hw, h, -hd);
    glEnd();

    // The edges in plain wood colour, without the picture. Only what is
    // changed here is saved: the enables, the colour material and the
    // current colour and normal (a save of everything costs every frame).
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(0.91f, 0.76f, 0.65f);
    glBegin(GL_QUADS);
    glNormal3f(-1, 0, 0);
    glVertex3f(-hw, h, hd); glVertex3f(-hw, h, -hd); glVertex3f(-hw, 0, -hd); glVertex3f(-hw, 0, hd);
    glNormal3f(1, 0, 0);
    glVertex3f(hw, h, -hd); glVertex3f(hw, h, hd); glVertex3f(hw, 0, hd); glVertex3f(hw, 0, -hd);
    glNormal3f(0, 1, 0);
    glVertex3f(-hw, h, hd); glVertex3f(hw, h, hd); glVertex3f(hw, h, -hd); glVertex3f(-hw, h, -hd);
    glNormal3f(0, -1, 0);
    glVertex3f(-hw, 0, -hd); glVertex3f(hw, 0, -hd); glVertex3f(hw, 0, hd); glVertex3f(-hw, 0, hd);
    glEnd();
    glPopAttrib();
}
