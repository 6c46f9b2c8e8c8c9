// The user's floating web windows: named pages floated over the user's work by "/" + the slug of
// the name.
#pragma once

#include "composer/stores/ComposerRecordList.h"
#include "composer/ComposerVocabularyRecords.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

class Settings;
class ZuzLinkStore;

/// @brief The windows in the order they were added (an edit keeps a window's place); main thread.
/// Kept under "copilotWindows", at most windowLimit of them; shares the "/" names with the
/// built-in commands and the Zuz Links, whose store it reads when judging a name.
class CopilotStore : public QObject {
    Q_OBJECT
    /// The windows as maps { id, name, urlString }, in order.
    Q_PROPERTY(QVariantList windows READ windowsValue NOTIFY windowsChanged)

public:
    static constexpr int windowLimit = 20;

    explicit CopilotStore(Settings &settings, QObject *parent = nullptr);
    /// The store over the application's user defaults, judged against ZuzLinkStore::shared().
    [[nodiscard]] static CopilotStore &shared();
    /// The links whose names a window may not take; none compares with no link.
    void setZuzLinkStore(const ZuzLinkStore *links);

    [[nodiscard]] const QList<CopilotWindow> &windows() const { return m_windows; }
    [[nodiscard]] QVariantList windowsValue() const;

    /// Why this name and address cannot be saved (leaving out the window `excluding`), or none.
    [[nodiscard]] std::optional<QString> validate(
        const QString &name, const QString &urlString, const std::optional<QUuid> &excluding) const;
    bool add(const QString &name, const QString &urlString);
    bool update(const CopilotWindow &window);
    /// Removes every window with this id and saves, also when none was removed.
    void remove(const QUuid &id);
    /// The window a composer text such as "/lecture" names, or none.
    [[nodiscard]] std::optional<CopilotWindow> window(const QString &text) const;

Q_SIGNALS:
    void windowsChanged();

private:
    void save();

    ComposerRecordList m_storage;
    QList<CopilotWindow> m_windows;
    QPointer<const ZuzLinkStore> m_links;
};
