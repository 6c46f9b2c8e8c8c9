/*
 * Decides which category an item belongs to, which workspace it goes to, and whether it may be
 * filed without approval. classify() weighs keywords, tags and the model's proposal; decide()
 * passes the category to score() for each workspace and turns the scores into a winner with a
 * confidence; disposition() then sets that confidence against the workspace's threshold and review
 * rules. Everything is computed from the arguments, and the only shared data is the constant
 * keyword table. Sorting breaks ties explicitly, so equal input gives equal results.
 */
#include "organizer/WorkspaceRouterLogic.h"

#include <QtCore/QMap>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace WorkspaceRouterLogic {

namespace {

// Maps negative, infinite and NaN scores to zero, so one bad neighbour score cannot spoil the sums
// and shares built from it.
double positive(double value)
{
    return std::isfinite(value) ? std::max(value, 0.0) : 0.0;
}

} // namespace

// The one text that both text rules and classify() search. Record parts are joined by spaces, so a
// phrase can run across subject, predicate and object; title, summary, record and tags are
// separated by line breaks, so "works at" cannot match half in the title and half in the summary.
QString searchText(const ExtractedItem &item)
{
    QString recordLine;
    if (item.record) {
        const MemoryRecordLogic::Record &r = *item.record;
        QStringList parts { r.title, r.summary, r.subject,
            MemoryRecordLogic::predicateName(r.predicate).replace(u'_', u' '), r.object };
        parts.append(r.aliases);
        recordLine = parts.join(u' ');
    }
    QStringList lines { item.title, item.summary, recordLine };
    lines.append(item.tags);
    return lines.join(u'\n');
}

bool ruleMatches(const RoutingRule &rule, const ExtractedItem &item, MemoryCategory category, const RoutingSignals &signals)
{
    switch (rule.field) {
    case RoutingRule::Field::text:
        return rule.matches(searchText(item));
    case RoutingRule::Field::app:
        return item.sourceApp && rule.matches(*item.sourceApp);
    case RoutingRule::Field::domain:
        return item.sourceDomain && rule.matches(*item.sourceDomain);
    case RoutingRule::Field::category:
        // Either form of the category satisfies the rule, so its value may be the raw name or the
        // folder name.
        return rule.matches(MemoryCategories::rawName(category)) || rule.matches(MemoryCategories::folderName(category));
    case RoutingRule::Field::tag:
        for (const QString &tag : item.tags) {
            if (rule.matches(tag))
                return true;
        }
        // Tags of similar notes count like the item's own, so an untagged item can still meet a
        // tag rule, including a veto.
        for (const NoteNeighbour &note : signals.noteNeighbours) {
            for (const QString &tag : note.tags) {
                if (rule.matches(tag))
                    return true;
            }
        }
        return false;
    case RoutingRule::Field::memoryKey:
        for (const QString &link : item.links) {
            if (rule.matches(link))
                return true;
        }
        // Besides the item's explicit links, the keys of related memories can satisfy the rule.
        for (const MemoryNeighbour &memory : signals.memoryNeighbours) {
            if (rule.matches(memory.key))
                return true;
        }
        return false;
    }
    return false;
}

// Checks the hard exclusions first, then adds up rule weights, the share of similar notes, the
// share of related memories and the default bonus. An excluded workspace comes back with score 0,
// no reasons and the exclusion filled in.
WorkspaceScore score(const ExtractedItem &item, MemoryCategory category, const Workspace &workspace, const RoutingSignals &signals)
{
    WorkspaceScore result { workspace.id, workspace.name, 0, {}, std::nullopt };
    // Resets the score and reasons because a veto can come after other rules have already added to
    // them.
    const auto excluded = [&result](Exclusion::Kind kind, QString text) {
        result.score = 0;
        result.reasons.clear();
        result.exclusion = Exclusion { kind, std::move(text) };
        return result;
    };
    const bool hasApp = item.sourceApp && !item.sourceApp->isEmpty();
    // blocksApp() is false without a name, so the optional holds a value when it is dereferenced;
    // the domain check below relies on the same rule.
    if (workspace.privacy.blocksApp(item.sourceApp))
        return excluded(Exclusion::Kind::privacyBlockedApp, *item.sourceApp);
    if (workspace.privacy.blocksDomain(item.sourceDomain))
        return excluded(Exclusion::Kind::privacyBlockedDomain, *item.sourceDomain);
    // Runs before allowsApp(), which also looks at the block list, so that a blocked app is
    // reported as blocked and not as missing from the allowed ones.
    if (item.sourceApp) {
        for (const QString &blocked : workspace.blockedApps) {
            if (blocked.compare(*item.sourceApp, Qt::CaseInsensitive) == 0)
                return excluded(Exclusion::Kind::appBlocked, *item.sourceApp);
        }
    }
    if (!workspace.allowsApp(item.sourceApp))
        return excluded(Exclusion::Kind::appNotAllowed, hasApp ? *item.sourceApp : u"an unlabelled capture"_s);
    for (const RoutingRule &rule : workspace.rules) {
        if (!ruleMatches(rule, item, category, signals))
            continue;
        // One matching veto ends the scoring, whatever weight the other rules carry.
        if (rule.isVeto)
            return excluded(Exclusion::Kind::vetoed, rule.summary());
        if (std::isfinite(rule.weight))
            result.score += rule.weight;
        // A negative weight lowers the score but gives no reason, since reasons list what speaks
        // for the workspace.
        if (rule.weight > 0)
            result.reasons.append(u"your rule: "_s + rule.summary());
    }
    double allNotes = 0;
    for (const NoteNeighbour &note : signals.noteNeighbours)
        allNotes += positive(note.score);
    // A workspace at the vault root is left out because its folder covers every note, so similar
    // notes would say nothing in its favour over the others.
    if (allNotes > 0 && !workspace.normalizedFolder().isEmpty()) {
        double mine = 0;
        QStringList titles;
        int count = 0;
        for (const NoteNeighbour &note : signals.noteNeighbours) {
            if (!workspace.containsNotePath(note.path))
                continue;
            mine += positive(note.score);
            ++count;
            if (titles.size() < 2)
                titles.append(note.title);
        }
        if (mine > 0) {
            // The weight is shared out by score: with 0.6 inside this folder and 0.2 outside, the
            // workspace gets 0.6 / 0.8, or three quarters, of similarNoteWeight.
            result.score += similarNoteWeight * mine / allNotes;
            result.reasons.append(count == 1 ? QString(u"a similar note already lives there ("_s + titles.first() + u")"_s)
                                             : QString(QString::number(count) + u" similar notes already live there ("_s
                                                 + titles.join(u", "_s) + u"…)"_s));
        }
    }
    double allMemories = 0;
    for (const MemoryNeighbour &memory : signals.memoryNeighbours)
        allMemories += positive(memory.score);
    if (allMemories > 0) {
        double mine = 0;
        std::optional<QString> firstLabel;
        for (const MemoryNeighbour &memory : signals.memoryNeighbours) {
            // Only memories with a positive score pass, so whenever the sum is above zero the
            // first label is set and can be dereferenced below.
            if (memory.workspaceID != workspace.id || positive(memory.score) <= 0)
                continue;
            mine += positive(memory.score);
            if (!firstLabel)
                firstLabel = memory.label();
        }
        if (mine > 0) {
            result.score += relatedMemoryWeight * mine / allMemories;
            result.reasons.append(u"connected to what you already filed there — "_s + *firstLabel);
        }
    }
    // Added without a reason, because being the default is no evidence about the item. decide()
    // subtracts it again when it judges confidence.
    if (workspace.isDefault)
        result.score += defaultBonus;
    return result;
}

std::optional<RoutingDecision> decide(
    const ExtractedItem &item, MemoryCategory category, const QList<Workspace> &workspaces, const RoutingSignals &signals)
{
    if (workspaces.isEmpty())
        return std::nullopt;
    // An explicit choice skips scoring and exclusions and gets confidence 1.0. An id that matches
    // no workspace falls through to normal routing.
    if (signals.explicitWorkspaceID) {
        for (const Workspace &workspace : workspaces) {
            if (workspace.id == *signals.explicitWorkspaceID)
                return RoutingDecision { workspace.id, workspace.name, 1.0, { u"you asked for "_s + workspace.name },
                    std::nullopt, {}, true };
        }
    }
    // Fixes the order of the excluded list and the final tie-break: the later stable sort keeps
    // this order for workspaces equal in both score and name.
    QList<Workspace> ordered = workspaces;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Workspace &a, const Workspace &b) {
        if (a.sortIndex != b.sortIndex)
            return a.sortIndex < b.sortIndex;
        return a.name < b.name;
    });
    QList<ExcludedWorkspace> excluded;
    QList<std::pair<WorkspaceScore, bool>> eligible;
    for (const Workspace &workspace : ordered) {
        WorkspaceScore s = score(item, category, workspace, signals);
        if (s.exclusion)
            excluded.append({ workspace.name, s.exclusion->explanation() });
        else
            eligible.append({ std::move(s), workspace.isDefault });
    }
    // Every workspace excluded the item; the caller must cope with having no decision.
    if (eligible.isEmpty())
        return std::nullopt;
    std::stable_sort(eligible.begin(), eligible.end(), [](const auto &a, const auto &b) {
        if (a.first.score != b.first.score)
            return a.first.score > b.first.score;
        return a.first.name < b.first.name;
    });
    const WorkspaceScore &winner = eligible.first().first;
    const bool winnerIsDefault = eligible.first().second;
    const std::optional<WorkspaceScore> runnerUp
        = eligible.size() > 1 ? std::optional<WorkspaceScore>(eligible.at(1).first) : std::nullopt;
    // Confidence should rest on evidence, so the default's bonus is taken out before its strength
    // is measured.
    const double adjusted = winnerIsDefault ? winner.score - defaultBonus : winner.score;
    double confidence = 0;
    // The default won on its bonus alone and no rival scored above zero, so a fixed confidence
    // replaces the formula, in which the default's share would look like a clear win.
    if (winnerIsDefault && adjusted <= 0 && (!runnerUp || runnerUp->score <= 0)) {
        confidence = defaultOnlyConfidence;
    } else {
        double total = 0;
        for (const auto &entry : eligible)
            total += positive(entry.first.score);
        // Also keeps the division below away from zero, for instance when negative rule weights
        // pushed every score to zero or less.
        if (total <= 0) {
            confidence = confidenceFloor;
        } else {
            // Confidence is the winner's share of all positive scores times the strength of its
            // evidence. Scores 3 and 1 without a bonus give a share of 0.75; evidence at half of
            // strengthScale makes that 0.375, and at strengthScale or above it stays 0.75.
            const double share = winner.score / total;
            const double strength = adjusted < 0 ? 0 : std::min(adjusted / strengthScale, 1.0);
            confidence = share * strength;
            // The finite check is needed because NaN compares false with everything and would slip
            // past the floor.
            if (!std::isfinite(confidence) || confidence < confidenceFloor)
                confidence = confidenceFloor;
            if (confidence >= 1)
                confidence = 1;
        }
    }
    QStringList reasons = winner.reasons;
    if (reasons.isEmpty() && winnerIsDefault)
        reasons = { u"nothing pointed anywhere else, and "_s + winner.name + u" is your default"_s };
    return RoutingDecision { winner.workspaceID, winner.name, confidence, reasons,
        runnerUp ? std::optional<QString>(runnerUp->name) : std::nullopt, excluded, false };
}

// An installed on-device model is used whatever the privacy setting says. Refusal arises only when
// there is none and the workspace does not allow remote processing.
ProcessingLocality locality(const Workspace &workspace, bool onDeviceInstalled)
{
    if (onDeviceInstalled)
        return ProcessingLocality::onDevice;
    return workspace.privacy.allowsRemoteProcessing ? ProcessingLocality::remote : ProcessingLocality::refused;
}

bool isEntityCategory(MemoryCategory category)
{
    return category == MemoryCategory::project || category == MemoryCategory::person
        || category == MemoryCategory::company || category == MemoryCategory::preference;
}

// The first matching check wins, so their order is the policy. Refusal, conflicts, detected
// secrets and always-review categories hold an item even if the user named the workspace; an
// explicit request skips only the duplicate and confidence checks after it.
Disposition disposition(const Workspace &workspace, const DispositionInput &input)
{
    if (input.locality == ProcessingLocality::refused)
        return Disposition::held(ReviewReason::refused());
    if (input.conflict)
        return Disposition::held(ReviewReason::conflicts(input.conflict->title));
    if (!input.detectedSecrets.isEmpty() && workspace.privacy.requireApprovalForSensitive)
        return Disposition::held(ReviewReason::detectedSecrets(input.detectedSecrets));
    if (workspace.organization.alwaysReviewCategories.contains(input.category))
        return Disposition::held(ReviewReason::sensitiveCategory(input.category));
    if (input.wasExplicit)
        return Disposition::fileAutomatically();
    // Duplicates in the entity categories are not held here; they go on to the confidence check
    // like other items.
    if (input.duplicate && !isEntityCategory(input.category))
        return Disposition::held(ReviewReason::duplicate(input.duplicate->title));
    // Confidence equal to the threshold is enough: at 0.72, an item with 0.72 is filed and one
    // with 0.71 is held.
    if (input.confidence < workspace.organization.autoFileThreshold)
        return Disposition::held(ReviewReason::lowConfidence(input.confidence));
    return Disposition::fileAutomatically();
}

// Keywords must be lower case because classify() searches lower-cased text. They match as
// substrings, so overlapping entries add up: "prefers" also contains "prefer" and scores 1.0 +
// 0.9. Within a category, order matters too, as the first keyword found is the one quoted in the
// reason.
const QList<QPair<MemoryCategory, QList<QPair<QString, double>>>> &categoryKeywords()
{
    using C = MemoryCategory;
    static const QList<QPair<MemoryCategory, QList<QPair<QString, double>>>> table {
        { C::project, { { u"project"_s, 0.9 }, { u"shipping"_s, 0.8 }, { u"launch"_s, 0.7 }, { u"milestone"_s, 0.9 },
                          { u"repo"_s, 0.7 }, { u"sprint"_s, 0.8 }, { u"roadmap"_s, 0.9 }, { u"working on"_s, 0.8 },
                          { u"building"_s, 0.6 } } },
        { C::person, { { u"works at"_s, 1.0 }, { u"reports to"_s, 1.0 }, { u"introduced me"_s, 0.9 },
                         { u"my manager"_s, 1.0 }, { u"colleague"_s, 0.9 }, { u"recruiter"_s, 0.8 },
                         { u"teammate"_s, 0.9 }, { u"hiring manager"_s, 1.0 } } },
        { C::company, { { u"inc."_s, 0.7 }, { u"ltd"_s, 0.6 }, { u"gmbh"_s, 0.8 }, { u"the company"_s, 0.6 },
                          { u"vendor"_s, 0.8 }, { u"their pricing"_s, 0.7 }, { u"acquired"_s, 0.8 },
                          { u"competitor"_s, 0.8 }, { u"customer"_s, 0.6 } } },
        { C::decision, { { u"decided"_s, 1.0 }, { u"we went with"_s, 1.0 }, { u"chose"_s, 0.9 }, { u"settled on"_s, 1.0 },
                           { u"instead of"_s, 0.5 }, { u"rather than"_s, 0.5 }, { u"the fix was"_s, 0.9 },
                           { u"root cause"_s, 0.8 }, { u"switched to"_s, 0.8 }, { u"going with"_s, 0.9 },
                           { u"ruled out"_s, 0.8 }, { u"trade-off"_s, 0.5 } } },
        { C::task, { { u"need to"_s, 0.8 }, { u"needs to"_s, 0.8 }, { u"to-do"_s, 1.0 }, { u"todo"_s, 1.0 },
                       { u"action item"_s, 1.0 }, { u"follow up"_s, 0.8 }, { u"deadline"_s, 0.8 }, { u"due by"_s, 0.9 },
                       { u"remember to"_s, 0.9 }, { u"should send"_s, 0.7 } } },
        { C::meeting, { { u"meeting"_s, 1.0 }, { u"standup"_s, 1.0 }, { u"stand-up"_s, 1.0 }, { u"1:1"_s, 1.0 },
                          { u"sync with"_s, 0.9 }, { u"call with"_s, 0.9 }, { u"agenda"_s, 0.8 }, { u"attendees"_s, 1.0 },
                          { u"retro"_s, 0.7 }, { u"kickoff"_s, 0.7 } } },
        { C::idea, { { u"idea"_s, 0.9 }, { u"what if"_s, 0.8 }, { u"could build"_s, 0.9 }, { u"concept"_s, 0.6 },
                       { u"brainstorm"_s, 1.0 }, { u"worth trying"_s, 0.8 }, { u"might be nice"_s, 0.7 } } },
        { C::reference, { { u"article"_s, 0.9 }, { u"documentation"_s, 0.9 }, { u"docs"_s, 0.7 }, { u"tutorial"_s, 0.9 },
                            { u"guide"_s, 0.7 }, { u"paper"_s, 0.7 }, { u"read about"_s, 0.8 }, { u"reference"_s, 0.8 },
                            { u"api"_s, 0.5 }, { u"cheatsheet"_s, 1.0 } } },
        { C::preference, { { u"prefers"_s, 1.0 }, { u"prefer"_s, 0.9 }, { u"likes"_s, 0.7 }, { u"dislikes"_s, 0.9 },
                             { u"always uses"_s, 1.0 }, { u"favourite"_s, 0.8 }, { u"favorite"_s, 0.8 }, { u"hates"_s, 0.9 },
                             { u"wants"_s, 0.5 }, { u"uses"_s, 0.4 } } },
        { C::event, { { u"conference"_s, 0.9 }, { u"birthday"_s, 1.0 }, { u"flight"_s, 0.9 }, { u"trip to"_s, 0.9 },
                        { u"scheduled for"_s, 0.8 }, { u"happening on"_s, 0.8 }, { u"anniversary"_s, 0.9 },
                        { u"wedding"_s, 0.9 } } },
    };
    return table;
}

// Adds up scores per category, ranks them and derives a confidence from the best score and its
// lead over the second. The fallback is returned, with confidence 0.2, only when no keyword, tag
// or proposal gave a score.
Classification classify(const ExtractedItem &item, MemoryCategory fallback)
{
    const QString text = searchText(item).toLower();
    QMap<MemoryCategory, double> scores;
    QMap<MemoryCategory, QString> evidence;
    for (const auto &[category, keywords] : categoryKeywords()) {
        for (const auto &[keyword, weight] : keywords) {
            if (!text.contains(keyword))
                continue;
            // A keyword counts once, however often it occurs in the text.
            scores[category] += weight;
            if (!evidence.contains(category))
                evidence.insert(category, keyword);
        }
    }
    for (const QString &tag : item.tags) {
        const QString cleaned = tag.trimmed().toLower();
        if (cleaned.isEmpty())
            continue;
        // Tries the tag as a raw name, then without a final "s", then as a folder name, which
        // catches plurals that do not come from adding an "s".
        std::optional<MemoryCategory> named = MemoryCategories::fromRawName(cleaned);
        if (!named && cleaned.endsWith(u's'))
            named = MemoryCategories::fromRawName(cleaned.chopped(1));
        if (!named) {
            for (MemoryCategory c : MemoryCategories::all()) {
                if (MemoryCategories::folderName(c).toLower() == cleaned) {
                    named = c;
                    break;
                }
            }
        }
        if (!named)
            continue;
        // Tags are part of the searched text as well, so a tag "meeting" can score twice: 1.0 as a
        // keyword and 1.0 here.
        scores[*named] += 1.0;
        if (!evidence.contains(*named))
            evidence.insert(*named, u"#"_s + tag);
    }
    const std::optional<MemoryCategory> proposed = MemoryCategories::parse(item.proposedCategory);
    // The model's proposal outweighs any single keyword, whose weight is at most 1.0, but two
    // strong ones can beat it with 2.0. It leaves no evidence entry, which is how the reason below
    // tells it from a match in the text.
    if (proposed)
        scores[*proposed] += 1.6;
    if (scores.isEmpty())
        return { fallback,
            u"Nothing in the text named a category — defaulted to "_s + MemoryCategories::folderName(fallback).toLower(),
            0.2 };
    QList<MemoryCategory> ranked = scores.keys();
    std::stable_sort(ranked.begin(), ranked.end(), [&scores](MemoryCategory a, MemoryCategory b) {
        if (scores.value(a) != scores.value(b))
            return scores.value(a) > scores.value(b);
        // Equal scores are settled by raw name, so the result does not hinge on the enum's order.
        return MemoryCategories::rawName(a) < MemoryCategories::rawName(b);
    });
    const MemoryCategory winner = ranked.first();
    const double top = scores.value(winner);
    const double second = ranked.size() > 1 ? scores.value(ranked.at(1)) : 0.0;
    // The first factor grows until the score reaches 2.4; the second falls from 1 without a rival
    // to 0.55 in a tie. A score of 2.0 against 1.6 gives 0.833 × 0.64, about 0.53, while a lone
    // 1.6 gives about 0.67. The divisor is above zero because every added weight is positive.
    double confidence = std::min(top / 2.4, 1.0) * (0.55 + 0.45 * (top - second) / top);
    confidence = std::clamp(confidence, 0.1, 1.0);
    const QString raw = MemoryCategories::rawName(winner);
    QString reason;
    if (evidence.contains(winner)) {
        reason = u"\""_s + evidence.value(winner) + u"\" reads as a "_s + raw;
        if (proposed == winner)
            reason += u", and the model agreed"_s;
    } else {
        reason = u"the model classified it as a "_s + raw;
    }
    return { winner, reason, confidence };
}

} // namespace WorkspaceRouterLogic
