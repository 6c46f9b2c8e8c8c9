// The search bar's overlay texts for QML, read from the bar rules and the stored hold key.
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief Texts and scales of the dictation overlay.
class SearchBarTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SearchBarTexts *create(QQmlEngine *, QJSEngine *);

    /// title, hint, accessibilityLabel, showsStopButton, stopTooltip; the hint names the key stored
    /// under "dictationHotkey" now.
    Q_INVOKABLE QVariantMap dictation(bool isRecording, bool isAskSession) const;
    /// The vertical scale of a meter bar for a level between 0 and 1.
    Q_INVOKABLE double meterBarScale(double level) const;

private:
    explicit SearchBarTexts(QObject *parent = nullptr);
};
