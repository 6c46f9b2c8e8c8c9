// What one turn read from one source.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QUrl>

#include <optional>

namespace GoogleToolLogic {
struct CalendarEvent;
} // namespace GoogleToolLogic
namespace MailText {
struct MailMessage;
} // namespace MailText

namespace QuerySpelling {
/// One spelling correction a search applied: the word as typed and the word searched instead.
struct Replacement {
    QString typed;
    QString meant;

    /// {"typed": ..., "meant": ...}.
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when a key is missing or not text.
    [[nodiscard]] static Replacement fromJson(const QJsonObject &object);
    friend bool operator==(const Replacement &, const Replacement &) = default;
};
} // namespace QuerySpelling

/// @brief What a turn read from one source, shown under the answer.
struct TurnContext {
    /// The sources a turn reads from, in this order.
    enum class Source { mail, calendar, slack, notion, granola, linear, github, notes, todos, memory };

    /// One thing a source read found.
    struct Item {
        QString id;
        QString title;
        std::optional<QString> detail;
        std::optional<QUrl> url;

        /// "id" and "title", and "detail" and "url" when present (the URL as its absolute string).
        [[nodiscard]] QJsonObject toJson() const;
        /// Throws JsonDecodeError when "id" or "title" is missing, or an optional key has another type.
        [[nodiscard]] static Item fromJson(const QJsonObject &object);
        friend bool operator==(const Item &, const Item &) = default;

        /// What the row of a Notion search result is made of.
        struct NotionResultFields {
            QString id;
            QString title;
            /// "page" or "database".
            QString kind;
            std::optional<QString> url;
            std::optional<QDateTime> lastEdited;
        };
        /// What the row of a Linear issue is made of.
        struct LinearIssueFields {
            /// Linear's id, not the identifier.
            QString id;
            /// "ENG-123".
            QString identifier;
            QString title;
            std::optional<QString> state;
            std::optional<QString> assignee;
            QString url;
        };

        /// The subject ("(no subject)" when empty), and the sender's display name and the date.
        [[nodiscard]] static Item fromMailMessage(const MailText::MailMessage &message);
        /// The title, and the start in the user's locale and time zone (without the time for an
        /// all-day event); the event's page as its address.
        [[nodiscard]] static Item fromCalendarEvent(const GoogleToolLogic::CalendarEvent &event,
            const QTimeZone &zone = QTimeZone::systemTimeZone(), const QLocale &locale = QLocale::system());
        /// The title ("Untitled" when empty), and "Database" for a database and when it was last
        /// edited.
        [[nodiscard]] static Item fromNotionResult(const NotionResultFields &result,
            const QTimeZone &zone = QTimeZone::systemTimeZone(), const QLocale &locale = QLocale::system());
        /// The title, and the identifier, the state and the assignee.
        [[nodiscard]] static Item fromLinearIssue(const LinearIssueFields &issue);
        /// "Edited " and the day with an abbreviated month ("Edited Jul 17" in US English).
        [[nodiscard]] static QString editedLabel(const QDateTime &edited,
            const QTimeZone &zone = QTimeZone::systemTimeZone(), const QLocale &locale = QLocale::system());
    };

    Source source = Source::mail;
    /// Activity lines of the tools that ran against the source, first-run order, no duplicates.
    QStringList activities;
    /// What was found, first-seen order, unique by id.
    QList<Item> items;
    /// Spelling corrections the source's searches applied, unique by the pair.
    QList<QuerySpelling::Replacement> corrections;

    /// The case name of a source ("mail", "calendar", ...).
    [[nodiscard]] static QString rawValue(Source source);
    /// The source of a case name; none for any other text.
    [[nodiscard]] static std::optional<Source> sourceFromRawValue(const QString &raw);

    /// All four keys: "source", "activities", "items", "corrections".
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when a key is missing or malformed or the source is unknown.
    [[nodiscard]] static TurnContext fromJson(const QJsonObject &object);
    friend bool operator==(const TurnContext &, const TurnContext &) = default;

    /// The source a model tool reads (exact, case-sensitive names); none for writes, memory changes,
    /// document and organizer tools and unknown names.
    [[nodiscard]] static std::optional<Source> sourceForTool(const QString &toolName);
};
