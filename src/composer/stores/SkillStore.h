// The user's skills: named standing instructions applied to one message by "/" + the slug of
// the name, kept as one JSON list sealed with the connection records.
#pragma once

#include "composer/stores/ComposerRecordList.h"
#include "conversation/TurnPorts.h"
#include "composer/ComposerVocabularyRecords.h"

#include <QObject>
#include <QVariantList>

class Settings;

/// @brief The skills, in the order they were created; main thread.
///
/// Made on first use: loads "userSkills" and, the first time ever ("userSkillsSeeded"), offers the
/// built-in "Humanize" skill to a user who has none. Every change rewrites the whole list.
class SkillStore : public QObject, public TurnSkillSource {
    Q_OBJECT
    /// The skills as maps { id, name, instructions }, in order.
    Q_PROPERTY(QVariantList skills READ skillsValue NOTIFY skillsChanged)

public:
    static constexpr int skillLimit = 30;

    explicit SkillStore(Settings &settings, QObject *parent = nullptr);
    /// The store over the application's user defaults.
    [[nodiscard]] static SkillStore &shared();

    [[nodiscard]] const QList<AISkill> &skills() const { return m_skills; }
    [[nodiscard]] QVariantList skillsValue() const;

    /// Adds a skill with the trimmed name and instructions; false at the limit or when either is blank.
    bool add(const QString &name, const QString &instructions);
    /// Replaces the skill with the same id, texts as given; nothing when there is none.
    void update(const AISkill &skill);
    /// Removes every skill with this id and saves.
    void remove(const QUuid &id);

    /// @brief A message read for a skill: the skill it starts with and the message to send.
    struct Invocation {
        std::optional<AISkill> skill;
        QString message;
    };
    /// "/" + a skill's slug followed by text: that skill and the text. Anything else, a skill typed
    /// alone included: no skill and the message unchanged.
    [[nodiscard]] Invocation invocation(const QString &message) const;
    [[nodiscard]] std::optional<InvokedSkill> skillInvoked(const QString &request) const override;

    /// The built-in skill's instructions.
    [[nodiscard]] static QString humanizeInstructions();

Q_SIGNALS:
    void skillsChanged();

private:
    void seed(Settings &settings);
    void save();

    ComposerRecordList m_storage;
    QList<AISkill> m_skills;
};
