/*
 * Works out the texts, colours and draft changes for composing an issue, from a LinearWriteDraft
 * and the IssueOptions offered for it. The draft functions change a copy and hand it back, so the
 * caller keeps the current draft and replaces it with the result. selectTeam moves a draft to
 * another team, applyOptions drops picks that a given set of options doesn't contain, and
 * submitted produces the trimmed draft once canSubmit agrees. Due dates are kept as yyyy-MM-dd
 * text, written by dueText and read by readDue, with the clock and time zone passed in.
 */
#include "integrations/linear/LinearComposerLogic.h"

#include "base/text/Graphemes.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace LinearComposerLogic {

namespace {

const QString dueFormat = u"yyyy-MM-dd"_s;

// The zone decides the calendar day: 23:30 UTC is already the next day two hours further east.
QDate today(const QDateTime &now, const QTimeZone &zone)
{
    return now.toTimeZone(zone).date();
}

} // namespace

// The C locale keeps the stored text the same whatever language or digits the user's system has.
QString dueText(const QDate &day)
{
    return QLocale::c().toString(day, dueFormat);
}

QDate readDue(const QString &text)
{
    if (text.size() != 10)
        return {};
    const QDate day = QLocale::c().toDate(text, dueFormat);
    // Writing the date back and comparing it admits only text that dueText itself would produce.
    // Failure of any kind is reported as an invalid QDate, which callers must check.
    return day.isValid() && dueText(day) == text ? day : QDate();
}

QList<DuePreset> duePresets(const QDateTime &now, const QTimeZone &zone)
{
    const QDate day = today(now, zone);
    // Sunday 1 … Saturday 7 (Qt counts Monday 1 … Sunday 7).
    const int w = day.dayOfWeek() % 7 + 1;
    const int nextMonday = (9 - w) % 7;
    // On a Wednesday w is 4, so the end of the week is (13 - 4) % 7 = 2 days off, a Friday, and
    // next Monday is 5 days off. On a Monday the formula gives 0, which is turned into 7 so that
    // the preset never means today.
    const QList<std::pair<QString, int>> candidates {
        { u"Today"_s, 0 },
        { u"Tomorrow"_s, 1 },
        { u"End of week"_s, (13 - w) % 7 },
        { u"Next Monday"_s, nextMonday == 0 ? 7 : nextMonday },
        { u"In one week"_s, 7 },
        { u"In two weeks"_s, 14 },
    };
    QList<DuePreset> presets;
    for (const auto &[title, days] : candidates) {
        const QDate date = day.addDays(days);
        // A date beyond what QDate can hold falls back to today's, which the duplicate check then
        // drops because "Today" is already listed.
        const QString value = dueText(date.isValid() ? date : day);
        // The earlier title wins when two presets share a day. On a Thursday "End of week" is
        // dropped in favour of "Tomorrow"; on a Monday "In one week" gives way to "Next Monday".
        if (std::none_of(presets.cbegin(), presets.cend(), [&](const DuePreset &kept) { return kept.value == value; }))
            presets.append({ title, value });
    }
    return presets;
}

// Text that readDue rejects is shown unchanged. Today and tomorrow are tested first, so the
// overdue mark applies only to earlier days. The month name follows the system locale, unlike the
// stored value.
QString dueLabel(const QString &text, const QDateTime &now, const QTimeZone &zone)
{
    const QDate date = readDue(text);
    if (!date.isValid())
        return text;
    const QDate day = today(now, zone);
    if (date == day)
        return u"Today"_s;
    if (date == day.addDays(1))
        return u"Tomorrow"_s;
    const QString monthDay = QLocale::system().toString(date, u"MMM d"_s);
    return date < day ? u"Overdue · "_s + monthDay : monthDay;
}

QString initials(const QString &name)
{
    static const QRegularExpression separators(u"[ .\\-]"_s);
    const QStringList pieces = name.split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return u"?"_s;
    QString joined;
    // Takes the start of at most two pieces. Cutting through Graphemes rather than with left(1)
    // avoids splitting a character that takes two UTF-16 units.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, pieces.size()); ++i)
        joined += pieces.at(i).left(Graphemes::offsetAfter(pieces.at(i), 1));
    return joined.toUpper();
}

// Runs over code points, not UTF-16 units: "ab" gives 97, then 97 * 31 + 98 = 3105. Reducing at
// each step keeps h below 65536, so the product can't overflow 32 bits. The result depends on the
// text alone, so a seed keeps its colour between runs.
quint16 avatarHash(const QString &text)
{
    quint32 h = 0;
    for (const char32_t scalar : text.toUcs4())
        h = (h * 31 + scalar) % 65536;
    return quint16(h);
}

// Only the hue varies. A hash of 3105 leaves 225 after the modulo, which is a hue of 0.625.
QColor avatarColor(const QString &seed)
{
    return QColor::fromHsvF(float(avatarHash(seed) % 360) / 360.0f, 0.45f, 0.62f, 1.0f);
}

// Accepts six hex digits with an optional single "#" and outer spaces or tabs: "#1a2b3c" becomes
// red 26, green 43, blue 60. Short forms and forms with alpha give no colour.
std::optional<QColor> color(const std::optional<QString> &hex)
{
    if (!hex)
        return std::nullopt;
    QStringView rest(*hex);
    while (!rest.isEmpty() && (rest.front() == u' ' || rest.front() == u'\t'))
        rest = rest.sliced(1);
    while (!rest.isEmpty() && (rest.back() == u' ' || rest.back() == u'\t'))
        rest.chop(1);
    if (rest.startsWith(u'#'))
        rest = rest.sliced(1);
    if (rest.size() != 6)
        return std::nullopt;
    for (const QChar c : rest) {
        // isDigit also accepts digits of other scripts, hence the ASCII limit. Checking each
        // character also stops a "0x" prefix, which toUInt would accept in base 16.
        if (!(c.isDigit() || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) || c.unicode() > 127)
            return std::nullopt;
    }
    bool ok = false;
    const uint value = rest.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

// "unstarted", an unknown type and a missing type share the plain circle.
QString stateSymbol(const std::optional<QString> &type)
{
    if (!type)
        return u"circle"_s;
    const QString lower = type->toLower();
    if (lower == u"triage")
        return u"tray"_s;
    if (lower == u"backlog")
        return u"circle.dashed"_s;
    if (lower == u"started")
        return u"circle.lefthalf.filled"_s;
    if (lower == u"completed")
        return u"checkmark.circle.fill"_s;
    if (lower == u"canceled" || lower == u"cancelled")
        return u"xmark.circle.fill"_s;
    return u"circle"_s;
}

// teamKeyLabel and teamNameLabel split the stored text at this same separator, so the three must
// change together.
QString teamDisplayName(const LinearClient::Team &team)
{
    return team.key + u" · "_s + team.name;
}

// Zero, a missing value and numbers outside 1 to 4 give the field's own name instead of a level.
QString priorityTitle(std::optional<int> priority)
{
    switch (priority.value_or(0)) {
    case 1:
        return u"Urgent"_s;
    case 2:
        return u"High"_s;
    case 3:
        return u"Medium"_s;
    case 4:
        return u"Low"_s;
    default:
        return u"Priority"_s;
    }
}

// One or two labels are listed by name; from three on only the count is shown.
QString labelsTitle(const std::optional<QList<LinearWriteDraft::LabelRef>> &labels)
{
    const qsizetype count = labels ? labels->size() : 0;
    if (count == 0)
        return u"Labels"_s;
    if (count >= 3)
        return QString::number(count) + u" labels"_s;
    QStringList names;
    for (const LinearWriteDraft::LabelRef &label : *labels)
        names.append(label.name);
    return names.join(u", "_s);
}

namespace {

// The pointer refers into the caller's options and is valid only as long as they live and their
// team list stays unchanged.
const LinearClient::Team *chosenTeam(const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options)
{
    if (!options || !edit.teamID)
        return nullptr;
    for (const LinearClient::Team &team : options->teams) {
        if (team.id == *edit.teamID)
            return &team;
    }
    return nullptr;
}

} // namespace

// Until the options contain the chosen team, the key is read from the stored display name: "ENG ·
// Engineering" gives "ENG".
QString teamKeyLabel(const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options)
{
    if (const LinearClient::Team *team = chosenTeam(edit, options))
        return team->key;
    if (edit.teamDisplayName)
        return edit.teamDisplayName->split(u" · "_s).constFirst();
    return u"Team"_s;
}

QString teamNameLabel(const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options)
{
    if (const LinearClient::Team *team = chosenTeam(edit, options))
        return team->name;
    if (edit.teamDisplayName)
        return edit.teamDisplayName->split(u" · "_s).constLast();
    return u"Choose a team"_s;
}

std::optional<LinearClient::WorkflowState> effectiveStatus(
    const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options)
{
    if (!options)
        return std::nullopt;
    // The default applies only when the draft has no status. A chosen id that the options don't
    // list gives no status rather than the default.
    const std::optional<QString> id = edit.stateID ? edit.stateID : options->defaultStateID;
    if (!id)
        return std::nullopt;
    for (const LinearClient::WorkflowState &state : options->states) {
        if (state.id == *id)
            return state;
    }
    return std::nullopt;
}

LinearWriteDraft applyOptions(LinearWriteDraft edit, const LinearClient::IssueOptions &options)
{
    // An empty member list is not taken as proof that the assignee is gone, so the pick stays; the
    // labels below are treated the same way. The id and its display name are cleared together.
    if (edit.assigneeID && !options.members.isEmpty()
        && std::none_of(options.members.cbegin(), options.members.cend(),
            [&](const LinearClient::Member &member) { return member.id == *edit.assigneeID; })) {
        edit.assigneeID.reset();
        edit.assigneeDisplayName.reset();
    }
    if (edit.labels && !options.labels.isEmpty()) {
        QList<LinearWriteDraft::LabelRef> kept;
        for (const LinearWriteDraft::LabelRef &label : *edit.labels) {
            if (std::any_of(options.labels.cbegin(), options.labels.cend(),
                    [&](const LinearClient::Label &offered) { return offered.id == label.id; }))
                kept.append(label);
        }
        // An empty selection is stored as no value, as toggledLabels does too.
        edit.labels = kept.isEmpty() ? std::nullopt : std::optional(kept);
    }
    // Fills in the name of a project known only by its id. A project missing from the options is
    // left alone.
    if (edit.projectID && !edit.projectDisplayName) {
        for (const LinearClient::Project &project : options.projects) {
            if (project.id == *edit.projectID) {
                edit.projectDisplayName = project.name;
                break;
            }
        }
    }
    // There is no check for an empty list here, so options without states clear the chosen status.
    if (edit.stateID
        && std::none_of(options.states.cbegin(), options.states.cend(),
            [&](const LinearClient::WorkflowState &state) { return state.id == *edit.stateID; })) {
        edit.stateID.reset();
        edit.stateDisplayName.reset();
    }
    return edit;
}

// No value means that nothing changes: the options are missing, the team is already chosen, or the
// id is not among the teams. Assignee and labels are carried over as they are.
std::optional<LinearWriteDraft> selectTeam(
    const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options, const QString &teamID)
{
    if (!options || edit.teamID == teamID)
        return std::nullopt;
    const auto team = std::find_if(options->teams.cbegin(), options->teams.cend(),
        [&](const LinearClient::Team &candidate) { return candidate.id == teamID; });
    if (team == options->teams.cend())
        return std::nullopt;
    LinearWriteDraft next = edit;
    if (next.projectID) {
        for (const LinearClient::Project &project : options->projects) {
            if (project.id == *next.projectID) {
                // A project without team ids is not tied to a team and stays, as does one the
                // options don't list.
                if (!project.teamIDs.isEmpty() && !project.teamIDs.contains(teamID)) {
                    next.projectID.reset();
                    next.projectDisplayName.reset();
                }
                break;
            }
        }
    }
    next.teamID = team->id;
    next.teamDisplayName = teamDisplayName(*team);
    // The status was picked under the previous team, so it is cleared and effectiveStatus goes
    // back to the default of the options it is given.
    next.stateID.reset();
    next.stateDisplayName.reset();
    return next;
}

bool canSubmit(const LinearWriteDraft &edit)
{
    return edit.teamID.has_value() && !edit.title.trimmed().isEmpty();
}

std::optional<LinearWriteDraft> submitted(const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options)
{
    if (!canSubmit(edit))
        return std::nullopt;
    LinearWriteDraft copy = edit;
    copy.title = edit.title.trimmed();
    copy.body = edit.body.trimmed();
    // Only the display name is filled in from the default status; the id stays unset. Without a
    // known default, a leftover name is removed.
    if (!copy.stateID) {
        const auto status = effectiveStatus(edit, options);
        copy.stateDisplayName = status ? std::optional(status->name) : std::nullopt;
    }
    return copy;
}

std::optional<QList<LinearWriteDraft::LabelRef>> toggledLabels(
    const std::optional<QList<LinearWriteDraft::LabelRef>> &labels, const LinearClient::Label &label, bool on)
{
    QList<LinearWriteDraft::LabelRef> next = labels.value_or(QList<LinearWriteDraft::LabelRef>());
    // Removing first means that switching a label on twice leaves one entry, moved to the end with
    // the current name and colour.
    next.removeIf([&](const LinearWriteDraft::LabelRef &picked) { return picked.id == label.id; });
    if (on)
        next.append({ label.id, label.name, label.color });
    return next.isEmpty() ? std::nullopt : std::optional(next);
}

QString memberRowText(const LinearClient::Member &member, const std::optional<QString> &viewerID)
{
    QString text = member.name;
    if (member.displayName)
        text += u"  @"_s + *member.displayName;
    if (viewerID && member.id == *viewerID)
        text += u"  (you)"_s;
    return text;
}

} // namespace LinearComposerLogic
