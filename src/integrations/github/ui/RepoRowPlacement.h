// Places the parts of a GitHub row of the repository browser, and centres glyphs for its headers.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// @brief Places a GitHub row's line, as a row layout inset by 16 and 11 would place it.
///
/// The line (RepoBrowserRow) names its parts: the symbol, the name, the owner, the badges, the
/// description, the language, the chevron and the spinner; those it lacks are skipped. Sizes are
/// rounded up to whole pixels and items centred on their line at whole pixels; the description
/// takes the room the spacer of at least 8 leaves and elides what does not fit. Done here rather
/// than in the row's script, which wrote and read some thirty places and sizes through the script's
/// object wrappers in every row.
class RepoRowPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// Where anchors.centerIn puts the middle of an item `size` long.
    Q_INVOKABLE double middle(double size) const;

    /// Places the parts of `line` and returns the line's height. The description and language
    /// show only when they have a text, the chevron only while the repository is not being cloned.
    /// The description's natural size is given, as it was read before it was given a width.
    Q_INVOKABLE double place(QQuickItem *line, bool hasDescription, bool hasLanguage, bool cloning,
        double descriptionWidth, double descriptionHeight) const;
};
