// The revealed text of the streaming answer, observed directly by the answer view.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

/// @brief The visible streamed answer. Each change announces itself with `aboutToChange` before it
/// writes and `changed` after, so a reveal step redraws only what observes this object. Between the
/// two, `appended` hands over the piece a step added, or `replaced` tells that the whole text changed,
/// so a reader that keeps its own copy never reads the whole text again while it grows.
class StreamingResponseBuffer : public QObject {
    Q_OBJECT
    /// The revealed answer text of the running turn; empty between turns.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    /// User-perceived characters in `text`, kept up to date by every change.
    Q_PROPERTY(qint64 length READ length NOTIFY changed)

public:
    using QObject::QObject;

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] qint64 length() const { return m_length; }

    /// Appends a piece (nothing for an empty one).
    void append(const QString &piece);
    /// Replaces the whole text; no signal when it is already shown.
    void replace(const QString &text);

Q_SIGNALS:
    void aboutToChange();
    /// `piece` was added to the end of `text`.
    void appended(const QString &piece);
    /// `text` was set anew.
    void replaced();
    void changed();

private:
    QString m_text;
    qint64 m_length = 0;
};
