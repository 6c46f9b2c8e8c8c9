// A project: instructions and text files that travel with every conversation started in it.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

/// @brief One attached file of a project, kept as its whole text.
struct ProjectFile {
    QUuid id;
    QString filename;
    QString text;
    QDateTime addedAt;

    [[nodiscard]] QJsonObject toJson() const;
    /// Every key required; throws JsonDecodeError otherwise.
    [[nodiscard]] static ProjectFile fromJson(const QJsonObject &object);
    friend bool operator==(const ProjectFile &, const ProjectFile &) = default;
};

/// @brief One project.
struct Project {
    QUuid id;
    /// Never blank when made or renamed through the store.
    QString name;
    /// Exactly as entered.
    QString instructions;
    /// In the order they were added.
    QList<ProjectFile> files;
    QDateTime createdAt;
    /// The last change through the store; orders the list and decides the mirror's merge.
    QDateTime updatedAt;

    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static Project fromJson(const QJsonObject &object);
    friend bool operator==(const Project &, const Project &) = default;
};

namespace ProjectCoding {
/// The projects as stored (compact JSON array).
[[nodiscard]] QByteArray encode(const QList<Project> &projects);
/// None when the text is not an array of complete projects (one incomplete project or file fails all).
[[nodiscard]] std::optional<QList<Project>> decode(const QByteArray &json);
/// The files as the mirror's "files_json" holds them.
[[nodiscard]] QByteArray encodeFiles(const QList<ProjectFile> &files);
[[nodiscard]] std::optional<QList<ProjectFile>> decodeFiles(const QByteArray &json);
} // namespace ProjectCoding
