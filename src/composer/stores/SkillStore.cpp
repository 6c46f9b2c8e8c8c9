/*
 * Keeps the user's skills in memory, saves the full list after a change and splits a message into
 * a skill and the text it applies to. Construction loads the list, subscribes to reloads and then
 * seeds, in that order, because seeding depends on whether any skill was loaded. For a turn,
 * skillInvoked relies on invocation and passes on the skill's name and instructions with the
 * remaining text.
 */
#include "composer/stores/SkillStore.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "composer/ComposerVocabulary.h"
#include "integrations/ConnectionRecords.h"

using namespace Qt::StringLiterals;

SkillStore::SkillStore(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_storage(settings, SettingsKeys::userSkills)
{
    m_skills = m_storage.load<AISkill>();
    // The sealed list opened once the keyring gave its key (merged with a change made meanwhile).
    connect(&m_storage.records(), &ConnectionRecords::reloaded, this, [this] {
        // The reload replaces the list without seeding again; seeding runs at construction only.
        m_skills = m_storage.load<AISkill>();
        Q_EMIT skillsChanged();
    });
    seed(settings);
}

SkillStore &SkillStore::shared()
{
    static SkillStore store(Settings::shared());
    return store;
}

QString SkillStore::humanizeInstructions()
{
    return u"Rewrite or produce text so it reads like natural human writing.\n"
           "- Never use em dashes or en dashes (\u2014 or \u2013). Use commas, periods, or parentheses instead.\n"
           "- Avoid AI clich\u00e9s and filler such as \"delve\", \"tapestry\", \"in today's world\", \"it's "
           "important to note\", \"navigate the landscape\".\n"
           "- Vary sentence length and rhythm. Mix short sentences with longer ones.\n"
           "- Keep the tone plain, direct, and conversational. No marketing fluff.\n"
           "- Don't over-explain or add unnecessary hedging."_s;
}

void SkillStore::seed(Settings &settings)
{
    // The presence of the setting is what counts, not its value.
    if (settings.value(SettingsKeys::userSkillsSeeded))
        return;
    // Marked before the list is examined, so a user who already has skills is not given the
    // built-in one later, after deleting them all.
    settings.setValue(SettingsKeys::userSkillsSeeded, true);
    if (!m_skills.isEmpty())
        return;
    m_skills = { AISkill { QUuid::createUuid(), u"Humanize"_s, humanizeInstructions() } };
    save();
}

QVariantList SkillStore::skillsValue() const
{
    QVariantList out;
    for (const AISkill &skill : m_skills)
        out << skill.toJson().toVariantMap();
    return out;
}

bool SkillStore::add(const QString &name, const QString &instructions)
{
    // The limit is tested before the texts, so at 30 skills even a blank entry returns false here.
    if (m_skills.size() >= skillLimit)
        return false;
    const QString trimmedName = name.trimmed();
    const QString trimmedInstructions = instructions.trimmed();
    if (trimmedName.isEmpty() || trimmedInstructions.isEmpty())
        return false;
    m_skills.append(AISkill { QUuid::createUuid(), trimmedName, trimmedInstructions });
    save();
    return true;
}

void SkillStore::update(const AISkill &skill)
{
    for (AISkill &existing : m_skills) {
        if (existing.id == skill.id) {
            // Overwritten in place, so the skill keeps its position. The loop stops at the first
            // match, and an unknown id causes neither a save nor a signal.
            existing = skill;
            save();
            return;
        }
    }
}

void SkillStore::remove(const QUuid &id)
{
    m_skills.removeIf([&id](const AISkill &skill) { return skill.id == id; });
    save();
}

SkillStore::Invocation SkillStore::invocation(const QString &message) const
{
    const std::optional<SlashCommands::LeadingKeyword> lead = SlashCommands::leadingKeyword(message);
    // A message without a leading keyword is returned exactly as given, not trimmed.
    if (!lead)
        return { std::nullopt, message };
    for (const AISkill &skill : m_skills) {
        // When two skills share a slug, the earlier one in the list answers.
        if (SlashSuggestions::commandSlug(skill.name.toLower()) != lead->keyword)
            continue;
        QString rest = lead->trimmedText.mid(lead->end);
        qsizetype spaces = 0;
        // Only space characters are skipped. If "  fix this" follows the keyword, spaces becomes 2
        // and rest is "fix this"; a line break after the keyword stays in the text.
        while (spaces < rest.size() && rest.at(spaces) == u' ')
            ++spaces;
        rest = rest.mid(spaces);
        // A skill typed alone has nothing to apply to, so the original message goes on as ordinary
        // text and no later skill is tried.
        if (rest.isEmpty())
            return { std::nullopt, message };
        return { skill, rest };
    }
    return { std::nullopt, message };
}

std::optional<InvokedSkill> SkillStore::skillInvoked(const QString &request) const
{
    const Invocation found = invocation(request);
    // An empty result tells the caller that no skill applies, in which case the unchanged message
    // is dropped here.
    if (!found.skill)
        return std::nullopt;
    return InvokedSkill { found.message, found.skill->name, found.skill->instructions };
}

void SkillStore::save()
{
    // Listeners are told after the list has been handed to storage.
    m_storage.save(m_skills);
    Q_EMIT skillsChanged();
}
