// The installed applications the composer offers to open: the desktop entries of the application
// folders, ranked against what the user typed, with their icons.
#pragma once

#include <QCollator>
#include <QFileSystemWatcher>
#include <QImage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

/// @brief The desktop entries of this computer and their ranking against a query. Main thread;
/// the scan runs on a worker and touches no state of the index.
class InstalledApplicationIndex : public QObject {
    Q_OBJECT

public:
    /// @brief One application.
    struct Application {
        QString name; ///< shown and matched
        QUrl url; ///< the desktop entry's file, as found
        std::optional<QString> bundleIdentifier; ///< the desktop-file id ("org.gnome.Calculator.desktop")
        QString icon; ///< the Icon value; empty when none
        QString startupWMClass; ///< empty when the entry names none
        [[nodiscard]] QString path() const { return url.toLocalFile(); }
        friend bool operator==(const Application &a, const Application &b) { return a.url == b.url; }
    };

    /// @brief How well a name matches, lower is better.
    enum class Rank { exact = 0, prefix = 1, wordPrefix = 2, substring = 3 };

    /// An empty index; call startScan() to fill it.
    explicit InstalledApplicationIndex(QObject *parent = nullptr);

    /// Scans `roots` on a worker and assigns the result on the main thread when it is done; then
    /// watches the roots and scans them again (on a worker) shortly after an entry is added, changed or
    /// removed there.
    void startScan(const QStringList &roots);
    /// The desktop's application folders: the data home first, then the data dirs, each "/applications".
    [[nodiscard]] static QStringList defaultRoots();

    [[nodiscard]] const QList<Application> &applications() const { return m_applications; }
    /// Replaces the list and drops the cached answer.
    void setApplications(QList<Application> applications);

    /// At most `limit` applications for `query`, best first; the last answer is cached under its
    /// exact query and limit.
    [[nodiscard]] QList<Application> matches(const QString &query, int limit);
    /// The application's icon at the preferred size, cached per path; a null image when it has none.
    [[nodiscard]] QImage icon(const Application &application);

    /// The applications of `roots`, walked in order; the first root's entry of an id shadows the others.
    [[nodiscard]] static QList<Application> scan(const QStringList &roots);
    /// The name folded for comparison: decomposed, marks dropped, case-folded.
    [[nodiscard]] static QString fold(const QString &text);
    /// The rank of a folded name against a folded query; none when it does not match.
    [[nodiscard]] static std::optional<Rank> rank(const QString &foldedName, const QString &foldedQuery);

Q_SIGNALS:
    void applicationsChanged();

private:
    [[nodiscard]] QList<Application> computeMatches(const QString &query, int limit) const;
    void watch(const QStringList &roots);

    struct LastMatch {
        QString query;
        int limit = 0;
        QList<Application> results;
    };
    QList<Application> m_applications;
    QStringList m_foldedNames; ///< the names folded once per list, in list order
    std::optional<LastMatch> m_lastMatch;
    QHash<QString, QImage> m_icons;
    QCollator m_collator;
    int m_scanGeneration = 0;
    /// The roots of the last scan and the folders watched for changes (inotify), with the pause
    /// that gathers a burst of changes (an install writes several files) into one scan.
    QStringList m_roots;
    /// Made by the first scan: an index that is only given its list opens no watch.
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_rescan;
};
