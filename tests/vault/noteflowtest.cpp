// The note review flow through the real cards: drafting, saving into a real vault, the waiting
// save_note call, destination changes, dismissal, and the card's own rules.
// test-timeout: 120
#include "vault/notes/NoteFlow.h"
#include "vault/notes/NoteCardLogic.h"

#include "NoteFixtures.h"

#include "base/async/OneShot.h"
#include "base/settings/SettingsKeys.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using NoteFixtures::TestVault;
namespace D = NoteDestinationLogic;
using Stage = NoteFlowState::Stage;

namespace {

struct Harness {
    TestVault vault;
    ReviewFlows cards;
    QStringList prompts;
    QString reply = u"{\"title\": \"Trip plan\", \"body\": \"Book the train.\", \"tags\": [\"travel\"]}"_s;
    std::optional<CapturedContext> screen;
    std::optional<OneShot<QString>> notionGate;
    int notionWrites = 0;
    std::unique_ptr<NoteFlow> flow;

    Harness()
    {
        NoteFlow::Ports ports;
        ports.services = vault.services;
        ports.screenRead = [this]() -> QCoro::Task<std::optional<CapturedContext>> { co_return screen; };
        ports.complete = [this](QString prompt) -> QCoro::Task<QString> {
            prompts.append(prompt);
            co_return reply;
        };
        ports.writeNotionPage = [this](NoteDraft) -> QCoro::Task<QString> {
            ++notionWrites;
            OneShot<QString> gate;
            notionGate = gate;
            co_return co_await gate.wait();
        };
        flow = std::make_unique<NoteFlow>(cards, std::move(ports));
    }
    [[nodiscard]] std::optional<NoteFlowState> state() { return cards.note().state(); }
    bool settle()
    {
        return QTest::qWaitFor([this] {
            const auto s = state();
            return !s || (s->stage != Stage::drafting && s->stage != Stage::saving);
        });
    }
};

} // namespace

class NoteFlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void draftsAndSavesIntoTheVault()
    {
        Harness h;
        QVERIFY(h.vault.write(u"Travel/Rail.md"_s, "# Rail\nTrain tickets and the rail pass."));
        QVERIFY(h.vault.write(u"Travel/Tickets.md"_s, "# Tickets\nBook train tickets early."));
        QVERIFY(h.vault.crawl());
        h.cards.pendingNoteRequest = u"book the train tickets"_s;
        h.flow->draftNote(true, std::nullopt, std::nullopt);
        QVERIFY(h.settle());
        QCOMPARE(h.state()->stage, Stage::review);
        NoteDraft draft = *h.state()->draft;
        QCOMPARE(draft.title, u"Trip plan"_s);
        QCOMPARE(draft.destination, D::folder(u"Travel"_s));
        QCOMPARE(NoteCardLogic::cardModel(h.vault.services, h.state()).value(u"destinationLabel"_s).toString(),
            u"Travel/Trip plan.md"_s);
        h.flow->save(u" Trip plan "_s, u"Book the train. "_s, u"#travel, rail"_s);
        QVERIFY(h.settle());
        QCOMPARE(*h.state(), NoteFlowState::done(u"Travel/Trip plan.md"_s));
        QCOMPARE(h.vault.read(u"Travel/Trip plan.md"_s), QByteArray("# Trip plan\n\n#travel #rail\n\nBook the train.\n"));
        QCoro::waitFor(h.vault.indexer->settled());
        QCOMPARE(h.vault.indexer->indexedNoteCount(), 3);
    }

    void answersTheWaitingCall()
    {
        Harness h;
        NoteDraft proposed;
        proposed.title = u"Idea"_s;
        proposed.body = u"Keep it."_s;
        proposed.destination = D::dailyNote();
        proposed.isProposed = true;
        std::optional<NoteReviewOutcome> outcome;
        QCoro::connect(h.cards.requestNoteReview(proposed), &h.cards, [&](NoteReviewOutcome o) { outcome = o; });
        QCOMPARE(NoteCardLogic::headerTitle(*h.state()), u"Worth saving to your vault?"_s);
        h.flow->save(u"Idea"_s, u"Keep it."_s, QString());
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, NoteReviewOutcome::saved(u"2025-03-07.md"_s));

        outcome.reset();
        QCoro::connect(h.cards.requestNoteReview(proposed), &h.cards, [&](NoteReviewOutcome o) { outcome = o; });
        h.flow->dismissNote();
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(outcome->isDiscarded());
        QVERIFY(!h.state());
    }

    void failsWithNothingToNote()
    {
        Harness h;
        CapturedContext blank;
        blank.appName = u"Editor"_s;
        blank.ocrText = u"  \n"_s;
        h.screen = blank;
        h.flow->draftNote(true, std::nullopt, std::nullopt);
        QVERIFY(h.settle());
        QCOMPARE(*h.state(), NoteFlowState::failed(NoteFlow::nothingToNoteText, std::nullopt));
        QVERIFY(h.prompts.isEmpty());
    }

    void ignoresASecondSaveWhileSaving()
    {
        Harness h;
        NoteDraft draft;
        draft.body = u"b"_s;
        draft.destination = D::notionPage(u"p"_s, u"Inbox"_s);
        h.cards.note().set(NoteFlowState::review(draft));
        h.flow->saveNote(draft);
        h.flow->saveNote(draft);
        QCOMPARE(h.notionWrites, 1);
        h.notionGate->resume(u"https://notion.example/p1"_s);
        QVERIFY(h.settle());
        QCOMPARE(*h.state(), NoteFlowState::doneInNotion(u"https://notion.example/p1"_s));
        // The card names Notion, not the vault, before and after the save.
        QCOMPARE(NoteCardLogic::headerTitle(*h.state()), u"Saved to Notion"_s);
        const QVariantMap done = NoteCardLogic::cardModel({}, h.state());
        QCOMPARE(done.value(u"service"_s).toString(), u"Notion"_s);
        const QVariantMap review = NoteCardLogic::cardModel({}, NoteFlowState::review(draft));
        QCOMPARE(review.value(u"service"_s).toString(), u"Notion"_s);
        QCOMPARE(review.value(u"saveTitle"_s).toString(), u"Save to Notion"_s);
        draft.destination = D::dailyNote();
        QCOMPARE(NoteCardLogic::cardModel({}, NoteFlowState::review(draft)).value(u"saveTitle"_s).toString(), u"Save to Vault"_s);
    }

    void changesDestinations()
    {
        Harness h;
        NoteDraft draft;
        draft.title = u"T"_s;
        draft.body = u"from the card"_s;
        draft.destination = D::folder(u"Auto"_s);
        draft.filingRationale = u"1 similar note in Auto"_s;
        h.cards.note().set(NoteFlowState::review(draft));
        // A one-off choice leaves the automatic default alone but joins the recent list.
        h.flow->retarget(u" T2 "_s, u"edited"_s, u"a b"_s, u"folder:Projects"_s);
        QVERIFY(!Settings::shared().contains(SettingsKeys::obsidianNoteDestination));
        QCOMPARE(D::recent(), QList<NoteDestination> { D::folder(u"Projects"_s) });
        QCOMPARE(h.state()->draft->title, u"T2"_s);
        QCOMPARE(h.state()->draft->tags, (QStringList { u"a"_s, u"b"_s }));
        QVERIFY(!h.state()->draft->filingRationale);
        // A hand-chosen destination survives regeneration, drafted from the edited body.
        h.flow->regenerate(u"T2"_s, u"edited"_s, u"a b"_s, false);
        QVERIFY(h.settle());
        QCOMPARE(h.state()->draft->destination, D::folder(u"Projects"_s));
        QVERIFY(h.prompts.last().contains(u"What they asked to note:\nedited"_s));
        // "File it for me" is stored and files the draft again.
        h.flow->retarget(u"T2"_s, u"edited"_s, QString(), u"auto"_s);
        QCOMPARE(Settings::shared().value(SettingsKeys::obsidianNoteDestination), u"auto"_s);
        QVERIFY(h.settle());
        QCOMPARE(h.state()->draft->destination, D::dailyNote());
    }

    void readsTheCardsTagLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("mixed") << u"#work, ideas  #q3##"_s << QStringList { u"work"_s, u"ideas"_s, u"q3"_s };
        QTest::newRow("separators only") << u" , ,\n"_s << QStringList();
        QTest::newRow("duplicates stay") << u"a a"_s << QStringList { u"a"_s, u"a"_s };
    }
    void readsTheCardsTagLine()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        QCOMPARE(NoteCardLogic::tagsFromText(text), tags);
    }

    void buildsTheCardsMenu()
    {
        const QList<NoteDestination> menu = NoteCardLogic::menuDestinations(D::dailyNote(),
            { D::folder(u"A"_s), D::automatic(), D::folder(u"A"_s), D::note(u"N.md"_s) });
        QCOMPARE(menu, (QList<NoteDestination> { D::folder(u"A"_s), D::note(u"N.md"_s) }));
        QCOMPARE(NoteCardLogic::destinationTooltip(D::note(u"N.md"_s)),
            u"The note this will be appended to — click to save somewhere else"_s);
        QCOMPARE(NoteCardLogic::destinationTooltip(D::folder(u"A"_s)),
            u"The note this will create — click to save somewhere else"_s);
        QCOMPARE(NoteCardLogic::headerTitle(NoteFlowState::failed(u"x"_s, std::nullopt)), u"Couldn't save"_s);
        QCOMPARE(NoteCardLogic::secretsNotice({ u"API key"_s }),
            u"API key on screen were hidden from the model — check the note doesn't reference them."_s);
    }
};

QTEST_GUILESS_MAIN(NoteFlowTest)
#include "noteflowtest.moc"
