/*
 * Draws each toolbar button's picture at run time: a transparent 16 × 15 pixmap is painted by a
 * switch on the command id and then wrapped in an icon. Ids with no case, such as the toolbar's 0
 * separators, give a fully transparent picture. Bulb and QuestionMark are shared by the lighting
 * and help pictures. Each case may leave the pen, brush and transform as it likes, since every
 * call gets a fresh painter.
 */
#include "viewer3d/qt/toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include "viewer3d/viewer_commands.h"

namespace sulcan {

namespace {

constexpr int kWidth = 16, kHeight = 15;

// A bulb in the upper part: an 8-wide glass ellipse at the top and a grey 4 × 4 base under it,
// from y 9 to 13.
void Bulb(QPainter& p, const QColor& glass) {
    p.setPen(QColor(80, 80, 80));
    p.setBrush(glass);
    p.drawEllipse(QRectF(4, 1, 8, 8));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(6, 9, 4, 4));
}

void QuestionMark(QPainter& p, const QRectF& box, const QColor& colour) {
    QFont f = p.font();
    // The glyph's pixel size equals the box height, so in the 15-high box the mark fills the
    // picture's height.
    f.setPixelSize(int(box.height()));
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, "?");
}

void Draw(QPainter& p, int id) {
    // With antialiasing on, a 1-wide pen at a .5 coordinate covers one pixel row instead of
    // blurring over two.
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
        case kCmdLoadMesh: {  // an open folder
            p.setPen(QColor(120, 90, 0));
            p.setBrush(QColor(240, 200, 60));
            p.drawRect(QRectF(1, 4, 12, 9));
            p.setBrush(QColor(255, 225, 110));
            p.drawPolygon(QPolygonF({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
            break;
        }
        case kCmdSaveMesh: {  // a diskette
            p.setPen(QColor(20, 40, 110));
            p.setBrush(QColor(50, 80, 180));
            p.drawRect(QRectF(1.5, 1.5, 13, 12));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4, 2, 8, 5));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(4.5, 9, 7, 4.5));
            break;
        }
        case kCmdSaveTiff: {  // a picture with hills and a sun
            p.setPen(QColor(60, 60, 60));
            p.setBrush(QColor(170, 210, 255));
            p.drawRect(QRectF(1.5, 2.5, 13, 10));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 150, 60));
            p.drawPolygon(QPolygonF({{2, 12}, {6, 6}, {9, 10}, {11, 8}, {14, 12}}));
            p.setBrush(QColor(250, 210, 0));
            p.drawEllipse(QRectF(10, 3.5, 3, 3));
            break;
        }
        case kCmdMakeMovie: {  // a film strip
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 40, 40));
            p.drawRect(QRectF(1, 2, 14, 11));
            p.setBrush(Qt::white);
            // Holes at x 2, 5, 8, 11 and 14, one row along the top edge and one along the bottom.
            for (int x = 2; x < 15; x += 3) {
                p.drawRect(QRectF(x, 3, 1.5, 1.5));
                p.drawRect(QRectF(x, 10.5, 1.5, 1.5));
            }
            p.setBrush(QColor(130, 180, 240));
            p.drawRect(QRectF(2.5, 5.5, 5, 4));
            p.drawRect(QRectF(8.5, 5.5, 5, 4));
            break;
        }
        case kCmdEnableLighting:
            Bulb(p, QColor(255, 230, 70));
            break;
        case kCmdAddLight:
            Bulb(p, QColor(255, 230, 70));
            // A green plus in the lower right, over the bulb's base.
            p.setPen(QPen(QColor(0, 140, 0), 2));
            p.drawLine(QLineF(12, 11, 16, 11));
            p.drawLine(QLineF(14, 9, 14, 13));
            break;
        case kCmdDeleteAllLights:
            Bulb(p, QColor(200, 200, 200));
            p.setPen(QPen(QColor(210, 0, 0), 2));
            p.drawLine(QLineF(2, 2, 14, 13));
            p.drawLine(QLineF(14, 2, 2, 13));
            break;
        case kCmdShowLights:  // a lamp with rays
            p.setPen(QPen(QColor(230, 170, 0), 1.2));
            // Eight rays at 45° steps, each running from radius 4.5 to 7 around (8, 7.5); save and
            // restore keep the turns from adding up.
            for (int a = 0; a < 8; ++a) {
                p.save();
                p.translate(8, 7.5);
                p.rotate(45 * a);
                p.drawLine(QLineF(4.5, 0, 7, 0));
                p.restore();
            }
            p.setPen(QColor(160, 110, 0));
            p.setBrush(QColor(255, 230, 70));
            p.drawEllipse(QRectF(4.5, 4, 7, 7));
            break;
        case kCmdGlossAmbient: {  // a glossy ball
            // The highlight is centred up and left of the ball's middle, and fades from white to
            // dark blue at radius 7.
            QRadialGradient g(QPointF(6, 5), 7);
            g.setColorAt(0, Qt::white);
            g.setColorAt(0.4, QColor(120, 150, 230));
            g.setColorAt(1, QColor(20, 30, 90));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(QRectF(1.5, 1, 13, 13));
            break;
        }
        case kCmdOrientationSpin: {  // a turning arrow
            p.setPen(QPen(QColor(30, 90, 170), 2));
            p.setBrush(Qt::NoBrush);
            // Qt's angles are in sixteenths of a degree, so the arc starts at 30° and spans 280°,
            // leaving an 80° gap on the right; the arrowhead sits near the arc's start in the
            // upper right.
            p.drawArc(QRectF(2.5, 2.5, 11, 10), 30 * 16, 280 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 90, 170));
            p.drawPolygon(QPolygonF({{10, 0.5}, {15, 3.5}, {10, 6.5}}));
            break;
        }
        case kCmdCurrentSlice:  // a slab
            p.setPen(QColor(0, 0, 120));
            p.setBrush(QColor(90, 120, 255));
            p.drawPolygon(QPolygonF({{1, 10}, {6, 4}, {15, 4}, {10, 10}}));
            p.setBrush(QColor(40, 60, 200));
            p.drawPolygon(QPolygonF({{1, 10}, {10, 10}, {10, 12}, {1, 12}}));
            break;
        case kCmdCurrentPoint:  // cross-hairs
            p.setPen(QPen(QColor(200, 0, 0), 1.5));
            p.drawLine(QLineF(8, 1, 8, 14));
            p.drawLine(QLineF(1, 7.5, 15, 7.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(4.5, 4, 7, 7));
            break;
        case kCmdPointsOnly:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 40, 40));
            // Rows at y 2, 6, 10 and 14; (y / 4) % 2 * 2 shifts every second row by 2, so dots
            // fall at x 2, 6, 10, 14 and at 4, 8, 12 in turn.
            for (int y = 2; y < 15; y += 4)
                for (int x = 2 + (y / 4) % 2 * 2; x < 16; x += 4)
                    p.drawEllipse(QRectF(x - 1, y - 1, 2, 2));
            break;
        case kCmdSmoothShaded: {
            QLinearGradient g(0, 0, 16, 15);
            g.setColorAt(0, QColor(250, 250, 250));
            g.setColorAt(1, QColor(60, 60, 140));
            p.setPen(QColor(40, 40, 90));
            p.setBrush(g);
            p.drawPolygon(QPolygonF({{8, 1}, {15, 14}, {1, 14}}));
            break;
        }
        case kCmdHowToInteract:  // a mouse and a question
            p.setPen(QColor(60, 60, 60));
            p.setBrush(QColor(230, 230, 230));
            p.drawRoundedRect(QRectF(1, 3, 7, 11), 3, 3);
            // The line splits the mouse's top into two buttons.
            p.drawLine(QLineF(4.5, 3, 4.5, 7));
            QuestionMark(p, QRectF(7, 0, 9, 15), QColor(0, 0, 160));
            break;
        case kCmdHowToUseLights:
            // The bulb is drawn at three quarters of its size toward the top-left; the transform
            // is reset so the question mark keeps its full size.
            p.scale(0.75, 0.75);
            Bulb(p, QColor(255, 230, 70));
            p.resetTransform();
            QuestionMark(p, QRectF(7, 0, 9, 15), QColor(0, 0, 160));
            break;
        case kCmdHelpFromWww: {  // a globe
            p.setPen(QColor(0, 70, 140));
            p.setBrush(QColor(120, 190, 250));
            p.drawEllipse(QRectF(1.5, 1, 13, 13));
            p.setBrush(Qt::NoBrush);
            // A narrower ellipse for a meridian and a line for the equator.
            p.drawEllipse(QRectF(5, 1, 6, 13));
            p.drawLine(QLineF(1.5, 7.5, 14.5, 7.5));
            break;
        }
        default:
            break;
    }
}

}  // namespace

QIcon ViewerButtonPicture(int commandId) {
    QPixmap picture(kWidth, kHeight);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    Draw(p, commandId);
    // Painting ends before the pixmap is handed to the icon.
    p.end();
    return QIcon(picture);
}

}  // namespace sulcan
