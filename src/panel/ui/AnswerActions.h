// The answer action row's rules for QML: what the row shows, the refine menu's items, the timing
// label's texts and which of them fits, and the pressed look of its buttons.
#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// @brief Reads the answer actions' rules (AnswerActionsLogic) for the action row.
class AnswerActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The row's minimum height in points, kept while the answer streams.
    Q_PROPERTY(int rowMinimumHeight READ rowMinimumHeight CONSTANT)

public:
    static AnswerActions *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] int rowMinimumHeight() const;

    /// buttonsShown, showsInsert, showsRefine, showsTasteBanner for one answer; the taste setting
    /// is read from the stored "intelligenceTasteEnabled".
    Q_INVOKABLE QVariantMap row(
        bool live, bool hasGeneratedImage, bool isLastTurn, bool hasInsertTarget, bool showsTasteNotice) const;
    /// The refine menu's items in order: { title, kind } (kind is a TasteFeedbackLogic::Kind value).
    Q_INVOKABLE QVariantList refineItems() const;
    /// The refine menu's choice: asks `viewModel` (a SpotlightViewModel) again with the kind's prompt,
    /// the user's turn showing the kind's display text. Nothing for other kinds or while an answer streams.
    Q_INVOKABLE void refineAnswer(QObject *viewModel, int kind) const;
    /// The timing text of a turn (seconds as numbers, or undefined when not known); empty when the
    /// turn has no label.
    /// Open Settings under an answer whose key failed: the settings window at its AI section.
    Q_INVOKABLE void openKeySettings() const;
    Q_INVOKABLE QString timingText(const QVariant &thinkingSeconds, const QVariant &answerSeconds, bool compact) const;
    /// The timing label's tooltip: the model's name, or "Quorvel" when it is empty.
    Q_INVOKABLE QString timingTooltip(const QString &modelName) const;
    /// "full", "compact" or "none": the first candidate that fits `availableWidth`.
    Q_INVOKABLE QString timingFit(double fullWidth, double compactWidth, double availableWidth) const;
    Q_INVOKABLE double pressedScale(bool pressed, bool reduceMotion, double scale) const;
    Q_INVOKABLE double pressedOpacity(bool pressed) const;

private:
    explicit AnswerActions(QObject *parent = nullptr);
};
