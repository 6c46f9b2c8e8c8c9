// Routing of an item into a workspace, its category, the disposition rule and the sentences that
// explain them.
#include "organizer/WorkspaceRouterLogic.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace WorkspaceRouterLogic;

namespace {

// Does the work of QFETCH inside an expression and returns a copy of the value. The name and T
// must match a column declared by addColumn, since the cast itself checks nothing.
template <typename T> T fetched(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}

// The folder takes the workspace's name unless one is given, so a workspace here always has a
// folder unless its name is empty as well.
Workspace workspace(const QString &name, int sortIndex, bool isDefault = false, const QString &folder = {})
{
    Workspace w = Workspace::blank(name, sortIndex);
    w.folder = folder.isEmpty() ? name : folder;
    w.isDefault = isDefault;
    return w;
}

// The defaults make a plain rule: weight 1, no veto, and a match anywhere inside the field.
RoutingRule rule(RoutingRule::Field field, const QString &value, double weight = 1.0, bool veto = false,
    RoutingRule::Match match = RoutingRule::Match::contains)
{
    return RoutingRule { QUuid::createUuid(), field, match, value, weight, veto };
}

ExtractedItem item(const QString &title, const QString &summary = {})
{
    ExtractedItem i;
    i.title = title;
    i.summary = summary;
    return i;
}

} // namespace

class OrganizerRoutingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each caseName selects a set-up in decisions(). The scored rows fit one formula: score / 1.8,
    // capped at 1, times the winner's share of its own and the runner-up's score, with 0.25 as the
    // default workspace's bonus.
    void decisions_data()
    {
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("winner");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<QString>("runnerUp");
        QTest::addColumn<QStringList>("excluded");
        // With no signal at all the default wins at a flat 0.75 and the reason says so; the same
        // figure returns below wherever Work is excluded.
        QTest::newRow("only the default") << u"default-only"_s << u"Personal"_s << 0.75
                                          << QStringList { u"nothing pointed anywhere else, and Personal is your default"_s }
                                          << QString() << QStringList {};
        // Work scores 1.0 against the bonus of 0.25: 1.0 / 1.8 times 1.0 / 1.25 gives 0.444. The
        // rule value matches despite its case and outer spaces, yet the reason quotes it as typed.
        QTest::newRow("a weight-1 rule beats the default bonus")
            << u"rule"_s << u"Work"_s << 0.8 * 1.0 / 1.8 << QStringList { u"your rule: Text contains \"  ACME \""_s }
            << u"Personal"_s << QStringList {};
        // Here 2.0 and 0.25 add up to 2.25, which passes 1.8 and is capped, and Work scores
        // nothing, so the result is 1.0. Work is still named as runner-up.
        QTest::newRow("the default with a weight-2 rule is sure") << u"strong-default"_s << u"Personal"_s << 1.0
                                                                  << QStringList { u"your rule: Text contains \"acme\""_s }
                                                                  << u"Work"_s << QStringList {};
        // The weight-2 rule stands before the veto in the list, so this shows that weight already
        // gathered does not save a vetoed workspace.
        QTest::newRow("a veto after weight excludes")
            << u"veto"_s << u"Personal"_s << 0.75
            << QStringList { u"nothing pointed anywhere else, and Personal is your default"_s } << QString()
            << QStringList { u"Work: a rule vetoes it (Text contains \"acme\")"_s };
        // Neither workspace is the default and nothing matches, so both score zero. Alpha wins
        // although it comes second in the list and in sort index, at a token 0.05 and without a
        // reason.
        QTest::newRow("equal scores go by name") << u"tie"_s << u"Alpha"_s << 0.05 << QStringList {} << u"Beta"_s
                                                 << QStringList {};
        // Naming the workspace bypasses both its veto and its blocked app, and the result lists no
        // runner-up and no exclusions.
        QTest::newRow("an explicit workspace wins over its own veto") << u"explicit"_s << u"Work"_s << 1.0
                                                                      << QStringList { u"you asked for Work"_s }
                                                                      << QString() << QStringList {};
        // The item has no source app, and a workspace with an allowed-app list turns such an item
        // away.
        QTest::newRow("an unlabelled capture and an allowed-app list")
            << u"allowed"_s << u"Personal"_s << 0.75
            << QStringList { u"nothing pointed anywhere else, and Personal is your default"_s } << QString()
            << QStringList { u"Work: an unlabelled capture isn't on its allowed-app list"_s };
        // The three notes give Work 1.6 against 0.25: 1.6 / 1.8 times 1.6 / 1.85 is about 0.769.
        // The reason counts all three but names just the first two in list order.
        QTest::newRow("three similar notes in the folder")
            << u"notes"_s << u"Work"_s << std::min(1.0, 1.6 / 1.8) * 1.6 / 1.85
            << QStringList { u"3 similar notes already live there (A, B…)"_s } << u"Personal"_s << QStringList {};
    }
    void decisions()
    {
        QFETCH(QString, caseName);
        Workspace personal = workspace(u"Personal"_s, 0, true);
        Workspace work = workspace(u"Work"_s, 1);
        ExtractedItem i = item(u"Acme call"_s, u"talked to acme"_s);
        RoutingSignals signals;
        // The list holds copies, so the cases below change its entries and not the locals. The ids
        // stay the same, which is why work.id can still name the explicit workspace.
        QList<Workspace> list { personal, work };
        if (caseName == u"default-only") {
            list = { personal };
        } else if (caseName == u"rule") {
            list[1].rules = { rule(RoutingRule::Field::text, u"  ACME "_s) };
        } else if (caseName == u"strong-default") {
            list[0].rules = { rule(RoutingRule::Field::text, u"acme"_s, 2.0) };
        } else if (caseName == u"veto") {
            list[1].rules = { rule(RoutingRule::Field::text, u"acme"_s, 2.0), rule(RoutingRule::Field::text, u"acme"_s, 1, true) };
        } else if (caseName == u"tie") {
            list = { workspace(u"Beta"_s, 0), workspace(u"Alpha"_s, 1) };
            list[0].isDefault = false;
        } else if (caseName == u"explicit") {
            list[1].rules = { rule(RoutingRule::Field::text, u"acme"_s, 1, true) };
            // The blocked app and the item's app differ in case, so the explicit case would meet
            // the block as well as the veto if the explicit choice did not come first.
            list[1].privacy.blockedApps = { u"Slack"_s };
            i.sourceApp = u"slack"_s;
            signals.explicitWorkspaceID = work.id;
        } else if (caseName == u"allowed") {
            list[1].allowedApps = { u"Mail"_s };
        } else if (caseName == u"notes") {
            // The paths lie under Work/, which is the folder of that workspace, and this ties the
            // notes to it.
            signals.noteNeighbours = { { u"Work/a.md"_s, u"A"_s, 1, {} }, { u"Work/b.md"_s, u"B"_s, 2, {} },
                { u"Work/c.md"_s, u"C"_s, 0.5, {} } };
        }
        const std::optional<RoutingDecision> decision = decide(i, MemoryCategory::reference, list, signals);
        QVERIFY(decision);
        QCOMPARE(decision->name, fetched<QString>("winner"));
        // The confidences are products of divisions, so they are compared within a tolerance and
        // not for exact equality.
        QVERIFY(qAbs(decision->confidence - fetched<double>("confidence")) < 1e-9);
        QCOMPARE(decision->reasons, fetched<QStringList>("reasons"));
        QCOMPARE(decision->runnerUp.value_or(QString()), fetched<QString>("runnerUp"));
        QStringList excluded;
        for (const ExcludedWorkspace &e : decision->excluded)
            excluded.append(e.name + u": "_s + e.reason);
        QCOMPARE(excluded, fetched<QStringList>("excluded"));
        QCOMPARE(decision->wasExplicit, caseName == u"explicit");
    }

    void noDecision()
    {
        // An empty list gives no decision, even when an explicit id is set that no workspace
        // carries.
        QVERIFY(!decide(item(u"x"_s), MemoryCategory::idea, {}, RoutingSignals { {}, {}, QUuid::createUuid() }));
        Workspace only = workspace(u"Work"_s, 0, true);
        // The only workspace is also the default, and a blocked domain still rules it out.
        // Blocking example.com covers mail.example.com but not badexample.com, so the match
        // respects the dot and is not a plain suffix test.
        only.privacy.blockedDomains = { u"example.com"_s };
        ExtractedItem i = item(u"x"_s);
        i.sourceDomain = u"mail.example.com"_s;
        QVERIFY(!decide(i, MemoryCategory::idea, { only }, {}));
        i.sourceDomain = u"badexample.com"_s;
        QVERIFY(decide(i, MemoryCategory::idea, { only }, {}));
    }

    void ruleFields_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("matches");
        // A category rule accepts the folder name as well as the raw name, so "people" and
        // "person" both match the same category.
        QTest::newRow("category by folder name") << int(RoutingRule::Field::category) << u"people"_s << true;
        QTest::newRow("category by raw name") << int(RoutingRule::Field::category) << u"person"_s << true;
        // The tag belongs to a neighbouring note in the signals, not to the item, which has no
        // tags.
        QTest::newRow("tag of a similar note") << int(RoutingRule::Field::tag) << u"clients"_s << true;
        QTest::newRow("linked memory of the signals") << int(RoutingRule::Field::memoryKey) << u"acme_deal"_s << true;
        // Text of nothing but spaces must not match; taken as an empty search it would be
        // contained in every item.
        QTest::newRow("blank value") << int(RoutingRule::Field::text) << u"   "_s << false;
        QTest::newRow("app without one") << int(RoutingRule::Field::app) << u"mail"_s << false;
        // The title is just "Ana", so these words can come only from the record's predicate.
        QTest::newRow("works at from the predicate") << int(RoutingRule::Field::text) << u"works at"_s << true;
    }
    void ruleFields()
    {
        QFETCH(int, field);
        ExtractedItem i = item(u"Ana"_s);
        MemoryRecordLogic::Record record;
        record.subject = u"Ana"_s;
        record.predicate = MemoryRecordLogic::Predicate::worksAt;
        record.object = u"Acme"_s;
        i.record = record;
        // The signals hold one similar note, one linked memory and no explicit workspace, in that
        // order.
        const RoutingSignals signals { { { u"n.md"_s, u"N"_s, 1, { u"clients"_s } } }, { { u"acme_deal"_s, {}, 1, {} } }, {} };
        // The field travels through the table as an int and is turned back into the enum here.
        QCOMPARE(ruleMatches(rule(RoutingRule::Field(field), fetched<QString>("value")), i, MemoryCategory::person, signals),
            fetched<bool>("matches"));
    }

    // The expected values fit score / 2.4, capped at 1, times 0.55 + 0.45 x margin, where the
    // margin is the lead over the second category relative to the best score. With no rival the
    // margin is 1 and the factor drops out.
    void classification_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("category");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("reason");
        QTest::newRow("one keyword") << u"we decided"_s << QStringList {} << QString() << u"decision"_s << 1.0 / 2.4
                                     << u"\"decided\" reads as a decision"_s;
        // The keyword's 1.0 and the proposal's 1.6 make 2.6, which is over 2.4 and is capped at 1.
        // The proposal uses the plural folder name and is still recognised.
        QTest::newRow("keyword and model agree") << u"we decided"_s << QStringList {} << u"Decisions"_s << u"decision"_s
                                                 << 1.0 << u"\"decided\" reads as a decision, and the model agreed"_s;
        // The margin of 0.2 corresponds to a second score of 0.8 against 1.0, so the confidence
        // falls from 0.417 to about 0.267.
        QTest::newRow("two categories") << u"we decided; need to ship"_s << QStringList {} << QString() << u"decision"_s
                                        << (1.0 / 2.4) * (0.55 + 0.45 * 0.2) << u"\"decided\" reads as a decision"_s;
        QTest::newRow("proposal alone") << u"zzz"_s << QStringList {} << u"meetings"_s << u"meeting"_s << 1.6 / 2.4
                                        << u"the model classified it as a meeting"_s;
        QTest::newRow("tag counts twice") << u"zzz"_s << QStringList { u"meeting"_s } << QString() << u"meeting"_s
                                          << 2.0 / 2.4 << u"\"meeting\" reads as a meeting"_s;
        // A tag that equals a folder name scores 1.0, half of what a tag with a keyword gets. It
        // is matched without its spaces but quoted with them.
        QTest::newRow("folder-name tag") << u"zzz"_s << QStringList { u" People "_s } << QString() << u"person"_s
                                         << 1.0 / 2.4 << u"\"# People \" reads as a person"_s;
        // Neither the tag nor the proposed name is known, so the fallback passed by
        // classification() is used at a fixed 0.2.
        QTest::newRow("nothing") << u"zzz"_s << QStringList { u"misc"_s } << u"nonsense"_s << u"preference"_s << 0.2
                                 << u"Nothing in the text named a category — defaulted to preferences"_s;
        // Equal scores give a margin of 0, which leaves the factor at 0.55, and the category name
        // decides the order.
        QTest::newRow("equal scores go by name") << u"decided to-do"_s << QStringList {} << QString() << u"decision"_s
                                                 << (1.0 / 2.4) * 0.55 << u"\"decided\" reads as a decision"_s;
        // "causes" contains "uses", and such a hit inside a word counts just 0.4. The fallback is
        // preference too, so it is the reason and the 0.167 that prove a keyword was found.
        QTest::newRow("inside longer words") << u"the causes"_s << QStringList {} << QString() << u"preference"_s
                                             << 0.4 / 2.4 << u"\"uses\" reads as a preference"_s;
    }
    void classification()
    {
        ExtractedItem i = item(fetched<QString>("text"));
        i.tags = fetched<QStringList>("tags");
        const QString proposed = fetched<QString>("proposed");
        // Leaves the field unset when the row has no proposal, so those rows test a missing
        // proposal and not an empty one.
        if (!proposed.isEmpty())
            i.proposedCategory = proposed;
        const Classification c = classify(i, MemoryCategory::preference);
        QCOMPARE(MemoryCategories::rawName(c.category), fetched<QString>("category"));
        QVERIFY2(qAbs(c.confidence - fetched<double>("confidence")) < 1e-9, qPrintable(QString::number(c.confidence)));
        QCOMPARE(c.reason, fetched<QString>("reason"));
    }

    // Pins the total number of keywords over the categories. Adding or removing one fails here
    // until the number is changed with it.
    void keywordTable()
    {
        qsizetype count = 0;
        for (const auto &entry : categoryKeywords())
            count += entry.second.size();
        QCOMPARE(count, 93);
    }

    // An empty text means the plan files on its own; other texts are the reason it is held.
    // Several set-ups meet two conditions at once, so the row shows which one is tested first.
    void dispositionOrder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused comes first") << u"refused"_s
                                             << u"this workspace won't use a hosted model, and no on-device model is installed"_s;
        QTest::newRow("conflict before secrets") << u"conflict"_s << u"it contradicts Old"_s;
        QTest::newRow("secrets before category") << u"secrets"_s
                                                 << u"the source held API key or secret — redacted, but worth a look"_s;
        // The set-up also marks the workspace as explicitly chosen, so a category that always
        // needs review holds the item even then.
        QTest::newRow("always-review category") << u"person"_s << u"people always need your approval in this workspace"_s;
        QTest::newRow("explicit files below the threshold") << u"explicit"_s << QString();
        // The same duplicate holds an idea but lets a project through, so the category decides
        // whether a duplicate matters.
        QTest::newRow("duplicate of an idea") << u"duplicate"_s << u"it looks like Old, which already exists"_s;
        QTest::newRow("duplicate of a project files") << u"entity-duplicate"_s << QString();
        QTest::newRow("below the threshold") << u"low"_s << u"not confident enough to file on its own (43%)"_s;
        QTest::newRow("at the threshold files") << u"equal"_s << QString();
    }
    void dispositionOrder()
    {
        QFETCH(QString, setup);
        Workspace w = workspace(u"Work"_s, 0, true);
        DispositionInput input;
        input.category = MemoryCategory::idea;
        // High enough to file, so a row that leaves it alone is held only by what its own set-up
        // adds.
        input.confidence = 0.9;
        if (setup == u"refused") {
            w.privacy.allowsRemoteProcessing = false;
            // Refusal needs both parts: remote processing is switched off and no on-device model
            // is available. The conflict added below would hold the plan by itself, so the refusal
            // text proves the order.
            input.locality = locality(w, false);
            input.conflict = OrganizedNoteLogic::ConflictMatch { u"o.md"_s, u"Old"_s, {}, {}, {} };
        } else if (setup == u"conflict") {
            input.conflict = OrganizedNoteLogic::ConflictMatch { u"o.md"_s, u"Old"_s, {}, {}, {} };
            input.detectedSecrets = { u"API key or secret"_s };
        } else if (setup == u"secrets") {
            input.detectedSecrets = { u"API key or secret"_s };
            // The person category would hold the item as well, so the secrets text shows that
            // secrets are looked at first.
            input.category = MemoryCategory::person;
        } else if (setup == u"person") {
            input.category = MemoryCategory::person;
            input.wasExplicit = true;
        } else if (setup == u"explicit") {
            input.wasExplicit = true;
            // Far below the threshold and a duplicate besides; an explicit choice gets past both.
            input.confidence = 0.1;
            input.duplicate = OrganizedNoteLogic::DuplicateMatch { u"o.md"_s, u"Old"_s, 1, {} };
        } else if (setup == u"duplicate") {
            input.duplicate = OrganizedNoteLogic::DuplicateMatch { u"o.md"_s, u"Old"_s, 1, {} };
        } else if (setup == u"entity-duplicate") {
            input.category = MemoryCategory::project;
            input.duplicate = OrganizedNoteLogic::DuplicateMatch { u"o.md"_s, u"Old"_s, 1, {} };
        } else if (setup == u"low") {
            // 42.6 percent is shown as 43% in the sentence.
            input.confidence = 0.426;
        } else if (setup == u"equal") {
            // Equal to the threshold counts as enough; just a lower value is held.
            input.confidence = w.organization.autoFileThreshold;
        }
        const Disposition d = disposition(w, input);
        const QString expected = fetched<QString>("text");
        // A held plan has a review reason and a filed one has none, so this compares the outcome
        // before the text is looked at.
        QCOMPARE(d.isReview(), !expected.isEmpty());
        if (d.review)
            QCOMPARE(reviewReasonText(*d.review), expected);
        // An available on-device model is used in every row, including the one whose workspace
        // forbids remote processing.
        QCOMPARE(locality(w, true), ProcessingLocality::onDevice);
    }

    void planSummary()
    {
        OrganizationPlan plan;
        plan.title = u"Acme call"_s;
        plan.workspaceName = u"Work"_s;
        plan.destinationFolder = u"Work/People"_s;
        // 12.5 percent rounds up to 13%, the same way as on the inbox card.
        plan.confidence = 0.125;
        QCOMPARE(plan.summary(), u"Acme call \u2192 Work \u25B8 Work/People (13%)"_s);
        // An empty folder reads as "the vault root" in the sentence, so it does not end in a blank
        // after the arrow.
        plan.destinationFolder.clear();
        plan.confidence = 1;
        QCOMPARE(plan.summary(), u"Acme call \u2192 Work \u25B8 the vault root (100%)"_s);
    }
};

// Routing has no screen or event loop of its own, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(OrganizerRoutingTest)
#include "organizerroutingtest.moc"
