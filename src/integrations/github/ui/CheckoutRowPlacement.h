// Places the parts of a checkout row of the repository browser.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

/// @brief Places a checkout row's parts, as a row layout inset by 16 and 10 would place them.
///
/// The row (LocalReposList) names its parts; those it lacks are skipped. The branch badge (with its
/// symbol and name) shows only on a branch and the Use slot only off the active checkout. Sizes are rounded up to
/// whole pixels and items centred on their line at whole pixels, the text column taking the room
/// the trailing buttons leave; a name or folder too long for that room is narrowed to it (and
/// elides). Done here rather than in the row's script: a row's first frame wrote some thirty
/// places and read as many sizes through the script's object wrappers.
class CheckoutRowPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// Places the parts of `row` and returns the row's height. `active`: the checkout the tools
    /// work in (no Use button); `hasBranch`: it shows its branch badge. The natural sizes of the
    /// name, the folder and the Use stand-in's label are given, as they were read before either
    /// text was given a width.
    Q_INVOKABLE double place(QQuickItem *row, bool active, bool hasBranch, double nameWidth, double nameHeight,
        double folderWidth, double folderHeight, double labelWidth, double labelHeight) const;
};
