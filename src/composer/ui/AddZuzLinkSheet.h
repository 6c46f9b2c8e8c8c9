// The state behind the add-Zuz-Link window: the proposed name and destination of a captured
// page, the hint under the fields, and saving.
#pragma once

#include "composer/capture/ZuzLinkCapture.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ZuzLinkStore;

/// @brief One sheet per captured page; main thread.
class AddZuzLinkSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell for a captured page")
    /// The name being typed; starts as the page's suggested name.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    /// The destination being typed; starts as the page's address.
    Q_PROPERTY(QString urlString READ urlString WRITE setUrlString NOTIFY changed)
    /// The last refusal; empty when none (an edit clears it).
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    /// The trimmed name and destination are both non-empty.
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    /// The line under the fields: the refusal, else how the link is typed, else what the name needs.
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    /// The hint is a refusal (drawn in red).
    Q_PROPERTY(bool hintIsError READ hintIsError NOTIFY changed)

public:
    AddZuzLinkSheet(const CapturedPage &page, ZuzLinkStore &store, QObject *parent = nullptr);

    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QString urlString() const { return m_urlString; }
    void setUrlString(const QString &urlString);
    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] bool canSave() const;
    [[nodiscard]] QString hint() const;
    [[nodiscard]] bool hintIsError() const { return !m_errorMessage.isEmpty(); }

    /// Return and the save button: refused with the store's message, else added and closed.
    Q_INVOKABLE void save();
    /// Escape and "Cancel".
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    /// The hosting window closes.
    void closeRequested();

private:
    QPointer<ZuzLinkStore> m_store;
    QString m_name;
    QString m_urlString;
    QString m_errorMessage;
};
