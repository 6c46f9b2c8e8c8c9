// The revealed text of the streaming answer, observed directly by the answer view.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>

/// @brief The visible streamed answer. Each change announces itself once, with `changed` after it
/// wrote, so a reveal step redraws only what observes this object. A reader that keeps what it read
/// asks `lastAppendStart` at a change: when it read exactly that much, it reads on from there (a view
/// of the text, no copy), so it never reads the whole text again while it grows. Such a reader can
/// follow as a `Reader`, called before `changed` without a signal's dispatch at every step.
class StreamingResponseBuffer : public QObject {
    Q_OBJECT
    /// The revealed answer text of the running turn; empty between turns.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    /// User-perceived characters in `text`, kept up to date by every change.
    Q_PROPERTY(qint64 length READ length NOTIFY changed)

public:
    /// Told of each change by a plain call, before `changed`.
    class Reader {
    public:
        virtual void bufferChanged() = 0;

    protected:
        ~Reader() = default;
    };

    using QObject::QObject;

    /// Calls `reader` at each change from now on (once, however often it is added), until it is removed;
    /// a reader removes itself before it is destroyed.
    void addReader(Reader *reader);
    void removeReader(Reader *reader);

    [[nodiscard]] QString text() const { return m_text; }
    /// The text without a copy (valid until the next change).
    [[nodiscard]] QStringView textView() const { return m_text; }
    [[nodiscard]] qint64 length() const { return m_length; }
    /// Where the piece the last change appended starts in `text` (the length before it); -1 when the
    /// last change set the whole text anew, or nothing changed yet.
    [[nodiscard]] qsizetype lastAppendStart() const { return m_lastAppendStart; }

    /// Appends a piece (nothing for an empty one); a view, so a caller slicing its own text copies
    /// nothing first.
    void append(QStringView piece);
    /// Replaces the whole text; no signal when it is already shown.
    void replace(const QString &text);

Q_SIGNALS:
    /// `text` changed: a piece was appended (see `lastAppendStart`) or the whole text was set anew.
    void changed();

private:
    /// Calls the readers, then emits `changed`.
    void announce();

    QString m_text;
    /// The readers; one removed while they are called is cleared and dropped after.
    QVarLengthArray<Reader *, 2> m_readers;
    bool m_announcing = false;
    bool m_readerRemoved = false; ///< one was cleared while they were called
    qint64 m_length = 0;
    qsizetype m_lastAppendStart = -1;
};
