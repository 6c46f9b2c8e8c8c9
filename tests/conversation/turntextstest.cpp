// Tool progress labels, stored user rows and the screen-secret warning.
#include "conversation/StoredMessageText.h"
#include "conversation/ToolProgressLabels.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class TurnTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelsTools_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("calendar") << u"list_calendar_events"_s << u"Checking your calendar…"_s;
        QTest::newRow("search_context") << u"search_context"_s << u"Searching your sources…"_s;
        QTest::newRow("workspace") << u"delete_folder"_s << u"Checking what's in that folder…"_s;
        QTest::newRow("memory tool has no entry") << u"search_memory"_s << u"Working…"_s;
        QTest::newRow("document tool has no entry") << u"read_document_pages"_s << u"Working…"_s;
        QTest::newRow("other case") << u"Send_Email"_s << u"Working…"_s;
        QTest::newRow("extra space") << u"send_email "_s << u"Working…"_s;
        QTest::newRow("empty") << QString() << u"Working…"_s;
    }

    void labelsTools()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(toolProgressLabel(name), label);
    }

    void showsStoredUserRows_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("shown");
        QTest::newRow("screen only")
            << u"  \nThe following text is currently visible on the user's screen (Safari):\n<screen>\nsecret\n</screen>\n "_s
            << u"🖥️ Screen: Safari"_s;
        QTest::newRow("two documents")
            << u"Sum up\nThe user has attached a document named \"a.pdf\":\n<document>x</document>"
               "\nThe user has attached a document named \"b.txt\": <document>y\nz</document>"_s
            << u"Sum up📎 a.pdf📎 b.txt"_s;
        QTest::newRow("pasted")
            << u"Fix\nThe user pasted the following content from their clipboard:\n<pasted>p</pasted>"_s
            << u"Fix📋 Pasted text"_s;
        QTest::newRow("explain over lines")
            << u"<quorvel_action type=\"explain\">line\nline</quorvel_action>"_s << u"Explain selected text"_s;
        QTest::newRow("screen tag without its sentence") << u"see <screen>x</screen>"_s << u"see <screen>x</screen>"_s;
    }

    void showsStoredUserRows()
    {
        QFETCH(QString, content);
        QFETCH(QString, shown);
        QCOMPARE(displayTextForStoredUserMessage(content), shown);
    }

    void warnsAboutScreenSecrets()
    {
        QCOMPARE(screenSecretWarningText({ u"password"_s }),
            u"Heads up — what looks like a password on your screen. It's been hidden from the AI, but double-check "
            "before sharing your screen."_s);
        QVERIFY(screenSecretWarningText({ u"API key"_s, u"token"_s })
                    .startsWith(u"Heads up — what look like API key and token on your screen."_s));
    }
};

QTEST_GUILESS_MAIN(TurnTextsTest)
#include "turntextstest.moc"
