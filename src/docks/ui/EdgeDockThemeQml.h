// The dock kit's theme and palette as QML singletons: `EdgeDockTheme` (revision, accent, conceal)
// and `EdgeDockPalette` (inks, eases, backdrop, note colours).
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief The theme the dock screens bind to; `accent` is read again whenever `revision` changes.
class EdgeDockThemeQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EdgeDockTheme)
    QML_SINGLETON
    /// Grows by one for every dock-settings notice.
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    /// The current accent colour (amber when the stored name is no accent).
    Q_PROPERTY(QColor accent READ accent NOTIFY revisionChanged)
    /// The current accent's raw name.
    Q_PROPERTY(QString accentName READ accentName NOTIFY revisionChanged)

public:
    static EdgeDockThemeQml *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] qint64 revision() const;
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] QString accentName() const;
    /// Slides the dock of this kind ("todos", "schedule") out.
    Q_INVOKABLE void conceal(const QString &kind) const;
    /// Control+Return (or Enter) submits a dock text field.
    Q_INVOKABLE bool isSubmitKey(int key, int modifiers) const;

Q_SIGNALS:
    void revisionChanged();

private:
    EdgeDockThemeQml();
};

/// @brief The fixed dock palette for QML.
class EdgeDockPaletteQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EdgeDockPalette)
    QML_SINGLETON
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)
    Q_PROPERTY(QColor restInk READ restInk CONSTANT)
    Q_PROPERTY(QColor ring READ ring CONSTANT)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText CONSTANT)
    Q_PROPERTY(QColor mutedText READ mutedText CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
    Q_PROPERTY(QColor hoverInk READ hoverInk CONSTANT)
    Q_PROPERTY(QColor strongText READ strongText CONSTANT)
    Q_PROPERTY(QColor primaryText READ primaryText CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor warningRed READ danger CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor steel READ steel CONSTANT)
    /// Bezier control points [x1, y1, x2, y2, 1, 1] for Easing.BezierSpline, and durations in ms.
    Q_PROPERTY(QVariantList quickCurve READ quickCurve CONSTANT)
    Q_PROPERTY(int quickDuration READ quickDuration CONSTANT)
    Q_PROPERTY(QVariantList standardCurve READ quickCurve CONSTANT)
    Q_PROPERTY(int standardDuration READ standardDuration CONSTANT)
    Q_PROPERTY(QVariantList slowCurve READ slowCurve CONSTANT)
    Q_PROPERTY(int slowDuration READ slowDuration CONSTANT)
    /// Stops of the overlay backdrop and of the card's glass fill: lists of { position, color }.
    Q_PROPERTY(QVariantList backdrop READ backdrop CONSTANT)
    Q_PROPERTY(QVariantList glassFill READ glassFill CONSTANT)

public:
    static EdgeDockPaletteQml *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QColor hairline() const;
    [[nodiscard]] QColor restInk() const;
    [[nodiscard]] QColor ring() const;
    [[nodiscard]] QColor tertiaryText() const;
    [[nodiscard]] QColor mutedText() const;
    [[nodiscard]] QColor secondaryText() const;
    [[nodiscard]] QColor hoverInk() const;
    [[nodiscard]] QColor strongText() const;
    [[nodiscard]] QColor primaryText() const;
    [[nodiscard]] QColor danger() const;
    [[nodiscard]] QColor green() const;
    [[nodiscard]] QColor steel() const;
    [[nodiscard]] QVariantList quickCurve() const;
    [[nodiscard]] int quickDuration() const;
    [[nodiscard]] int standardDuration() const;
    [[nodiscard]] QVariantList slowCurve() const;
    [[nodiscard]] int slowDuration() const;
    [[nodiscard]] QVariantList backdrop() const;
    [[nodiscard]] QVariantList glassFill() const;

    Q_INVOKABLE QString noteName(qint64 index) const;
    Q_INVOKABLE QColor noteColor(qint64 index) const;
    Q_INVOKABLE bool noteIsTinted(qint64 index) const;

private:
    EdgeDockPaletteQml() = default;
};
