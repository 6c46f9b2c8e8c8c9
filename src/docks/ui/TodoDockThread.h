// The comment thread of a dock row: the value each comment is handed in as, and the state of the
// thread card (closed to a one-line summary of the latest comment, open on the latest, or on the
// five latest).
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// @brief One comment as a dock row hands it in.
struct TodoDockComment {
    Q_GADGET
    Q_PROPERTY(QString author MEMBER author)
    Q_PROPERTY(QString body MEMBER body)
public:
    QString author;
    QString body;
    std::optional<QDateTime> date;
    std::optional<QString> context;

    friend bool operator==(const TodoDockComment &, const TodoDockComment &) = default;
};

/// @brief One `TodoDockCommentThread` view's state.
class TodoDockThreadState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// TodoDockComment values, oldest first.
    Q_PROPERTY(QVariantList comments READ comments WRITE setComments NOTIFY commentsChanged)
    /// The number of comments the source reports; below 0: not known.
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY commentsChanged)
    /// The time ages are read against.
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY nowChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY stateChanged)
    Q_PROPERTY(bool showAll READ showAll NOTIFY stateChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY commentsChanged)
    Q_PROPERTY(QString latestAuthor READ latestAuthor NOTIFY commentsChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY commentsChanged)
    Q_PROPERTY(int badge READ badge NOTIFY commentsChanged)
    /// The shown comments: maps of author, context (empty: none) and prose (an AttributedText, or
    /// nothing when the body renders to nothing). Ages come from `ageAt`, so the clock rebuilds nothing.
    Q_PROPERTY(QVariantList shown READ shown NOTIFY stateChanged)
    Q_PROPERTY(bool showsOlder READ showsOlder NOTIFY stateChanged)
    Q_PROPERTY(QString olderText READ olderText NOTIFY stateChanged)

public:
    /// Comments further back than this many are never shown.
    static constexpr int recentLimit = 5;

    explicit TodoDockThreadState(QObject *parent = nullptr);

    [[nodiscard]] QVariantList comments() const;
    void setComments(const QVariantList &comments);
    void setCommentList(const QList<TodoDockComment> &comments);
    [[nodiscard]] int total() const { return m_total; }
    void setTotal(int total);
    [[nodiscard]] QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now);
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] bool showAll() const { return m_showAll; }
    [[nodiscard]] bool isEmpty() const { return m_comments.isEmpty(); }
    [[nodiscard]] QString latestAuthor() const;
    [[nodiscard]] QString preview() const;
    [[nodiscard]] int badge() const;
    [[nodiscard]] QVariantList shown() const;
    [[nodiscard]] bool showsOlder() const { return m_open && !m_showAll && m_comments.size() >= 2; }
    [[nodiscard]] QString olderText() const;
    /// The compact age of the comment at `position` of the shown list at `now`; empty without a date.
    Q_INVOKABLE QString ageAt(int position) const;

    /// Closed → latest.
    Q_INVOKABLE void openLatest();
    /// Latest → recent (two or more comments).
    Q_INVOKABLE void showOlder();
    /// Latest or recent → closed.
    Q_INVOKABLE void hide();

    /// The one-line preview of a body: its first 400 characters rendered and flattened, line feeds as
    /// two spaces, at most 160 characters.
    [[nodiscard]] static QString previewText(const QString &body);
    /// The larger of the comments handed in and the reported total.
    [[nodiscard]] static int badgeCount(qsizetype handedIn, std::optional<int> total);
    /// The positions shown: the latest alone, or the last five.
    [[nodiscard]] static QList<qsizetype> shownPositions(qsizetype count, bool showAll);
    /// The comments the show-older button adds.
    [[nodiscard]] static int olderCount(qsizetype count);

Q_SIGNALS:
    void commentsChanged();
    void stateChanged();
    void nowChanged();

private:
    QList<TodoDockComment> m_comments;
    int m_total = -1;
    QDateTime m_now;
    bool m_open = false;
    bool m_showAll = false;
};
