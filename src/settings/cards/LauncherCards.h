// The launcher cards of the settings window: what the composer answers to (built-in commands and
// mentions), the Zuz Links, the floating web windows and the skills, with their forms.
#pragma once

#include "composer/ComposerVocabulary.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

class CopilotStore;
class EventBus;
class LauncherForm;
class SkillStore;
class ZuzLinkStore;

/// @brief The four cards' lists and forms over the composer's stores. Main thread.
class LauncherCards : public QObject {
    Q_OBJECT
    /// Maps "typed", "symbol", "description" of the offered built-in commands.
    Q_PROPERTY(QVariantList commandRows READ commandRows NOTIFY availabilityChanged)
    /// Maps "token", "symbol", "description", "available" of the nine mention sources.
    Q_PROPERTY(QVariantList mentionRows READ mentionRows NOTIFY availabilityChanged)
    /// Maps "id", "typed", "subtitle", "editing".
    Q_PROPERTY(QVariantList zuzLinkRows READ zuzLinkRows NOTIFY zuzLinksChanged)
    Q_PROPERTY(QString zuzLinksSubtitle READ zuzLinksSubtitle NOTIFY zuzLinksChanged)
    Q_PROPERTY(QVariantList copilotRows READ copilotRows NOTIFY copilotChanged)
    Q_PROPERTY(QString copilotSubtitle READ copilotSubtitle NOTIFY copilotChanged)
    Q_PROPERTY(bool copilotAtLimit READ copilotAtLimit NOTIFY copilotChanged)
    /// Maps "id", "typed", "instructions", "editing".
    Q_PROPERTY(QVariantList skillRows READ skillRows NOTIFY skillsChanged)
    Q_PROPERTY(QString skillsSubtitle READ skillsSubtitle NOTIFY skillsChanged)
    Q_PROPERTY(bool skillsAtLimit READ skillsAtLimit NOTIFY skillsChanged)
    Q_PROPERTY(QObject *zuzLinkForm READ zuzLinkFormObject CONSTANT)
    Q_PROPERTY(QObject *copilotForm READ copilotFormObject CONSTANT)
    Q_PROPERTY(QObject *skillForm READ skillFormObject CONSTANT)

public:
    struct Services {
        ZuzLinkStore *zuzLinks = nullptr; ///< none: ZuzLinkStore::shared()
        CopilotStore *copilot = nullptr; ///< none: CopilotStore::shared()
        SkillStore *skills = nullptr; ///< none: SkillStore::shared()
        EventBus *bus = nullptr; ///< none: EventBus::shared()
        /// What is connected now; unset: nothing is.
        std::function<ComposerAvailability()> availability;
        /// "Connect…" of an unavailable mention: leads to the Integrations card.
        std::function<void()> openIntegrations;
    };

    /// The card's own symbol and description of a mention source.
    [[nodiscard]] static QString mentionSymbol(MentionSource source);
    [[nodiscard]] static QString mentionDescription(MentionSource source);

    explicit LauncherCards(Services services, QObject *parent = nullptr);

    [[nodiscard]] ComposerAvailability availability() const;
    [[nodiscard]] QVariantList commandRows() const;
    [[nodiscard]] QVariantList mentionRows() const;
    [[nodiscard]] QVariantList zuzLinkRows() const;
    [[nodiscard]] QString zuzLinksSubtitle() const;
    [[nodiscard]] QVariantList copilotRows() const;
    [[nodiscard]] QString copilotSubtitle() const;
    /// Adding is over: the form gives way to the limit sentence while nothing is edited.
    [[nodiscard]] bool copilotAtLimit() const;
    [[nodiscard]] QVariantList skillRows() const;
    [[nodiscard]] QString skillsSubtitle() const;
    [[nodiscard]] bool skillsAtLimit() const;

    [[nodiscard]] LauncherForm &zuzLinkForm() const { return *m_zuzLinkForm; }
    [[nodiscard]] LauncherForm &copilotForm() const { return *m_copilotForm; }
    [[nodiscard]] LauncherForm &skillForm() const { return *m_skillForm; }
    [[nodiscard]] QObject *zuzLinkFormObject() const;
    [[nodiscard]] QObject *copilotFormObject() const;
    [[nodiscard]] QObject *skillFormObject() const;

    /// The pencil of a row (by id); an unknown id does nothing.
    Q_INVOKABLE void editZuzLink(const QString &id);
    Q_INVOKABLE void editCopilotWindow(const QString &id);
    Q_INVOKABLE void editSkill(const QString &id);
    /// The play button: posts the window's page for a floating panel when it is an http(s) page.
    Q_INVOKABLE void openCopilotWindowNow(const QString &id);
    Q_INVOKABLE void connectMention();
    /// Connections changed elsewhere: the command and mention rows are read again.
    Q_INVOKABLE void refreshAvailability();

Q_SIGNALS:
    void availabilityChanged();
    void zuzLinksChanged();
    void copilotChanged();
    void skillsChanged();

private:
    [[nodiscard]] ZuzLinkStore &zuzLinks() const;
    [[nodiscard]] CopilotStore &copilot() const;
    [[nodiscard]] SkillStore &skills() const;

    Services m_services;
    LauncherForm *m_zuzLinkForm = nullptr;
    LauncherForm *m_copilotForm = nullptr;
    LauncherForm *m_skillForm = nullptr;
};
