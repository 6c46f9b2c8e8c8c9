// The learned answer style: its file form and reading, the topic check, the style text of a turn,
// and the store on a real sealed file.
// test-lock: memory-files
#include "knowledge/taste/IntelligenceTaste.h"
#include "knowledge/taste/IntelligenceTasteLogic.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/PrivateKeyring.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace IntelligenceTasteLogic;
using TasteFeedbackLogic::Kind;

namespace {

// Gives the members values that differ from a default State, so that one lost or misread in the
// file form shows up as an inequality. The optional fields appear both set and empty.
State fullState()
{
    State state;
    state.ownerID = u"user-1"_s;
    state.epoch = 3;
    // One third has no exact decimal form, so this time survives the round trip only if it is
    // written with full double precision.
    state.samples = { { u"c1"_s, MemoryTime { 1.0 / 3.0 }, { { 0, u"keep it short"_s }, { 2, u"thanks"_s } }, u"rev"_s,
        std::nullopt, u"example.org"_s } };
    // The two items cover both shapes of evidence: a global one without a topic, and one scoped to
    // a topic. Their message indexes, 0 and 2, are those of the sample above.
    state.extractions = { { u"c1"_s, u"rev"_s, extractorIdentifier, Runner::onDevice,
        { { 0, Dimension::length, Value::short_, EvidenceType::statement, Scope::global, std::nullopt, u"keep it short"_s },
            { 2, Dimension::familiarity, Value::fluent, EvidenceType::observation, Scope::topic, u"C#"_s, u"thanks"_s } } } };
    state.events = { { MemoryTime { 12.5 }, u"c1"_s, Kind::shorter, TasteFeedbackLogic::Source::button, { u"rust"_s, u"atlas"_s } } };
    state.pendingEvents = { { MemoryTime { 13 }, u"c2"_s, Kind::adoptedTerm, TasteFeedbackLogic::Source::vocabulary, {} } };
    state.taughtTerms = { { u"monad"_s, u"c2"_s, MemoryTime { 14 } } };
    state.provenance = { { u"c1"_s, true }, { u"c0"_s, false } };
    Profile profile;
    profile.version = 4;
    // A tone of short_ is an odd pairing, but the round trip must return it unchanged. The older
    // pin form, tested in legacyPinsAndNotice(), is stricter and drops a value that does not suit
    // its dimension.
    profile.defaults = { { Dimension::codeFirst, Value::prefer }, { Dimension::tone, Value::short_ } };
    profile.support = { { Dimension::codeFirst, { 3, EvidenceType::feedback } } };
    profile.fluentTopics = { u"Rust"_s };
    state.profile = profile;
    state.pins = { { Dimension::bullets, Pin::of(Value::avoid) }, { Dimension::tone, Pin::noPreference() } };
    // The two changes cover both directions: a default that appears (no old value) and one that
    // goes away (no new value, no support and no evidence type).
    state.changes = { { MemoryTime { 20.25 }, Dimension::codeFirst, std::nullopt, Value::prefer, 3, EvidenceType::feedback },
        { MemoryTime { 21 }, Dimension::length, Value::long_, std::nullopt, 0, std::nullopt } };
    state.announced = true;
    return state;
}

// Replaces or adds one top-level member of an otherwise valid state. The rest stays as written, so
// a failed read can be put down to that member.
QByteArray withMember(const QString &key, const QJsonValue &value)
{
    QJsonObject object = QJsonDocument::fromJson(encodeState(fullState())).object();
    object.insert(key, value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class TasteTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;

    // The name is fixed, so a test can reopen the same file; init() therefore has to delete it
    // between tests.
    QString tastePath() const { return m_dir.filePath(u"intelligence-taste.dat"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The private keyring must be in use before a store seals its first file, or the key would
        // be looked up in the user's own keyring.
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void init()
    {
        // The pattern also catches the copies set aside as unreadable, which the last test counts,
        // while settings.json stays in place.
        for (const QString &name : QDir(m_dir.path()).entryList({ u"intelligence*"_s }, QDir::Files))
            QFile::remove(m_dir.filePath(name));
        // Written before each test because storeOnASealedFile() ends with the feature switched
        // off.
        Settings::shared().setValue(SettingsKeys::intelligenceTasteEnabled, true);
    }

    void stateRoundTrips()
    {
        const QJsonObject empty = QJsonDocument::fromJson(encodeState(State())).object();
        QCOMPARE(empty.value(u"schemaVersion"_s).toInt(), 2);
        // Empty optionals are left out of the file altogether, not written as null.
        QVERIFY(!empty.contains(u"ownerID"_s) && !empty.contains(u"profile"_s));
        QCOMPARE(empty.value(u"pins"_s).toObject(), QJsonObject());
        QCOMPARE(readState(encodeState(State())), State());
        const QByteArray full = encodeState(fullState());
        QCOMPARE(readState(full), fullState());
        const QJsonObject pins = QJsonDocument::fromJson(full).object().value(u"pins"_s).toObject();
        // A pin is an object with one key naming its case. A value sits one level deeper under
        // "_0", while "noPreference" holds an empty object. The extra parentheses keep the commas
        // of the initialiser from splitting the macro's arguments.
        QCOMPARE(pins.value(u"bullets"_s).toObject(),
            (QJsonObject { { u"value"_s, QJsonObject { { u"_0"_s, u"avoid"_s } } } }));
        QCOMPARE(pins.value(u"tone"_s).toObject(), (QJsonObject { { u"noPreference"_s, QJsonObject() } }));
        // Dimension names in the file use underscores, so "code_first" is the key; the decoding
        // rows show that "codeFirst" is refused.
        QVERIFY(QJsonDocument::fromJson(full).object()[u"profile"_s][u"defaults"_s].toObject().contains(u"code_first"_s));
    }

    // A false flag covers two outcomes. The null profile loses just the profile, while the other
    // false rows lose the whole state. decoding() tells them apart by the row name "null profile",
    // so renaming that row means changing it there too.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readsAsWritten");
        QTest::newRow("as written") << encodeState(fullState()) << true;
        QTest::newRow("null profile") << withMember(u"profile"_s, QJsonValue::Null) << false;
        // An unknown member is ignored, so an added key does not cost the user the state.
        QTest::newRow("unknown key") << withMember(u"extra"_s, 1) << true;
        QTest::newRow("codeFirst pin key")
            << withMember(u"pins"_s, QJsonObject { { u"codeFirst"_s, QJsonObject { { u"noPreference"_s, QJsonObject() } } } })
            << false;
        // With two cases in one pin there is no single meaning to choose. The read falls back to
        // an empty state and does not pick one of them.
        QTest::newRow("two pin keys")
            << withMember(u"pins"_s,
                   QJsonObject { { u"tone"_s,
                       QJsonObject { { u"noPreference"_s, QJsonObject() }, { u"value"_s, QJsonObject { { u"_0"_s, u"formal"_s } } } } } })
            << false;
        // Types are checked strictly: the text "3" is not taken for the number 3, although that is
        // the epoch in fullState().
        QTest::newRow("epoch as text") << withMember(u"epoch"_s, u"3"_s) << false;
        QTest::newRow("version 3") << withMember(u"schemaVersion"_s, 3) << false;
        QTest::newRow("version as text") << withMember(u"schemaVersion"_s, u"2"_s) << false;
        QTest::newRow("array") << QByteArray("[]") << false;
    }

    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readsAsWritten);
        const State read = decodeState(json, MemoryTime::now());
        if (readsAsWritten) {
            QCOMPARE(read, fullState());
        } else if (QByteArray(QTest::currentDataTag()) == "null profile") {
            // Everything except the profile must still match, which shows that a null there is
            // read as absent and not as damage.
            State expected = fullState();
            expected.profile.reset();
            QCOMPARE(read, expected);
        } else {
            QCOMPARE(read, State());
        }
    }

    void legacyPinsAndNotice()
    {
        // This form has no schemaVersion, and its pins are plain strings. Of the three, only tone
        // is kept: "formal" is not a value for length, and "Technical" fails because of its
        // capital letter. The announced flag is carried over.
        const State migrated = decodeState(
            R"({"pins":{"tone":"formal","length":"formal","vocabulary":"Technical"},"announced":true,"samples":[]})", MemoryTime::now());
        QCOMPARE(migrated.pins, (QMap<Dimension, Pin> { { Dimension::tone, Pin::of(Value::formal) } }));
        QVERIFY(migrated.announced);
        QCOMPARE(decodeState("{}", MemoryTime::now()), State());
        // An old sample without messages is not turned into a partial one; the result equals a new
        // state.
        QCOMPARE(decodeState(R"({"samples":[{"conversationID":"c","savedAt":1}]})", MemoryTime::now()), State());
    }

    void topics_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("usable");
        QTest::newRow("C#") << u"C#"_s << true;
        QTest::newRow("node.js") << u"node.js"_s << true;
        // A dot alone does not decide it: "node.js" above is usable, while "open.ai" is refused
        // for its ending.
        QTest::newRow("open.ai") << u"open.ai"_s << false;
        QTest::newRow(".NET") << u".NET"_s << false;
        QTest::newRow("2024") << u"2024"_s << false;
        QTest::newRow("blocked word") << u"the rules"_s << false;
        QTest::newRow("five words") << u"a b c d e"_s << false;
        QTest::newRow("two dots") << u"gardening..."_s << false;
        QTest::newRow("33 characters") << QString(33, u'a') << false;
        QTest::newRow("not ASCII") << u"café"_s << false;
    }

    void topics()
    {
        QFETCH(QString, topic);
        QFETCH(bool, usable);
        // The topic is tested as given. These names end up inside the style text sent with a turn,
        // so the check limits their length, word count and characters.
        QCOMPARE(isUsableTopic(topic), usable);
    }

    void styleText()
    {
        // No text at all is returned when there is nothing to say, and a neutral value counts as
        // nothing. An empty block with just its tags would be noise in the request.
        QVERIFY(!styleInstructions({}, {}, {}));
        QVERIFY(!styleInstructions({ { Dimension::tone, Value::neutral }, { Dimension::length, Value::neutral } }, {}, {}));

        Profile profile;
        profile.defaults = { { Dimension::length, Value::long_ }, { Dimension::tone, Value::casual },
            { Dimension::codeFirst, Value::prefer }, { Dimension::bullets, Value::prefer },
            { Dimension::analogies, Value::avoid }, { Dimension::vocabulary, Value::technical } };
        // "example.com" fails the topic check, so the "New to" line expected below names investing
        // alone.
        profile.newTopics = { u"investing"_s, u"example.com"_s };
        profile.fluentTopics = { u"Rust"_s };
        // Pins win over what was learned. The length changes from long_ to short_, and the tone,
        // pinned to no preference, disappears, which is why no line about a casual tone is
        // expected below.
        const QMap<Dimension, Value> defaults = effectiveDefaults(
            profile, { { Dimension::length, Pin::of(Value::short_) }, { Dimension::tone, Pin::noPreference() } });
        const QString block = *styleInstructions(defaults, profile.fluentTopics, profile.newTopics);
        const QStringList lines = block.split(u'\n');
        QCOMPARE(lines.first(), u"<user_taste>"_s);
        QVERIFY(lines[1].startsWith(u"Presentation defaults only."_s));
        // Skips the opening tag and the preamble. The lines come in the writer's fixed order, with
        // liked styles gathered on one line and avoided ones on another, and new topics before
        // fluent ones although the arguments are passed the other way round.
        QCOMPARE(lines.mid(2),
            (QStringList { u"- Technical vocabulary is fine."_s, u"- Keep answers short unless more is needed."_s,
                u"- They like: bullet lists, code first, explanation after."_s, u"- Avoid unless asked: analogies."_s,
                u"- New to: investing. Go step by step there."_s, u"- Fluent in: Rust. Normal jargon is fine there."_s,
                u"</user_taste>"_s }));
        QVERIFY(block.size() <= 599);

        // A topic line too long for the budget is dropped whole; the next one still fits.
        QStringList many;
        // The names topic0 to topic39 come to 270 characters, or 348 with a comma and a space
        // between them. Added to the 239-character preamble and the two tags, that passes the
        // limit of 599.
        for (int i = 0; i < 40; ++i)
            many.append(u"topic"_s + QString::number(i));
        const QString bounded = *styleInstructions({}, { u"Go"_s }, many);
        QVERIFY(!bounded.contains(u"New to"_s));
        QVERIFY(bounded.contains(u"- Fluent in: Go."_s));
    }

    void chatRequests()
    {
        SessionOverride chat;
        QVERIFY(!sessionOverrideText(chat));
        chat.record(Kind::shorter);
        chat.record(Kind::longer);
        chat.record(Kind::moreTechnical);
        chat.record(Kind::explainBasics);
        chat.record(Kind::adoptedTerm);
        // The later request for longer answers replaces the earlier one for shorter. Technical
        // wording and more background do not cancel each other, and an adopted term adds nothing.
        // The phrases follow a fixed order, not the order of recording: more detail comes last
        // although it was asked for before the other two.
        QCOMPARE(*sessionOverrideText(chat),
            u"In this chat the user asked for more technical wording, more background and more detail. Keep doing that."_s);
        State state;
        state.pins = { { Dimension::bullets, Pin::of(Value::prefer) } };
        const QString text = *turnText(state, chat);
        // The chat's sentence comes after the closing tag, so it stays outside the block of
        // learned defaults.
        QVERIFY(text.contains(u"- They like: bullet lists.\n</user_taste>\nIn this chat"_s));
    }

    void storeOnASealedFile()
    {
        {
            IntelligenceTaste taste(tastePath());
            // A pin made before the load ends lands on the loaded state.
            taste.setPin(Dimension::length, Pin::of(Value::short_));
            QCoro::waitFor(taste.load());
            QCOMPARE(taste.state().pins.value(Dimension::length), Pin::of(Value::short_));
            QTRY_COMPARE(taste.pendingSaves(), 0);
        }
        QFile file(tastePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("enc1:"));
        file.close();

        IntelligenceTaste taste(tastePath());
        // No load() is called first: turnText() has to wait for the saved state itself, or the pin
        // from the earlier store would be absent from this text.
        QCOMPARE(*QCoro::waitFor(taste.turnText({})),
            u"<user_taste>\nPresentation defaults only. The user's current request and task instructions come first. "
            "Keep every fact, number, condition, caveat, uncertainty, and citation. For chat explanations only, not "
            "drafted emails, documents, code, or tool input.\n- Keep answers short unless more is needed.\n</user_taste>"_s);
        taste.forgetConversation(u"nothing-here"_s);
        // Forgetting an unknown conversation changes nothing, so the epoch stays at 0. The pin set
        // earlier did not raise it either.
        QCOMPARE(taste.state().epoch, 0);
        taste.deleteAll();
        QCOMPARE(taste.state().epoch, 1);
        // deleteAll() removes pins too, although the user set them by hand, so the next turn has
        // no style text.
        QVERIFY(taste.state().pins.isEmpty());
        QVERIFY(!QCoro::waitFor(taste.turnText({})));
        Settings::shared().setValue(SettingsKeys::intelligenceTasteEnabled, false);
        SessionOverride chat;
        // Gives the chat a request that would produce text on its own, so the empty result below
        // is due to the setting and not to a lack of content.
        chat.record(Kind::shorter);
        QVERIFY(!QCoro::waitFor(taste.turnText(chat)));
        QTRY_COMPARE(taste.pendingSaves(), 0);
    }

    void unreadableFilesAreSetAside()
    {
        QFile file(tastePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This is plain JSON without the sealed prefix, and its version is one above the 2 that
        // the store writes.
        file.write(R"({"schemaVersion":3})");
        file.close();
        IntelligenceTaste taste(tastePath());
        QCoro::waitFor(taste.load());
        QCOMPARE(taste.state(), State());
        // The store starts empty, but the old content is kept under another name, so a later save
        // to the usual path does not destroy it. The wildcard allows for whatever follows the
        // suffix.
        QCOMPARE(QDir(m_dir.path()).entryList({ u"intelligence-taste.dat.unreadable*"_s }, QDir::Files).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TasteTest)
#include "tastetest.moc"
