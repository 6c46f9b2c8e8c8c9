// What the rows under an answer ask of C++: the generated picture's display, copy and save.
#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
struct GeneratedImage;

/// @brief The image result's helpers (main thread).
class AnswerRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AnswerRows *create(QQmlEngine *, QJSEngine *);

    /// The rows under the running answer: what it read and cited so far, and the search-paused
    /// notice while its web search is paused (AnswerRowsLogic::describe).
    Q_INVOKABLE static QVariantMap liveRows(QObject *viewModel);
    /// The address of a logo image of the build; empty when it carries none.
    Q_INVOKABLE static QString logoSource(const QString &asset);
    /// A data address of the mail application's icon, looked up once; empty when there is none.
    Q_INVOKABLE static QString mailIconSource();
    /// The file name the save dialog starts with.
    Q_INVOKABLE static QString defaultImageFileName();
    /// A data address of the turn's picture for an Image; empty when the turn has none.
    Q_INVOKABLE static QString imageSource(QObject *viewModel, const QString &turnID);
    /// Puts the turn's picture on the clipboard in place of what was there.
    Q_INVOKABLE static bool copyImage(QObject *viewModel, const QString &turnID);
    /// The save dialog is about to show: the panel stays up while it has the keyboard.
    Q_INVOKABLE static void beginImageSave();
    /// The save dialog closed: when accepted, writes the picture's bytes to `file`; the panel
    /// takes the keyboard back either way. The sentence to show when writing failed, else "".
    Q_INVOKABLE static QString finishImageSave(QObject *viewModel, const QString &turnID, bool accepted, const QUrl &file);

private:
    explicit AnswerRows(QObject *parent = nullptr);
};
