#include "viewer3d/qt/gl_painter.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "mesh/mesh_files.h"
#include "viewer3d/picking.h"

namespace sulcan {

namespace {

constexpr int kSelectionBufferSize = 1024;
constexpr GLsizei kStride = sizeof(MeshVertex);

void SetLights(const LightSetup& setup) {
    glEnable(GL_LIGHTING);
    for (int i = 0; i < ViewerState::kLights; ++i) {
        const LightParameters& l = setup.lights[size_t(i)];
        const GLenum light = GLenum(GL_LIGHT0 + i);
        if (!l.on) {
            glDisable(light);
            continue;
        }
        glLightfv(light, GL_AMBIENT, l.ambient.data());
        glLightfv(light, GL_DIFFUSE, l.diffuse.data());
        glLightfv(light, GL_SPECULAR, l.specular.data());
        glLightfv(light, GL_POSITION, l.position.data());
        glLightf(light, GL_SPOT_CUTOFF, l.cutoff);
        glLightf(light, GL_SPOT_EXPONENT, l.exponent);
        glLightfv(light, GL_SPOT_DIRECTION, l.direction.data());
        glEnable(light);
    }
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, setup.globalAmbient.data());
    glMaterialf(GL_FRONT, GL_SHININESS, GLfloat(setup.shininess));
}

void LoadProjection(const PaintScene& s) {
    const auto& p = s.projection;
    glOrtho(p[0], p[1], p[2], p[3], p[4], p[5]);
}

void MultiplyModel(const PaintScene& s) {
    glMultMatrixf(s.model.data());
    glTranslatef(-s.centre[0], -s.centre[1], -s.centre[2]);
}

// The client arrays straight out of the vertex block: no copy, stride 28.
void BindMeshArrays(const SurfaceMesh& mesh) {
    const char* base = reinterpret_cast<const char*>(mesh.vertices.data());
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, kStride, base + offsetof(MeshVertex, x));
    if (mesh.attributes & SurfaceMesh::kNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, kStride, base + offsetof(MeshVertex, nx));
    }
    if (mesh.attributes & SurfaceMesh::kColours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_UNSIGNED_BYTE, kStride, base + offsetof(MeshVertex, red));
    }
}

void UnbindMeshArrays() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

void DrawMesh(const SurfaceMesh& mesh, bool points) {
    // The arrays are read straight from the vertex block: a strip table that does not match it
    // would send the drawing past its end.
    if (!MeshLayoutValid(mesh)) return;
    // A mesh without colours takes white, not the colour of whatever was drawn last.
    glColor4f(1, 1, 1, 1);
    glNormal3f(0, 0, 1);
    BindMeshArrays(mesh);
    const GLint first = GLint(mesh.triangleVertices());
    if (mesh.triangleCount > 0)
        glDrawArrays(points ? GL_POINTS : GL_TRIANGLES, first, 3 * GLsizei(mesh.triangleCount));
    for (const MeshStrip& strip : mesh.strips)
        glDrawArrays(points ? GL_POINTS : GL_TRIANGLE_STRIP, strip.firstVertex, strip.vertexCount);
    UnbindMeshArrays();
}

// Corners of a box by bits: 1 x max, 2 y max, 4 z max; each face counter-clockwise from
// outside with its outward normal.
struct Face {
    int corners[4];
    GLfloat normal[3];
};
constexpr Face kBoxFaces[6] = {
    {{0, 4, 6, 2}, {-1, 0, 0}}, {{1, 3, 7, 5}, {1, 0, 0}},  {{0, 1, 5, 4}, {0, -1, 0}},
    {{2, 6, 7, 3}, {0, 1, 0}},  {{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},
};

void DrawBoxes(const std::vector<HighlightBox>& boxes) {
    if (boxes.empty()) return;
    glBegin(GL_TRIANGLES);
    for (const HighlightBox& b : boxes) {
        // Alpha 0.25 as the marks have always had; blending stays off, so they are opaque.
        glColor4f(b.rgb[0], b.rgb[1], b.rgb[2], 0.25f);
        for (const Face& f : kBoxFaces) {
            glNormal3fv(f.normal);
            for (const int k : {0, 1, 2, 0, 2, 3}) {
                const int c = f.corners[k];
                glVertex3f(c & 1 ? b.max[0] : b.min[0], c & 2 ? b.max[1] : b.min[1],
                           c & 4 ? b.max[2] : b.min[2]);
            }
        }
    }
    glEnd();
}

// The markers in eye coordinates, unlit and with both sides of their faces; in the selection
// pass each carries its light's name.
void DrawMarkers(const std::vector<LightMarker>& markers, bool named = false) {
    if (markers.empty()) return;
    GLUquadric* quadric = gluNewQuadric();
    if (!quadric) return;
    gluQuadricNormals(quadric, GLU_SMOOTH);
    const GLboolean lit = glIsEnabled(GL_LIGHTING), culled = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    for (const LightMarker& m : markers) {
        glLoadIdentity();
        if (named) glLoadName(GLuint(m.name));
        glTranslatef(m.position[0], m.position[1], m.position[2]);
        glRotatef(m.azimuth, 0, 0, 1);
        glRotatef(m.tilt, 0, 1, 0);
        if (m.cone) {
            glColor3ub(kMarkerConeGrey, kMarkerConeGrey, kMarkerConeGrey);
            gluCylinder(quadric, m.coneRadius, 0, m.coneHeight, kMarkerConeSlices,
                        kMarkerConeStacks);
        }
        glColor4fv(m.colour.data());
        gluSphere(quadric, m.sphereRadius, kMarkerSphereSlices, kMarkerSphereStacks);
    }
    glPopMatrix();
    if (lit) glEnable(GL_LIGHTING);
    if (culled) glEnable(GL_CULL_FACE);
    gluDeleteQuadric(quadric);
}

// Starts a selection pass through a 2 × 2 pixel region at (x, y) of the viewport.
void BeginSelection(std::vector<GLuint>& buffer, const PaintScene& s, int x, int y, int width,
                    int height) {
    buffer.assign(kSelectionBufferSize, 0);
    glSelectBuffer(kSelectionBufferSize, buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glViewport(0, 0, width, height);
    GLint viewport[4] = {0, 0, width, height};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPickMatrix(x, y, 2, 2, viewport);
    LoadProjection(s);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

uint32_t EndSelection(const std::vector<GLuint>& buffer) {
    const GLint hits = glRenderMode(GL_RENDER);
    return NearestHit(ParseSelectionBuffer(buffer.data(), kSelectionBufferSize, hits));
}

void Vertex(const SurfaceMesh& mesh, int64_t index) {
    const MeshVertex& v = mesh.vertices[size_t(index)];
    glVertex3f(v.x, v.y, v.z);
}

std::string GlString(GLenum which) {
    const GLubyte* s = glGetString(which);
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

void SetUpViewerContext() {
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, white);
}

void PaintViewerScene(const PaintScene& s) {
    glClearColor(s.background[0], s.background[1], s.background[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The picture stays opaque: the window shows the buffer's alpha, and the highlight boxes
    // carry 0.25 there.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    if (s.mesh) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        LoadProjection(s);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Set before M: the lights stay with the viewer while the mesh turns.
        if (s.lighting)
            SetLights(s.lights);
        else
            glDisable(GL_LIGHTING);
        MultiplyModel(s);
        glShadeModel(s.smooth ? GL_SMOOTH : GL_FLAT);
        DrawMesh(*s.mesh, s.points);
        DrawBoxes(s.highlights);
        DrawMarkers(s.markers);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Finished, not just flushed: the repaint timer follows the time the drawing took.
    glFinish();
}

uint32_t PickTriangleName(const PaintScene& s, int x, int y, int width, int height) {
    if (!s.mesh || !MeshLayoutValid(*s.mesh)) return 0;
    std::vector<GLuint> buffer;
    BeginSelection(buffer, s, x, y, width, height);
    MultiplyModel(s);

    const SurfaceMesh& mesh = *s.mesh;
    ForEachTriangle(mesh, [&mesh](int64_t name, int64_t a, int64_t b, int64_t c) {
        glLoadName(GLuint(name));
        glBegin(GL_TRIANGLES);
        Vertex(mesh, a);
        Vertex(mesh, b);
        Vertex(mesh, c);
        glEnd();
    });
    return EndSelection(buffer);
}

int PickLightName(const PaintScene& s, int x, int y, int width, int height) {
    if (s.markers.empty()) return 0;
    std::vector<GLuint> buffer;
    BeginSelection(buffer, s, x, y, width, height);
    DrawMarkers(s.markers, true);
    const uint32_t name = EndSelection(buffer);
    return name >= 1 && name <= uint32_t(ViewerState::kLights) ? int(name) : 0;
}

void ReadPicture(RgbImage& image) {
    if (!image.valid()) return;
    const size_t row = size_t(image.width) * 3;
    std::vector<uint8_t> pixels(row * size_t(image.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows go from the bottom up; the picture's from the top down.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(image.Pixel(0, y), &pixels[size_t(image.height - 1 - y) * row], row);
}

void DrawPicture(const RgbImage& image, int width, int height) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!image.valid() || width < 1 || height < 1) return;
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), lit = glIsEnabled(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // From the top-left corner downward, so that the rows go in as they are.
    glRasterPos2i(0, height);
    glPixelZoom(1, -1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelZoom(1, 1);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (lit) glEnable(GL_LIGHTING);
    glFinish();
}

GlInfo ReadGlInfo() {
    return {GlString(GL_VENDOR), GlString(GL_RENDERER), GlString(GL_VERSION),
            GlString(GL_EXTENSIONS)};
}

}  // namespace sulcan
