// The user's Zuz Links: named web pages and app links opened by "/" + the slug of the name.
#pragma once

#include "composer/stores/ComposerRecordList.h"
#include "composer/ComposerVocabularyRecords.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

class CopilotStore;
class Settings;

/// @brief The Zuz Links in the order they were added (an edit keeps a link's place); main thread.
/// Kept under "userVovazudive"; shares the "/" names with the built-in commands and the floating
/// windows, whose store it reads when judging a name.
class ZuzLinkStore : public QObject {
    Q_OBJECT
    /// The links as maps { id, name, urlString }, in order.
    Q_PROPERTY(QVariantList zuzLinks READ zuzLinksValue NOTIFY zuzLinksChanged)

public:
    explicit ZuzLinkStore(Settings &settings, QObject *parent = nullptr);
    /// The store over the application's user defaults, judged against CopilotStore::shared().
    [[nodiscard]] static ZuzLinkStore &shared();
    /// The windows whose names a link may not take; none compares with no window.
    void setCopilotStore(const CopilotStore *windows);

    [[nodiscard]] const QList<UserZuzLink> &zuzLinks() const { return m_links; }
    [[nodiscard]] QVariantList zuzLinksValue() const;

    /// Why this name and destination cannot be saved (leaving out the link `excluding`), or none.
    [[nodiscard]] Q_INVOKABLE QString validationMessage(const QString &name, const QString &urlString) const
    {
        return validate(name, urlString, std::nullopt).value_or(QString());
    }
    [[nodiscard]] std::optional<QString> validate(
        const QString &name, const QString &urlString, const std::optional<QUuid> &excluding) const;
    /// The re-check inside add and update; it does not look at the floating windows.
    [[nodiscard]] bool isValid(const UserZuzLink &link, const std::optional<QUuid> &excluding) const;
    Q_INVOKABLE bool add(const QString &name, const QString &urlString);
    bool update(const UserZuzLink &link);
    /// Removes every link with this id and saves, also when none was removed.
    void remove(const QUuid &id);
    /// The link a composer text such as "/github stars" names, or none.
    [[nodiscard]] std::optional<UserZuzLink> link(const QString &text) const;

Q_SIGNALS:
    void zuzLinksChanged();

private:
    void save();

    ComposerRecordList m_storage;
    QList<UserZuzLink> m_links;
    QPointer<const CopilotStore> m_windows;
};
