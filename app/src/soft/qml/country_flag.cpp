/*
 * Paints small country flags from a built-in table of vector drawings, one per supported code,
 * authored in a 26 × 18 unit space. Each drawing is a field colour plus a list of shapes, and
 * paintShape interprets each shape's numbers according to its kind. A shape of kind flag paints
 * another code's drawing scaled into a sub-rectangle, so paintShape and paintFlag call each other.
 * CountryFlagItem scales its own size to the unit space, clips to rounded corners and asks
 * paintCountryFlag to draw its code.
 */
#include "country_flag.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <span>
#include <vector>

namespace keln {
namespace {

// The unit space every drawing is authored in; the item and nested flags scale from it, so a 52 ×
// 36 item doubles every coordinate.
constexpr qreal flagWidth = 26;
constexpr qreal flagHeight = 18;
constexpr qreal cornerRadius = 3;
// The field of a code without a table entry, which is then painted with no shapes at all.
constexpr QRgb placeholderColour = 0xFFC4CCC7;

// One element of a drawing, in 26 × 18 units. The meaning of `v` follows the
// kind: rect x, y, w, h; disc cx, cy, r; pie cx, cy, r, start°, span°; line
// x1, y1, x2, y2, width; dots x0, y0, step, r, rows, columns; star cx, cy,
// r, points, turn°; polygon the points; flag x, y, w, h of another code's
// drawing.
enum class Kind { rect, disc, pie, line, dots, star, polygon, flag };

// Unused slots of v stay zero. points is a non-owning view, so it must refer to arrays that
// outlive the table, as the namespace-scope mapleLeaf and rhombus do; code is read only for
// Kind::flag.
struct Shape {
    Kind kind;
    QRgb colour;
    std::array<qreal, 6> v{};
    std::span<const QPointF> points{};
    const char* code = nullptr;
};

// The field fills the whole 26 × 18 first, then the shapes paint in order, each over the ones
// before; several codes may share one drawing.
struct Flag {
    std::vector<QString> codes;
    QRgb field;
    std::vector<Shape> shapes;
};

Shape rect(QRgb c, qreal x, qreal y, qreal w, qreal h) { return {Kind::rect, c, {x, y, w, h}}; }
Shape disc(QRgb c, qreal x, qreal y, qreal r) { return {Kind::disc, c, {x, y, r}}; }
Shape pie(QRgb c, qreal x, qreal y, qreal r, qreal start, qreal span) { return {Kind::pie, c, {x, y, r, start, span}}; }
Shape line(QRgb c, qreal x1, qreal y1, qreal x2, qreal y2, qreal width) { return {Kind::line, c, {x1, y1, x2, y2, width}}; }
// Rows and columns travel as qreal in v and are truncated back to int by paintShape.
Shape dots(QRgb c, qreal x, qreal y, qreal step, qreal r, int rows, int columns)
{
    return {Kind::dots, c, {x, y, step, r, qreal(rows), qreal(columns)}};
}
Shape star(QRgb c, qreal x, qreal y, qreal r, int points, qreal turn = 0) { return {Kind::star, c, {x, y, r, qreal(points), turn}}; }
Shape polygon(QRgb c, std::span<const QPointF> points) { return {Kind::polygon, c, {}, points}; }
// The colour stays 0 and is unused, since the nested drawing brings its own field and shapes.
Shape flag(const char* code, qreal x, qreal y, qreal w, qreal h) { return {Kind::flag, 0, {x, y, w, h}, {}, code}; }

// Three equal bands, across or down.
constexpr qreal third = flagWidth / 3;

// Outline in flag units; drawPolygon closes it by joining the last point to the first.
const QPointF mapleLeaf[] = {
    {13, 4.2},     {13.9, 5.9},   {15, 5.4},     {14.6, 8.2},   {16.4, 6.9},  {16.8, 7.8},  {18, 7.6},
    {17.6, 9.2},   {18.2, 9.6},   {15.6, 11.6},  {15.9, 12.4},  {13.3, 12.1}, {13.3, 14.2}, {12.7, 14.2},
    {12.7, 12.1},  {10.1, 12.4},  {10.4, 11.6},  {7.8, 9.6},    {8.4, 9.2},   {8, 7.6},     {9.2, 7.8},
    {9.6, 6.9},    {11.4, 8.2},   {11, 5.4},     {12.1, 5.9}};
const QPointF rhombus[] = {{2.2, 9}, {13, 1.9}, {23.8, 9}, {13, 16.1}};

// A function-local static, so the lambda builds the table once, on the first call, even with
// concurrent first callers, and later calls return that same table.
const std::vector<Flag>& flags()
{
    constexpr QRgb white = 0xFFFFFFFF;
    constexpr QRgb black = 0xFF000000;
    static const std::vector<Flag> table = [] {
        std::vector<Flag> t;
        std::vector<Shape> us;
        // Seven stripes of height 18/13 at every second slot: i = 0 gives y 0, i = 6 gives y ≈
        // 16.6, so the last ends exactly at 18.
        for (int i = 0; i < 7; ++i)
            us.push_back(rect(0xFFB22234, 0, 2 * i * flagHeight / 13, flagWidth, flagHeight / 13));
        us.push_back(rect(0xFF3C3B6E, 0, 0, 11, 9.7));
        // Thirty dots, 5 rows × 6 columns, centred from (1, 1) in steps of 1.8: the last sits at
        // (10, 8.2), inside the 11 × 9.7 canton.
        us.push_back(dots(white, 1, 1, 1.8, 0.3, 5, 6));
        t.push_back({{"US"}, white, us});
        // Both codes are listed, so find returns this entry for either of them.
        t.push_back({{"GB", "UK"}, 0xFF012169,
                     {line(white, 0, 0, 26, 18, 4.3), line(white, 0, 18, 26, 0, 4.3),
                      line(0xFFC8102E, 0, 0, 26, 18, 1.6), line(0xFFC8102E, 0, 18, 26, 0, 1.6),
                      rect(white, 10, 0, 6, 18), rect(white, 0, 6, 26, 6),
                      rect(0xFFC8102E, 11.3, 0, 3.4, 18), rect(0xFFC8102E, 0, 7.3, 26, 3.4)}});
        t.push_back({{"DE"}, black, {rect(0xFFDD0000, 0, 6, 26, 6), rect(0xFFFFCE00, 0, 12, 26, 6)}});
        t.push_back({{"FR"}, white, {rect(0xFF002654, 0, 0, third, 18), rect(0xFFCE1126, 2 * third, 0, third, 18)}});
        t.push_back({{"NL"}, white, {rect(0xFFAE1C28, 0, 0, 26, 6), rect(0xFF21468B, 0, 12, 26, 6)}});
        t.push_back({{"IT"}, white, {rect(0xFF009246, 0, 0, third, 18), rect(0xFFCE2B37, 2 * third, 0, third, 18)}});
        t.push_back({{"ES"}, 0xFFF1BF00, {rect(0xFFAA151B, 0, 0, 26, 4.5), rect(0xFFAA151B, 0, 13.5, 26, 4.5)}});
        t.push_back({{"AT"}, 0xFFC8102E, {rect(white, 0, 6, 26, 6)}});
        t.push_back({{"PL"}, white, {rect(0xFFDC143C, 0, 9, 26, 9)}});
        t.push_back({{"UA"}, 0xFF0057B7, {rect(0xFFFFD700, 0, 9, 26, 9)}});
        t.push_back({{"CH"}, 0xFFDA291C, {rect(white, 11.31, 3.375, 3.375, 11.25), rect(white, 7.375, 7.31, 11.25, 3.375)}});
        // Nordic crosses at their official proportions.
        t.push_back({{"SE"}, 0xFF006AA7, {rect(0xFFFECC02, 8.125, 0, 3.25, 18), rect(0xFFFECC02, 0, 7.2, 26, 3.6)}});
        t.push_back({{"FI"}, white, {rect(0xFF002F6C, 7.22, 0, 4.33, 18), rect(0xFF002F6C, 0, 6.55, 26, 4.9)}});
        t.push_back({{"NO"}, 0xFFBA0C2F,
                     {rect(white, 7.09, 0, 4.73, 18), rect(white, 0, 6.75, 26, 4.5), rect(0xFF00205B, 8.27, 0, 2.36, 18),
                      rect(0xFF00205B, 0, 7.875, 26, 2.25)}});
        t.push_back({{"DK"}, 0xFFC8102E, {rect(white, 8.43, 0, 2.81, 18), rect(white, 0, 7.71, 26, 2.57)}});
        t.push_back({{"IE"}, white, {rect(0xFF169B62, 0, 0, third, 18), rect(0xFFFF883E, 2 * third, 0, third, 18)}});
        t.push_back({{"JP"}, white, {disc(0xFFBC002D, 13, 9, 5.4)}});
        std::vector<Shape> sg{rect(0xFFEF3340, 0, 0, 26, 9), disc(white, 5.2, 4.5, 3), disc(0xFFEF3340, 6.3, 4.5, 2.75)};
        // Five stars on a circle of radius 1.5 around (8.7, 4.5), 72° apart, the first straight
        // above the centre because the angle starts at −90°.
        for (int i = 0; i < 5; ++i) {
            const qreal a = qDegreesToRadians(-90.0 + 72 * i);
            sg.push_back(star(white, 8.7 + 1.5 * qCos(a), 4.5 + 1.5 * qSin(a), 0.55, 5));
        }
        t.push_back({{"SG"}, white, sg});
        t.push_back({{"KR"}, white,
                     {disc(0xFF0047A0, 13, 9, 4.5), pie(0xFFCD2E3A, 13, 9, 4.5, 0, 180), disc(0xFFCD2E3A, 10.75, 9, 2.25),
                      disc(0xFF0047A0, 15.25, 9, 2.25), line(black, 7.14, 3.38, 5.66, 5.52, 2),
                      line(black, 18.86, 3.38, 20.34, 5.52, 2), line(black, 5.66, 12.48, 7.14, 14.62, 2),
                      line(black, 20.34, 12.48, 18.86, 14.62, 2)}});
        std::vector<Shape> hk;
        // The same five-point ring as above, with discs of radius 1.75 on a circle of radius 2
        // around the centre.
        for (int i = 0; i < 5; ++i) {
            const qreal a = qDegreesToRadians(-90.0 + 72 * i);
            hk.push_back(disc(white, 13 + 2 * qCos(a), 9 + 2 * qSin(a), 1.75));
        }
        t.push_back({{"HK"}, 0xFFDE2910, hk});
        t.push_back({{"IN"}, white,
                     {rect(0xFFFF9933, 0, 0, 26, 6), rect(0xFF138808, 0, 12, 26, 6), disc(0xFF000080, 13, 9, 2.6),
                      disc(white, 13, 9, 2.1), disc(0xFF000080, 13, 9, 0.6)}});
        t.push_back({{"KZ"}, 0xFF00AFCA, {disc(0xFFFEC50C, 14, 7.8, 3), rect(0xFFFEC50C, 1.2, 0.9, 1.3, 16.2)}});
        t.push_back({{"TR"}, 0xFFE30A17,
                     {disc(white, 9.4, 9, 4.5), disc(0xFFE30A17, 10.55, 9, 3.6), star(white, 14.5, 9, 2.25, 5, 180)}});
        t.push_back({{"AE"}, white,
                     {rect(0xFF00732F, 0, 0, 26, 6), rect(black, 0, 12, 26, 6), rect(0xFFFF0000, 0, 0, 6.5, 18)}});
        t.push_back({{"CA"}, white,
                     {rect(0xFFD52B1E, 0, 0, 6.5, 18), rect(0xFFD52B1E, 19.5, 0, 6.5, 18), polygon(0xFFD52B1E, mapleLeaf)}});
        t.push_back({{"BR"}, 0xFF009C3B, {polygon(0xFFFFDF00, rhombus), disc(0xFF002776, 13, 9, 3.9)}});
        // The nested GB drawing is scaled by 13/26 and 9/18, both 0.5, into the top-left quarter.
        t.push_back({{"AU"}, 0xFF012169,
                     {flag("GB", 0, 0, 13, 9), star(white, 6.5, 13.5, 1.9, 7), star(white, 19.5, 14.9, 0.95, 7),
                      star(white, 16.3, 7.9, 0.95, 7), star(white, 19.5, 3, 0.95, 7), star(white, 22.5, 7, 0.95, 7),
                      star(white, 20.8, 9.6, 0.55, 5)}});
        return t;
    }();
    return table;
}

// Linear search for the first entry listing the code; the pointer refers into the static table and
// stays valid for the program's life, and it is null when no entry matches.
const Flag* find(const QString& code)
{
    for (const Flag& each : flags()) {
        if (std::find(each.codes.begin(), each.codes.end(), code) != each.codes.end())
            return &each;
    }
    return nullptr;
}

// Returns 2 × points vertices alternating between r and the inner radius, 180/points degrees
// apart: a five-pointed star has 10 vertices 36° apart, the first at the top unless turned.
QPolygonF starPolygon(QPointF centre, qreal r, int points, qreal turn)
{
    // Inner radius of a regular star; 0.38 is the five-pointed one's.
    const qreal inner = points == 5 ? r * 0.382 : r * 0.5;
    QPolygonF p;
    for (int i = 0; i < 2 * points; ++i) {
        const qreal a = qDegreesToRadians(-90.0 + turn + 180.0 * i / points);
        const qreal radius = i % 2 ? inner : r;
        p << centre + QPointF(radius * qCos(a), radius * qSin(a));
    }
    return p;
}

// Declared ahead because a shape of kind flag paints a whole nested drawing.
void paintFlag(QPainter& painter, const Flag* flag);

void paintShape(QPainter& painter, const Shape& s)
{
    const auto& v = s.v;
    // Resets the pen on every shape, since a line leaves its own pen set, which would otherwise
    // outline the filled shapes that follow.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(s.colour));
    switch (s.kind) {
    case Kind::rect: painter.drawRect(QRectF(v[0], v[1], v[2], v[3])); break;
    case Kind::disc: painter.drawEllipse(QPointF(v[0], v[1]), v[2], v[2]); break;
    case Kind::pie:
        // QPainter takes sixteenths of a degree, truncated here; a span of 180 from 0 fills the
        // upper half of the disc.
        painter.drawPie(QRectF(v[0] - v[2], v[1] - v[2], 2 * v[2], 2 * v[2]), int(v[3] * 16), int(v[4] * 16));
        break;
    case Kind::line:
        // Flat caps keep each stroke ending at its points instead of running past them.
        painter.setPen(QPen(QColor::fromRgba(s.colour), v[4], Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
        break;
    case Kind::dots:
        for (int row = 0; row < int(v[4]); ++row) {
            for (int column = 0; column < int(v[5]); ++column)
                painter.drawEllipse(QPointF(v[0] + v[2] * column, v[1] + v[2] * row), v[3], v[3]);
        }
        break;
    case Kind::star: painter.drawPolygon(starPolygon(QPointF(v[0], v[1]), v[2], int(v[3]), v[4])); break;
    case Kind::polygon: painter.drawPolygon(s.points.data(), int(s.points.size())); break;
    case Kind::flag:
        // Save and restore keep the translate and scale from reaching the shapes painted after the
        // nested flag.
        painter.save();
        painter.translate(v[0], v[1]);
        painter.scale(v[2] / flagWidth, v[3] / flagHeight);
        // A code missing from the table paints the placeholder in that sub-rectangle.
        paintFlag(painter, find(QString::fromLatin1(s.code)));
        painter.restore();
        break;
    }
}

void paintFlag(QPainter& painter, const Flag* flag)
{
    painter.save();
    // Intersecting with the clip already set keeps a nested drawing inside its own rectangle and
    // inside the item's rounded corners.
    painter.setClipRect(QRectF(0, 0, flagWidth, flagHeight), Qt::IntersectClip);
    painter.fillRect(QRectF(0, 0, flagWidth, flagHeight), QColor::fromRgba(flag ? flag->field : placeholderColour));
    if (flag) {
        for (const Shape& shape : flag->shapes)
            paintShape(painter, shape);
    }
    painter.restore();
}

} // namespace

// Unknown and empty codes reach paintFlag as null and get the placeholder.
void paintCountryFlag(QPainter& painter, const QString& code)
{
    paintFlag(painter, find(code));
}

bool hasCountryFlag(const QString& code)
{
    return find(code) != nullptr;
}

CountryFlagItem::CountryFlagItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    // Without a size set by QML, the item is one logical pixel per flag unit.
    setImplicitSize(flagWidth, flagHeight);
    setAntialiasing(true);
}

void CountryFlagItem::setCountryCode(const QString& code)
{
    // An unchanged code neither signals nor repaints.
    if (code == _code)
        return;
    _code = code;
    emit countryCodeChanged();
    update();
}

void CountryFlagItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // A 52 × 36 item scales by 2 in both directions; a 26 × 26 item stretches the drawing
    // vertically by 26/18.
    painter->scale(width() / flagWidth, height() / flagHeight);
    QPainterPath rounded;
    // The corner radius is in flag units and scales with them, so a size off the 26 × 18
    // proportion gives elliptical corners.
    rounded.addRoundedRect(QRectF(0, 0, flagWidth, flagHeight), cornerRadius, cornerRadius);
    painter->setClipPath(rounded);
    paintCountryFlag(*painter, _code);
}

} // namespace keln
