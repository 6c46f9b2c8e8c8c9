// The seven Google tools as the turn runs them: one executor for their calls, the service that
// offers their catalog and prompt section, the calendar pre-read for models without tools, and
// the Gmail sender behind the e-mail review card.
#pragma once

#include "conversation/TurnPorts.h"
#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolExecutor.h"

#include <QtCore/QTimeZone>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class LocalMailService;
class ToolDispatcher;

namespace GoogleTools {

/// @brief A respelled mail query and the word replacements it made.
struct Respelling {
    QString text;
    QList<QuerySpelling::Replacement> replacements;
};

/// @brief Finds a respelling of a mail query that found nothing. The least form finds none.
class MailRespeller {
public:
    virtual ~MailRespeller();
    virtual QCoro::Task<std::optional<Respelling>> respell(QString query);
};

/// @brief Respells a mail query towards the words of the local mail index (the names and subjects
/// of the messages kept on this computer), through the tolerant search's mail source.
class VocabularyMailRespeller : public MailRespeller {
public:
    QCoro::Task<std::optional<Respelling>> respell(QString query) override;
};

/// @brief What the executor reaches of the machine; tests point it at their own store and zone.
struct Environment {
    /// The local mail store; unset: the current user's.
    std::function<LocalMailService &()> mail;
    /// Unset: the least respeller.
    MailRespeller *respeller = nullptr;
    /// Unset: the system's time zone.
    std::function<QTimeZone()> zone;
};

/// @brief Answers the seven Google tool calls.
class GoogleToolExecutor : public ToolExecutor {
public:
    explicit GoogleToolExecutor(Environment environment = {});
    /// The environment members given no real service (the respeller that finds none).
    [[nodiscard]] QStringList leastFormPorts() const;
    [[nodiscard]] QStringList toolNames() const override;
    [[nodiscard]] QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) override;

private:
    Environment m_env;
};

/// How long the pre-read waits for the calendar.
inline constexpr std::chrono::seconds preReadDeadline { 6 };
/// The week of the calendar from the start of today, as a block for the system prompt, or the
/// failure text when it cannot be read within the deadline on `clock`.
QCoro::Task<QString> calendarPreRead(QTimeZone zone, Clock &clock);

/// @brief The Google catalog, its prompt section and the notes for a turn that cannot use it.
class GoogleToolService : public TurnToolService {
public:
    explicit GoogleToolService(Clock *clock = nullptr);
    [[nodiscard]] std::optional<ClientToolBudget::Catalog> catalog(const ToolTurnFacts &facts) override;
    QCoro::Task<std::optional<QString>> promptSection(ToolTurnFacts facts, QStringList attachedNames) override;
    QCoro::Task<std::optional<QString>> unavailableNote(ToolTurnFacts facts, bool built) override;

private:
    Clock *m_clock;
};

/// @brief Sends an approved draft through Gmail.
class GmailSender : public TurnEmailSender {
public:
    QCoro::Task<QString> send(EmailDraft draft) override;
    QCoro::Task<GeneratedEmail> draft(EmailDraft draft, std::optional<QString> sender) override;
};
[[nodiscard]] GmailSender &emailSender();

/// Registers the executor (respelling towards the local mail index's words), the service and the
/// mail source of the tolerant search.
void registerInto(ToolDispatcher &dispatcher, TurnToolServices &services);
/// The executor's environment members the registration left on their least forms.
[[nodiscard]] QStringList portsLeftOut();

} // namespace GoogleTools
