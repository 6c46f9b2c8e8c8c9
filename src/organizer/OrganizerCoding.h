// The stored JSON form of filing plans and their parts (the only place plans reach a disk is the
// review inbox).
#pragma once

#include "organizer/OrganizerRecords.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <exception>
#include <string>

/// @brief A plan, item or case object that does not decode; what() names the fault.
class PlanDecodeError : public std::exception {
public:
    explicit PlanDecodeError(std::string message)
        : m_message(std::move(message))
    {
    }
    [[nodiscard]] const char *what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

namespace OrganizerCoding {

/// "Invalid number of keys found, expected one."
[[nodiscard]] const char *caseKeyCountMessage();

[[nodiscard]] QJsonObject toJson(const WorkspaceRouterLogic::ExtractedItem &item);
[[nodiscard]] QJsonObject toJson(const WorkspaceRouterLogic::ReviewReason &reason);
[[nodiscard]] QJsonObject toJson(const WorkspaceRouterLogic::Disposition &disposition);
[[nodiscard]] QJsonObject toJson(const OrganizedNoteLogic::DuplicateMatch &match);
[[nodiscard]] QJsonObject toJson(const OrganizedNoteLogic::ConflictMatch &match);
[[nodiscard]] QJsonObject toJson(const OrganizationPlan::UserChoice &choice);
[[nodiscard]] QJsonObject toJson(const OrganizationPlan &plan);

// Decoders throw PlanDecodeError or JsonDecodeError; nothing is filled in.
[[nodiscard]] WorkspaceRouterLogic::ExtractedItem itemFromJson(const QJsonObject &object);
[[nodiscard]] WorkspaceRouterLogic::ReviewReason reviewReasonFromJson(const QJsonValue &value);
[[nodiscard]] WorkspaceRouterLogic::Disposition dispositionFromJson(const QJsonValue &value);
[[nodiscard]] OrganizedNoteLogic::DuplicateMatch duplicateFromJson(const QJsonObject &object);
[[nodiscard]] OrganizedNoteLogic::ConflictMatch conflictFromJson(const QJsonObject &object);
[[nodiscard]] OrganizationPlan::UserChoice userChoiceFromJson(const QJsonObject &object);
[[nodiscard]] OrganizationPlan planFromJson(const QJsonObject &object);

} // namespace OrganizerCoding
