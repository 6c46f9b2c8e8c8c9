/*
 * Maps the stored accent name to a case and each case to its label and colour, and supplies the
 * fixed colours, timing curves and gradient stops of the docks. Settings text goes through
 * fromRawValue(), which compares it with rawValue() of each listed case, so one switch serves both
 * directions. The note colours reuse accent colours, picked by an index that position() first
 * folds into range. The lists are built on first use and handed out by const reference.
 */
#include "docks/EdgeDockAccent.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

using namespace Qt::StringLiterals;

const QList<EdgeDockAccent> &EdgeDockAccent::allCases()
{
    static const QList<EdgeDockAccent> cases { amber, coral, rose, violet, blue, teal, green, graphite };
    return cases;
}

// A new accent must join allCases() as well as the switches: a case missing from the list is not
// found here, and current() then answers amber for it.
std::optional<EdgeDockAccent> EdgeDockAccent::fromRawValue(const QString &raw)
{
    for (const EdgeDockAccent accent : allCases()) {
        if (accent.rawValue() == raw)
            return accent;
    }
    return std::nullopt;
}

EdgeDockAccent EdgeDockAccent::current(const Settings &settings)
{
    return fromRawValue(settings.value(SettingsKeys::edgeDockAccent)).value_or(amber);
}

EdgeDockAccent EdgeDockAccent::current()
{
    return current(Settings::shared());
}

QString EdgeDockAccent::rawValue() const
{
    switch (m_value) {
    case amber:
        return u"amber"_s;
    case coral:
        return u"coral"_s;
    case rose:
        return u"rose"_s;
    case violet:
        return u"violet"_s;
    case blue:
        return u"blue"_s;
    case teal:
        return u"teal"_s;
    case green:
        return u"green"_s;
    case graphite:
        break;
    }
    // Graphite leaves the switch by break, so this return serves it and also ends the function for
    // the compiler. With no default label, compilers that check enum switches can warn about an
    // unhandled case.
    return u"graphite"_s;
}

QString EdgeDockAccent::label() const
{
    QString raw = rawValue();
    // Indexing the first character needs a non-empty string, which each path of rawValue()
    // returns; "teal" becomes "Teal".
    raw[0] = raw[0].toUpper();
    return raw;
}

QColor EdgeDockAccent::color() const
{
    switch (m_value) {
    case amber:
        return QColor(240, 162, 104);
    case coral:
        return QColor(236, 130, 118);
    case rose:
        return QColor(226, 130, 176);
    case violet:
        return QColor(167, 139, 250);
    case blue:
        return QColor(124, 169, 240);
    case teal:
        return QColor(95, 199, 192);
    case green:
        return QColor(116, 179, 148);
    case graphite:
        break;
    }
    return QColor(232, 228, 222);
}

namespace EdgeDockPalette {

QColor whiteOpacity(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QColor hairline() { return whiteOpacity(0.12); }
QColor restInk() { return whiteOpacity(0.28); }
QColor ring() { return whiteOpacity(0.30); }
QColor tertiaryText() { return whiteOpacity(0.35); }
QColor mutedText() { return whiteOpacity(0.40); }
QColor secondaryText() { return whiteOpacity(0.45); }
QColor hoverInk() { return whiteOpacity(0.72); }
QColor strongText() { return whiteOpacity(0.90); }
QColor primaryText() { return whiteOpacity(0.95); }
// The same RGB values as the coral accent, but written out separately, so a change to that accent
// leaves this colour alone. The same holds for green() and the green accent.
QColor danger() { return QColor(236, 130, 118); }
QColor green() { return QColor(116, 179, 148); }
QColor steel() { return QColor(124, 155, 212); }
QColor edgeDockWarningRed() { return danger(); }

EdgeDockEase quickEase() { return { 0.22, 1, 0.36, 1, 140 }; }
EdgeDockEase standardEase() { return { 0.22, 1, 0.36, 1, 240 }; }
EdgeDockEase slowEase() { return { 0.16, 1, 0.30, 1, 340 }; }
EdgeDockEase edgeDockEase() { return standardEase(); }
EdgeDockEase edgeDockHoverEase() { return quickEase(); }

const QList<EdgeDockGradientStop> &backdrop()
{
    // The f suffix keeps the divisions in floating point; 5 / 255 in integers would be 0.
    static const QList<EdgeDockGradientStop> stops { { 0, QColor::fromRgbF(5 / 255.f, 6 / 255.f, 7 / 255.f, 0.94f) },
        { 0.2, QColor::fromRgbF(8 / 255.f, 9 / 255.f, 10 / 255.f, 0.88f) },
        { 1, QColor::fromRgbF(18 / 255.f, 19 / 255.f, 20 / 255.f, 0.76f) } };
    return stops;
}

const QList<EdgeDockGradientStop> &glassFill()
{
    static const QList<EdgeDockGradientStop> stops { { 0, QColor::fromRgbF(5 / 255.f, 6 / 255.f, 7 / 255.f, 0.97f) },
        { 0.28, QColor::fromRgbF(8 / 255.f, 9 / 255.f, 10 / 255.f, 0.86f) },
        { 0.64, QColor::fromRgbF(12 / 255.f, 13 / 255.f, 14 / 255.f, 0.65f) },
        { 1, QColor::fromRgbF(18 / 255.f, 19 / 255.f, 20 / 255.f, 0.46f) } };
    return stops;
}

} // namespace EdgeDockPalette

namespace EdgeDockNotePalette {

int position(qint64 index)
{
    // The remainder takes the sign of the index: -1 gives -1, then 6, then 6, while 9 gives 2,
    // then 9, then 2. Adding after the first remainder keeps the sum between 1 and 13, so even the
    // extremes of qint64 cannot overflow.
    return int(((index % count) + count) % count);
}

QString name(qint64 index)
{
    // The order and length must match the colours in color(), since both lists are read at the
    // same position.
    static const QStringList names { u"None"_s, u"Amber"_s, u"Coral"_s, u"Violet"_s, u"Blue"_s, u"Teal"_s,
        u"Green"_s };
    return names.at(position(index));
}

bool isTinted(qint64 index)
{
    return position(index) != 0;
}

QColor color(qint64 index)
{
    static const QList<QColor> colors { EdgeDockPalette::whiteOpacity(0.3), EdgeDockAccent(EdgeDockAccent::amber).color(),
        EdgeDockAccent(EdgeDockAccent::coral).color(), EdgeDockAccent(EdgeDockAccent::violet).color(),
        EdgeDockAccent(EdgeDockAccent::blue).color(), EdgeDockAccent(EdgeDockAccent::teal).color(),
        EdgeDockAccent(EdgeDockAccent::green).color() };
    return colors.at(position(index));
}

} // namespace EdgeDockNotePalette
