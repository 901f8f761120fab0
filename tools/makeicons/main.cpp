// Draws the program's toolbar and menu icons and writes them as PNG files:
//   makeicons OUTPUT_DIR
// The pictures are simple shapes so they stay legible at 16 and 24 pixels.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <functional>

namespace {

// The shapes are laid out on a grid of 64 by 64 units. Toolbar icons use one pixel per unit, and
// the desktop icons scale the grid, so changing this value alone would shift the pictures within
// their images.
constexpr int kSize = 64;

const QColor kInk(40, 40, 60);
const QColor kBlue(40, 100, 200);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 50, 50);
const QColor kPaper(250, 248, 240);
const QColor kWood(170, 110, 60);
const QColor kGold(230, 170, 40);

QPen pen(const QColor &c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The head is two strokes of length 16 that start at the tip. Each copies the line from the tip
// back to the tail and turns it 35 degrees to one side. For the up icon, with its tip at (32, 8),
// they end near (41, 21) and (23, 21).
void arrow(QPainter &p, QPointF from, QPointF to, const QColor &c, qreal w = 7)
{
    p.setPen(pen(c, w));
    p.drawLine(from, to);
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(16);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(16);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// A small book standing upright: spine colour, body and pages.
void book(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(kInk, 2));
    p.setBrush(c);
    p.drawRoundedRect(r, 2, 2);
    // The bands take a lighter shade of the cover's own colour, so they show on any colour passed
    // in.
    p.setPen(pen(c.lighter(160), 2));
    p.drawLine(QPointF(r.left() + 3, r.top() + 6), QPointF(r.right() - 3, r.top() + 6));
    p.drawLine(QPointF(r.left() + 3, r.bottom() - 6), QPointF(r.right() - 3, r.bottom() - 6));
}

// A sheet with lines of text, used as the background of several icons.
void sheet(QPainter &p, const QRectF &r)
{
    p.setPen(pen(kInk, 2));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(pen(QColor(160, 160, 170), 2));
    // The lines stop short of the bottom edge: for the 52-high sheet starting at y 6 they fall at
    // 16, 24, 32, 40 and 48.
    for (qreal y = r.top() + 10; y < r.bottom() - 6; y += 8)
        p.drawLine(QPointF(r.left() + 7, y), QPointF(r.right() - 7, y));
}

// The size is set in pixels, not points, so the icons do not depend on the screen's resolution. Qt
// substitutes another font where this one is not installed, which changes the look of the letters.
void text(QPainter &p, const QRectF &r, const QString &s, const QColor &c, int px, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, s);
}

void reader(QPainter &p)
{
    // The e-book reader: a dark body, a light screen with lines, a button row.
    p.setPen(pen(kInk, 2));
    p.setBrush(QColor(70, 70, 80));
    p.drawRoundedRect(QRectF(12, 4, 40, 56), 6, 6);
    p.setBrush(QColor(225, 228, 215));
    p.drawRect(QRectF(17, 9, 30, 38));
    p.setPen(pen(QColor(120, 120, 120), 2));
    for (int y = 15; y < 44; y += 6)
        p.drawLine(21, y, 43, y);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(180, 180, 190));
    // The button centres fall at x 22, 32 and 42, evenly about the middle of the body.
    for (int x = 20; x <= 40; x += 10)
        p.drawEllipse(QPointF(x + 2, 53), 3, 3);
}

void sdCard(QPainter &p)
{
    QPainterPath path;
    path.moveTo(14, 6);
    path.lineTo(42, 6);
    path.lineTo(52, 16);
    path.lineTo(52, 58);
    path.lineTo(14, 58);
    path.closeSubpath();
    p.setPen(pen(kInk, 2));
    p.setBrush(kBlue);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    // The contacts start at x 19, 26, 33 and 40. The last one ends at 44, where the cut corner's
    // edge lies at y 8, just above the contact's top at 9; a wider step would push it over the
    // edge.
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(19 + i * 7, 9, 4, 10));
    text(p, QRectF(14, 26, 38, 28), QStringLiteral("SD"), Qt::white, 18);
}

// The horizontal bar is drawn in both cases and makes the minus; adding the vertical one turns it
// into a plus. The badge is centred at 46 with radius 15 and so ends at 61, inside the image.
void markIcon(QPainter &p, bool add)
{
    sheet(p, QRectF(6, 6, 40, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(add ? kGreen : kRed);
    p.drawEllipse(QPointF(46, 46), 15, 15);
    p.setPen(pen(Qt::white, 5));
    p.drawLine(38, 46, 54, 46);
    if (add)
        p.drawLine(46, 38, 46, 54);
}

void sortIcon(QPainter &p, const QString &badge, const QColor &badgeColour)
{
    // Three bars of growing length and a downward arrow.
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(26, 10 + i * 15, 12 + i * 10, 9), 2, 2);
    arrow(p, QPointF(13, 8), QPointF(13, 52), kInk, 5);
    // The badge is drawn last, over the end of the longest bar. An empty badge text skips it, and
    // the colour is then unused, which is why the plain sort icon can pass an invalid QColor.
    if (!badge.isEmpty()) {
        p.setPen(pen(kInk, 1.5));
        p.setBrush(badgeColour);
        p.drawRoundedRect(QRectF(36, 40, 26, 22), 4, 4);
        text(p, QRectF(36, 40, 26, 22), badge, Qt::white, 13);
    }
}

void enumIcon(QPainter &p, bool numbered)
{
    sheet(p, QRectF(8, 4, 48, 56));
    for (int i = 0; i < 3; ++i) {
        const QRectF row(10, 10 + i * 16, 44, 14);
        if (numbered)
            text(p, QRectF(row.left(), row.top(), 16, 14), QString::number(i + 1), kBlue, 13);
    }
    // Without numbers the sheet gets a thick red stroke across it instead.
    if (!numbered) {
        p.setPen(pen(kRed, 6));
        p.drawLine(14, 14, 50, 50);
    }
}

void gear(QPainter &p)
{
    p.save();
    p.translate(32, 32);
    p.setPen(pen(kInk, 2));
    p.setBrush(QColor(130, 140, 160));
    QPainterPath teeth;
    for (int i = 0; i < 8; ++i) {
        // Saving and restoring around each tooth keeps the rotations from adding up, so tooth i
        // stands at i * 45 degrees. The origin was moved to the centre of the image for this.
        p.save();
        p.rotate(i * 45);
        p.drawRoundedRect(QRectF(-6, -29, 12, 14), 2, 2);
        p.restore();
    }
    // The teeth reach from 15 to 29 units from the centre. The disc of radius 21 must come after
    // them to cover their inner ends.
    p.drawEllipse(QPointF(0, 0), 21, 21);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(0, 0), 8, 8);
    p.restore();
}

void qtLogo(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(65, 205, 82));
    QPainterPath path;
    path.moveTo(14, 4);
    path.lineTo(60, 4);
    path.lineTo(60, 50);
    path.lineTo(50, 60);
    path.lineTo(4, 60);
    path.lineTo(4, 14);
    path.closeSubpath();
    p.drawPath(path);
    text(p, QRectF(4, 4, 56, 56), QStringLiteral("Qt"), Qt::white, 30);
}

// Pairs an output file name with its drawing function. Each drawing gets a fresh painter, so it
// may leave pen, brush and font changed.
struct Icon
{
    const char *name;
    std::function<void(QPainter &)> draw;
};

} // namespace

// Returns 2 for wrong arguments, 1 when a directory or image cannot be written and 0 on success.
// The first failed image ends the run, and the files written before it stay.
int main(int argc, char **argv)
{
    // Must exist before anything is drawn, because fonts need a QGuiApplication even though no
    // window is opened.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: makeicons OUTPUT_DIR\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        QTextStream(stderr) << "cannot create " << out.path() << "\n";
        return 1;
    }

    const QList<Icon> icons = {
        {"shelfkeeper.png", reader},
        {"SD.png", sdCard},
        {"select.png", [](QPainter &p) { markIcon(p, true); }},
        {"unselect.png", [](QPainter &p) { markIcon(p, false); }},
        {"exit.png",
            [](QPainter &p) {
                p.setPen(pen(kInk, 2));
                p.setBrush(kWood);
                p.drawRect(QRectF(8, 6, 30, 52));
                p.setBrush(kGold);
                p.drawEllipse(QPointF(32, 34), 3, 3);
                arrow(p, QPointF(30, 32), QPointF(60, 32), kRed);
            }},
        {"config.png", gear},
        {"up.png", [](QPainter &p) { arrow(p, QPointF(32, 58), QPointF(32, 8), kBlue, 9); }},
        {"down.png", [](QPainter &p) { arrow(p, QPointF(32, 6), QPointF(32, 56), kBlue, 9); }},
        {"save.png",
            [](QPainter &p) {
                p.setPen(pen(kInk, 2));
                p.setBrush(kBlue);
                p.drawRoundedRect(QRectF(6, 6, 52, 52), 4, 4);
                p.setBrush(kPaper);
                p.drawRect(QRectF(15, 6, 34, 20));
                p.setBrush(QColor(200, 200, 210));
                p.drawRect(QRectF(16, 36, 32, 22));
                p.setBrush(kInk);
                p.drawRect(QRectF(38, 10, 6, 12));
            }},
        {"enum.png", [](QPainter &p) { enumIcon(p, true); }},
        {"unenum.png", [](QPainter &p) { enumIcon(p, false); }},
        {"sort.png", [](QPainter &p) { sortIcon(p, QString(), QColor()); }},
        {"bsort.png", [](QPainter &p) { sortIcon(p, QStringLiteral("DB"), kGreen); }},
        {"asort.png", [](QPainter &p) { sortIcon(p, QStringLiteral("all"), kRed); }},
        {"bookshelf.png",
            [](QPainter &p) {
                p.setPen(pen(kInk, 2));
                p.setBrush(kWood);
                p.drawRect(QRectF(4, 52, 56, 7));
                const QColor colours[] = {kRed, kBlue, kGreen, kGold, QColor(130, 70, 160)};
                // Odd books start 6 units lower and are 6 shorter, 32 against 38, so all five end
                // at y 52, on top of the shelf.
                for (int i = 0; i < 5; ++i)
                    book(p, QRectF(7 + i * 10.5, 14 + (i % 2) * 6, 9, 38 - (i % 2) * 6), colours[i]);
                // A magnifying glass: this action looks for the reader.
                p.setPen(pen(kInk, 4));
                // The lens is partly transparent, so the books stay visible through it.
                p.setBrush(QColor(255, 255, 255, 150));
                p.drawEllipse(QPointF(44, 20), 11, 11);
                p.drawLine(QPointF(36, 28), QPointF(26, 40));
            }},
        {"books.png",
            [](QPainter &p) {
                book(p, QRectF(6, 14, 14, 44), kRed);
                book(p, QRectF(22, 8, 14, 50), kBlue);
                p.save();
                // Moving first and turning second makes the book lean about its own top left
                // corner at (44, 12).
                p.translate(44, 12);
                p.rotate(12);
                book(p, QRectF(0, 0, 14, 46), kGreen);
                p.restore();
            }},
        {"umount.png",
            [](QPainter &p) {
                // The eject sign.
                p.setPen(Qt::NoPen);
                p.setBrush(kInk);
                QPolygonF tri;
                tri << QPointF(32, 8) << QPointF(56, 36) << QPointF(8, 36);
                p.drawPolygon(tri);
                p.drawRoundedRect(QRectF(8, 44, 48, 10), 2, 2);
            }},
        {"qticon.png", qtLogo},
        {"revert.png",
            [](QPainter &p) {
                p.setPen(pen(kBlue, 7));
                p.setBrush(Qt::NoBrush);
                // Angles are in sixteenths of a degree, counted counterclockwise from three
                // o'clock. The arc starts at the top and runs 270 degrees clockwise to nine
                // o'clock; the arrow then leaves its upper end to the left.
                p.drawArc(QRectF(12, 12, 40, 40), 90 * 16, -270 * 16);
                arrow(p, QPointF(32, 12), QPointF(18, 12), kBlue, 7);
            }},
    };

    for (const Icon &icon : icons) {
        QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it must be cleared before drawing.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        icon.draw(p);
        // Painting has to be finished before the image is saved.
        p.end();
        const QString path = out.filePath(QLatin1String(icon.name));
        if (!image.save(path, "PNG")) {
            QTextStream(stderr) << "cannot write " << path << "\n";
            return 1;
        }
    }
    QTextStream(stdout) << icons.size() << " icons written to " << out.path() << "\n";

    // The program's icon for the desktop's icon theme, drawn at each size
    // rather than scaled, beside the resources: ../../packaging/icons/N/.
    const QDir themeDir(out.absoluteFilePath(QStringLiteral("../../packaging/icons")));
    for (int size : {48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Scales the 64-unit grid to the image, by 0.75 for 48 pixels and by 4 for 256. Pen widths
        // scale with it, so the proportions stay the same.
        p.scale(size / double(kSize), size / double(kSize));
        reader(p);
        p.end();
        const QString dir = themeDir.filePath(QString::number(size));
        // The result is not looked at here; a directory that could not be made shows up as a
        // failed save just below.
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/shelfwise.png");
        if (!image.save(path, "PNG")) {
            QTextStream(stderr) << "cannot write " << path << "\n";
            return 1;
        }
    }
    QTextStream(stdout) << "desktop icons written to " << themeDir.path() << "\n";
    return 0;
}
