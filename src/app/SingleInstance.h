// One running program per user session: the first start owns a name on the session bus; a later
// start asks it to open its panel and ends.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

/// @brief The session bus name that makes a start the only one of its session.
///
/// claim() registers an object that answers OpenPanel, then asks for the name without queueing.
/// When another process holds the name, the start calls its OpenPanel instead and reports
/// `secondary`; the caller then exits. Without a session bus the start runs alone (`noBus`).
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "tamsorvell.pravel.Panel")

public:
    /// The bus name and object path the application uses.
    static constexpr const char *serviceName = "tamsorvell.pravel";
    static constexpr const char *objectPath = "/tamsorvell/pravel";

    enum class Outcome {
        primary, ///< this start owns the name and answers later starts
        secondary, ///< another start owns it and was asked to open its panel
        noBus, ///< no session bus (or it refused the request): this start runs alone
    };

    explicit SingleInstance(
        QDBusConnection bus, QString service = QString::fromLatin1(serviceName), QObject *parent = nullptr);
    ~SingleInstance() override;

    /// Takes the name, or hands the start over to its owner. Runs once; later calls repeat the answer.
    Outcome claim();

public Q_SLOTS:
    /// Called over the bus by a later start.
    Q_SCRIPTABLE void OpenPanel();

Q_SIGNALS:
    /// A later start of the program asked for the panel.
    void openPanelRequested();

private:
    QDBusConnection m_bus;
    QString m_service;
    bool m_registered = false;
    bool m_ownsName = false;
    std::optional<Outcome> m_outcome;
};
