// What the second brain's settings card shows and does: the switch, the things by activation with
// what is known about each, the latest moments, pin, remove and the confirmed clear.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

class BrainStore;

/// @brief The card's model over a brain store; everything is read from the store at each change.
/// Main thread.
class BrainSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// "secondBrainEnabled".
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    /// The clear button: on, and the brain holds a thing or a moment.
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY changed)
    /// On, and the brain holds no thing (moments alone do not count).
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY changed)
    /// Rows of { id, name, kind, pinned, factsLine, knowledge } in overview order.
    Q_PROPERTY(QVariantList things READ things NOTIFY changed)
    /// The five newest moments as { day, summary }.
    Q_PROPERTY(QVariantList moments READ moments NOTIFY changed)
    /// "Show the one thing" or "Show all N things".
    Q_PROPERTY(QString showThingsLabel READ showThingsLabel NOTIFY changed)

public:
    explicit BrainSettingsModel(QObject *parent = nullptr);
    /// A model over `store`; loads it when it has not loaded yet.
    explicit BrainSettingsModel(BrainStore &store, QObject *parent = nullptr);

    [[nodiscard]] bool isEnabled() const;
    void setEnabled(bool enabled);
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] bool showsClear() const;
    [[nodiscard]] bool showsEmptyState() const;
    [[nodiscard]] QVariantList things() const;
    [[nodiscard]] QVariantList moments() const;
    [[nodiscard]] QString showThingsLabel() const;

    Q_INVOKABLE void setPinned(const QString &id, bool pinned);
    Q_INVOKABLE void remove(const QString &id);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void changed();

private:
    void attach(BrainStore &store);

    QPointer<BrainStore> m_store;
};
