// Masking of credentials and personal numbers, and detection of the kinds of credential a text holds.
#include <QtConcurrent/QtConcurrent>
#include <QtTest/QTest>

#include "account/PrivacyRedactor.h"

using namespace Qt::StringLiterals;

namespace {

const QString jwt
    = u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c"_s;
const QString anthropicKey = u"sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789"_s;
const QString githubToken = u"ghp_16C7e42F292c6912E7710c838347Ae178B4a"_s;
const QString awsKey = u"AKIAIOSFODNN7EXAMPLE"_s;
const QString pemBlock = u"-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEFAASC\nBKcwggSjAgEAAoIBAQC7\n"
                         "-----END PRIVATE KEY-----"_s;

} // namespace

class PrivacyRedactorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void concurrentFirstUseAgrees();
    void table_data();
    void table();
    void redactsEachRule_data();
    void redactsEachRule();
    void laterRulesWorkOnEarlierOutput_data();
    void laterRulesWorkOnEarlierOutput();
    void credentialRulesOnly_data();
    void credentialRulesOnly();
    void detectsLabelsOnly_data();
    void detectsLabelsOnly();
    void singleRulesMatchTheWholePass();
    void badInputIsHandled_data();
    void badInputIsHandled();
    void pathologicalInputStaysCorrect_data();
    void pathologicalInputStaysCorrect();
};

// Many threads asking at once on first use get the same, fully built table.
void PrivacyRedactorTest::concurrentFirstUseAgrees()
{
    const QString text = u"key "_s + anthropicKey + u" and Bearer "_s + jwt + u" card 4242 4242 4242 4242"_s;
    const QList<int> runs(16, 0);
    const QList<QString> masked = QtConcurrent::blockingMapped(runs, [&text](int) -> QString {
        return PrivacyRedactor::redact(text) + u'|' + PrivacyRedactor::detectedSecrets(text).join(u',');
    });
    const QString expected = u"key [REDACTED_ANTHROPIC_KEY] and Bearer [REDACTED_JWT] card [REDACTED_NUMBER]|"
                             "Anthropic API key,session token,bearer token,API key"_s;
    for (const QString &result : masked)
        QCOMPARE(result, expected);
}

void PrivacyRedactorTest::table_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("isCredential");

    const struct {
        const char *label;
        const char *replacement;
        bool isCredential;
    } rows[] = {
        { "private key", "[REDACTED_PRIVATE_KEY]", true },
        { "connection string password", "$1:[REDACTED_PASSWORD]@", true },
        { "Anthropic API key", "[REDACTED_ANTHROPIC_KEY]", true },
        { "Google API key", "[REDACTED_GOOGLE_KEY]", true },
        { "Perplexity API key", "[REDACTED_PERPLEXITY_KEY]", true },
        { "Stripe key", "[REDACTED_STRIPE_KEY]", true },
        { "Stripe webhook secret", "[REDACTED_STRIPE_WEBHOOK_SECRET]", true },
        { "AWS access key", "[REDACTED_AWS_ACCESS_KEY]", true },
        { "GitHub token", "[REDACTED_GITHUB_TOKEN]", true },
        { "Slack token", "[REDACTED_SLACK_TOKEN]", true },
        { "session token", "[REDACTED_JWT]", true },
        { "bearer token", "$1 [REDACTED_TOKEN]", true },
        { "API key", "[REDACTED_API_KEY]", true },
        { "password", "$1: [REDACTED_PASSWORD]", true },
        { "PIN", "PIN: [REDACTED_PIN]", true },
        { "API key", "$1: [REDACTED_API_KEY]", true },
        { "API key or secret", "$1: [REDACTED_SECRET]", true },
        { "SSN", "[REDACTED_SSN]", false },
        { "card number", "[REDACTED_NUMBER]", false },
    };
    QCOMPARE(PrivacyRedactor::patterns().size(), std::size(rows));
    int index = 0;
    for (const auto &row : rows) {
        QTest::addRow("%d %s", index + 1, row.label)
            << index << QString::fromLatin1(row.label) << QString::fromLatin1(row.replacement) << row.isCredential;
        ++index;
    }
}

// The labels are stored in detected-secret lists and shown to the user; order and templates decide output.
void PrivacyRedactorTest::table()
{
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QString, replacement);
    QFETCH(bool, isCredential);

    const PrivacyRedactor::Pattern &rule = PrivacyRedactor::patterns().at(std::size_t(index));
    QVERIFY(rule.regex);
    QCOMPARE(rule.label, label);
    QCOMPARE(rule.replacement, replacement);
    QCOMPARE(rule.isCredential, isCredential);
    QCOMPARE(rule.regex->flags(), uint32_t(UREGEX_CASE_INSENSITIVE));
}

void PrivacyRedactorTest::redactsEachRule_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Private key blocks.
    QTest::newRow("key block with text after it")
        << u"before\n"_s + pemBlock + u"\nafter"_s << u"before\n[REDACTED_PRIVATE_KEY]\nafter"_s;
    QTest::newRow("key types chosen independently")
        << u"-----BEGIN RSA PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----"_s << u"[REDACTED_PRIVATE_KEY]"_s;
    QTest::newRow("key block in lower case")
        << u"-----begin ec private key-----\nabc\n-----end private key-----"_s << u"[REDACTED_PRIVATE_KEY]"_s;
    QTest::newRow("two key blocks masked apart")
        << pemBlock + u"\nkeep\n"_s + pemBlock << u"[REDACTED_PRIVATE_KEY]\nkeep\n[REDACTED_PRIVATE_KEY]"_s;
    QTest::newRow("second begin line inside the first block")
        << u"-----BEGIN PRIVATE KEY-----\na\n-----BEGIN PRIVATE KEY-----\nb\n-----END PRIVATE KEY-----\ntail"_s
        << u"[REDACTED_PRIVATE_KEY]\ntail"_s;
    QTest::newRow("unterminated key block")
        << u"-----BEGIN PRIVATE KEY-----\nabc\n"_s << u"-----BEGIN PRIVATE KEY-----\nabc\n"_s;
    QTest::newRow("end line before the begin line") << u"-----END PRIVATE KEY-----\n-----BEGIN PRIVATE KEY-----\nabc"_s
                                                    << u"-----END PRIVATE KEY-----\n-----BEGIN PRIVATE KEY-----\nabc"_s;
    QTest::newRow("public key block") << u"-----BEGIN PUBLIC KEY-----\nabc\n-----END PUBLIC KEY-----"_s
                                      << u"-----BEGIN PUBLIC KEY-----\nabc\n-----END PUBLIC KEY-----"_s;

    // Credentials in URLs.
    QTest::newRow("URL password") << u"db at postgres://admin:s3cr3t!x@db.internal:5432/app now"_s
                                  << u"db at postgres://admin:[REDACTED_PASSWORD]@db.internal:5432/app now"_s;
    QTest::newRow("URL scheme with plus and dots")
        << u"git+ssh.v2://deploy:pa:ss@host"_s << u"git+ssh.v2://deploy:[REDACTED_PASSWORD]@host"_s;
    QTest::newRow("URL scheme after a digit and hyphen")
        << u"1-https://u:p@h"_s << u"1-https://u:[REDACTED_PASSWORD]@h"_s;
    QTest::newRow("URL user without password") << u"ssh://git@github.com:repo"_s << u"ssh://git@github.com:repo"_s;
    QTest::newRow("URL with port, no credentials")
        << u"https://example.com:8080/path"_s << u"https://example.com:8080/path"_s;

    // Vendor keys.
    QTest::newRow("Anthropic key") << u"my key="_s + anthropicKey << u"my key=[REDACTED_ANTHROPIC_KEY]"_s;
    QTest::newRow("Anthropic prefix, short body") << u"sk-ant-abcdefghij"_s << u"sk-ant-abcdefghij"_s;
    QTest::newRow("Google key, no boundary") << u"xAIzaSyD-abcdefghijklmnopqrstu_v"_s << u"x[REDACTED_GOOGLE_KEY]"_s;
    QTest::newRow("Google prefix, 19 characters") << u"AIzaabcdefghijklmnopqrs"_s << u"AIzaabcdefghijklmnopqrs"_s;
    QTest::newRow("Perplexity key") << u"pplx-0123456789abcdefghijABCD."_s << u"[REDACTED_PERPLEXITY_KEY]."_s;
    QTest::newRow("Perplexity key stops at hyphen")
        << u"pplx-0123456789-abcdefghij"_s << u"pplx-0123456789-abcdefghij"_s;
    QTest::newRow("Stripe secret key") << u"sk_live_4eC39HqLyjWDarjtT1zdp7dc"_s << u"[REDACTED_STRIPE_KEY]"_s;
    QTest::newRow("Stripe publishable test key")
        << u"(pk_test_TYooMQauvdEDq54NiTphI7jx)"_s << u"([REDACTED_STRIPE_KEY])"_s;
    QTest::newRow("Stripe restricted key") << u"rk_live_0123456789abcdef"_s << u"[REDACTED_STRIPE_KEY]"_s;
    QTest::newRow("Stripe prefix inside a word")
        << u"xsk_live_4eC39HqLyjWDarjtT1zdp7dc"_s << u"xsk_live_4eC39HqLyjWDarjtT1zdp7dc"_s;
    QTest::newRow("Stripe other mode") << u"sk_prod_4eC39HqLyjWDarjtT1zdp7dc"_s
                                       << u"sk_prod_4eC39HqLyjWDarjtT1zdp7dc"_s;
    QTest::newRow("Stripe webhook secret") << u"whsec_abcdefghij0123456789"_s << u"[REDACTED_STRIPE_WEBHOOK_SECRET]"_s;
    QTest::newRow("AWS access key") << u"id "_s + awsKey + u" ok"_s << u"id [REDACTED_AWS_ACCESS_KEY] ok"_s;
    QTest::newRow("AWS access key in lower case") << u"akiaiosfodnn7example"_s << u"[REDACTED_AWS_ACCESS_KEY]"_s;
    QTest::newRow("AWS prefix with 17 characters") << u"AKIAIOSFODNN7EXAMPLEX"_s << u"AKIAIOSFODNN7EXAMPLEX"_s;
    QTest::newRow("GitHub personal token") << u"token "_s + githubToken << u"token [REDACTED_GITHUB_TOKEN]"_s;
    QTest::newRow("GitHub app token") << u"ghs_abcdefghijklmnopqrst"_s << u"[REDACTED_GITHUB_TOKEN]"_s;
    QTest::newRow("GitHub unknown kind") << u"ghx_abcdefghijklmnopqrst"_s << u"ghx_abcdefghijklmnopqrst"_s;
    QTest::newRow("Slack bot token") << u"xoxb-1234567890-abcdefghij!"_s << u"[REDACTED_SLACK_TOKEN]!"_s;
    QTest::newRow("Slack unknown kind") << u"xoxz-1234567890-abcdefghij"_s << u"xoxz-1234567890-abcdefghij"_s;

    // Tokens.
    QTest::newRow("JSON web token") << u"session="_s + jwt + u";"_s << u"session=[REDACTED_JWT];"_s;
    QTest::newRow("two parts only") << u"eyJhbGciOi.eyJzdWIi"_s << u"eyJhbGciOi.eyJzdWIi"_s;
    QTest::newRow("bearer token keeps the word as written")
        << u"Authorization: BEARER abcdef0123456789ABCDEF"_s << u"Authorization: BEARER [REDACTED_TOKEN]"_s;
    QTest::newRow("bearer with short token") << u"Bearer abc123"_s << u"Bearer abc123"_s;
    QTest::newRow("generic secret key") << u"OPENAI=sk-proj-abcdefghijklmnopqrstuvwx"_s
                                        << u"OPENAI=[REDACTED_API_KEY]"_s;

    // Assignments.
    QTest::newRow("password with colon") << u"password: hunter22"_s << u"password: [REDACTED_PASSWORD]"_s;
    QTest::newRow("password in prose") << u"my Password hunter2 ok"_s << u"my Password: [REDACTED_PASSWORD] ok"_s;
    QTest::newRow("upper-case password with equals") << u"PASSWORD=abc123"_s << u"PASSWORD: [REDACTED_PASSWORD]"_s;
    QTest::newRow("quoted password keeps closing quote") << u"pwd='abc'"_s << u"pwd: [REDACTED_PASSWORD]'"_s;
    QTest::newRow("pass phrase with blank")
        << u"pass phrase = correct-horse"_s << u"pass phrase: [REDACTED_PASSWORD]"_s;
    QTest::newRow("passcode") << u"Passcode 4821"_s << u"Passcode: [REDACTED_PASSWORD]"_s;
    QTest::newRow("plural passwords") << u"passwords are hashed"_s << u"passwords are hashed"_s;
    QTest::newRow("password followed by a short word") << u"my password is ok"_s << u"my password is ok"_s;
    QTest::newRow("password inside a word") << u"mypassword=hunter22"_s << u"mypassword=hunter22"_s;
    QTest::newRow("PIN with colon") << u"PIN: 1234"_s << u"PIN: [REDACTED_PIN]"_s;
    QTest::newRow("pin with equals writes its own case") << u"pin=0042"_s << u"PIN: [REDACTED_PIN]"_s;
    QTest::newRow("PIN with words before the digits") << u"PIN code is 1234"_s << u"PIN code is 1234"_s;
    QTest::newRow("PIN with two digits") << u"pin 12"_s << u"pin 12"_s;
    QTest::newRow("pin inside a word") << u"spin 1234"_s << u"spin 1234"_s;
    QTest::newRow("client id") << u"client_id: 1234abcd"_s << u"client_id: [REDACTED_API_KEY]"_s;
    QTest::newRow("client secret quoted")
        << u"\"client-secret\" = \"abcdefgh12\""_s << u"\"client-secret: [REDACTED_SECRET]\""_s;
    QTest::newRow("private key assignment") << u"private_key=abcdefgh"_s << u"private_key: [REDACTED_API_KEY]"_s;
    QTest::newRow("named key with short value") << u"api_key=abc"_s << u"api_key=abc"_s;
    QTest::newRow("token assignment") << u"token=abcdefgh12"_s << u"token: [REDACTED_SECRET]"_s;
    QTest::newRow("secret assignment with quotes") << u"Secret: 'abcdefghij'"_s << u"Secret: [REDACTED_SECRET]'"_s;
    QTest::newRow("secret without separator") << u"the secret is abcdefghijk"_s << u"the secret is abcdefghijk"_s;

    // Personal numbers.
    QTest::newRow("SSN") << u"SSN 123-45-6789."_s << u"SSN [REDACTED_SSN]."_s;
    QTest::newRow("SSN-like with longer tail") << u"123-45-67890"_s << u"123-45-67890"_s;
    QTest::newRow("card number with blanks") << u"card 4242 4242 4242 4242 exp"_s << u"card [REDACTED_NUMBER] exp"_s;
    QTest::newRow("card number with hyphens") << u"4242-4242-4242-4242"_s << u"[REDACTED_NUMBER]"_s;
    QTest::newRow("time in milliseconds") << u"at 1712345678901 ms"_s << u"at [REDACTED_NUMBER] ms"_s;
    QTest::newRow("19 digits") << u"order 1234567890123456789"_s << u"order [REDACTED_NUMBER]"_s;
    QTest::newRow("12 digits") << u"order 123456789012"_s << u"order 123456789012"_s;
    QTest::newRow("unbroken 20 digits") << u"id 12345678901234567890"_s << u"id 12345678901234567890"_s;
    QTest::newRow("nothing to mask") << u"Meeting at 10:30 with Ana, room 4.2"_s
                                     << u"Meeting at 10:30 with Ana, room 4.2"_s;
}

void PrivacyRedactorTest::redactsEachRule()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PrivacyRedactor::redact(input), expected);
}

void PrivacyRedactorTest::laterRulesWorkOnEarlierOutput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("api key re-masked as secret") << u"api_key=abcdefghijk"_s << u"api_key: [REDACTED_SECRET]"_s;
    QTest::newRow("access token re-masked as secret")
        << u"access_token=abcdefghijk"_s << u"access_token: [REDACTED_SECRET]"_s;
    QTest::newRow("client id keeps the key marker") << u"client_id=abcdefghijk"_s << u"client_id: [REDACTED_API_KEY]"_s;
    QTest::newRow("secret key keeps the key marker")
        << u"secret_key=abcdefghijk"_s << u"secret_key: [REDACTED_API_KEY]"_s;
    QTest::newRow("Anthropic key before generic key") << anthropicKey << u"[REDACTED_ANTHROPIC_KEY]"_s;
    QTest::newRow("token masked before bearer")
        << u"Authorization: Bearer "_s + jwt << u"Authorization: Bearer [REDACTED_JWT]"_s;
    QTest::newRow("URL password marker not re-masked")
        << u"https://bob:password@host"_s << u"https://bob:[REDACTED_PASSWORD]@host"_s;
    QTest::newRow("bearer with colon is a secret assignment")
        << u"bearer: abcdefghijklmnop1234"_s << u"bearer: [REDACTED_SECRET]"_s;
    QTest::newRow("Slack token digits are not a card")
        << u"xoxp-1234567890123-1234567890123"_s << u"[REDACTED_SLACK_TOKEN]"_s;
}

void PrivacyRedactorTest::laterRulesWorkOnEarlierOutput()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PrivacyRedactor::redact(input), expected);
}

void PrivacyRedactorTest::credentialRulesOnly_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("foundCredential");

    QTest::newRow("plain text") << u"Lunch at noon"_s << u"Lunch at noon"_s << false;
    QTest::newRow("personal numbers kept")
        << u"SSN 123-45-6789, card 4242 4242 4242 4242"_s << u"SSN 123-45-6789, card 4242 4242 4242 4242"_s << false;
    QTest::newRow("credential masked, number kept")
        << u"PIN: 1234 card 4242424242424242 "_s + githubToken
        << u"PIN: [REDACTED_PIN] card 4242424242424242 [REDACTED_GITHUB_TOKEN]"_s << true;
    QTest::newRow("re-masking keeps order") << u"api_key=abcdefghijk"_s << u"api_key: [REDACTED_SECRET]"_s << true;
    QTest::newRow("empty") << QString() << QString() << false;
}

void PrivacyRedactorTest::credentialRulesOnly()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(bool, foundCredential);

    QCOMPARE(PrivacyRedactor::redactCredentials(input), expected);
    const PrivacyRedactor::CredentialRedaction reported = PrivacyRedactor::redactReportingCredentials(input);
    QCOMPARE(reported.text, expected);
    QCOMPARE(reported.foundCredential, foundCredential);
}

void PrivacyRedactorTest::detectsLabelsOnly_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("plain text") << u"See you at 5"_s << QStringList();
    QTest::newRow("personal numbers are not reported") << u"123-45-6789 4242 4242 4242 4242"_s << QStringList();
    QTest::newRow("named and generic assignment")
        << u"api_key=abcdefghijk"_s << QStringList { u"API key"_s, u"API key or secret"_s };
    QTest::newRow("client id only named") << u"client_id=abcdefghijk"_s << QStringList { u"API key"_s };
    QTest::newRow("Anthropic key also generic") << anthropicKey << QStringList { u"Anthropic API key"_s, u"API key"_s };
    QTest::newRow("bearer and token") << u"Bearer "_s + jwt << QStringList { u"session token"_s, u"bearer token"_s };
    QTest::newRow("table order, not text order") << githubToken + u"\n"_s + awsKey + u"\n"_s
            + pemBlock << QStringList { u"private key"_s, u"AWS access key"_s, u"GitHub token"_s };
    QTest::newRow("label listed once") << u"sk-abcdefghijklmnopqrstuv and client_id=abcdefghijk"_s
                                       << QStringList { u"API key"_s };
    QTest::newRow("URL password") << u"mysql://root:toor@localhost"_s
                                  << QStringList { u"connection string password"_s };
    QTest::newRow("password in prose and PIN")
        << u"password hunter2, pin 1234"_s << QStringList { u"password"_s, u"PIN"_s };
}

void PrivacyRedactorTest::detectsLabelsOnly()
{
    QFETCH(QString, input);
    QFETCH(QStringList, labels);

    const QStringList detected = PrivacyRedactor::detectedSecrets(input);
    QCOMPARE(detected, labels);
    QCOMPARE(PrivacyRedactor::credentialLabels(input), labels);
    // Only the table's own labels come back, never matched text.
    QStringList tableLabels;
    for (const PrivacyRedactor::Pattern &rule : PrivacyRedactor::patterns())
        tableLabels.append(rule.label);
    for (const QString &label : detected)
        QVERIFY2(tableLabels.contains(label), qPrintable(label));
}

// Callers that walk the table themselves (the clipboard history, the memory tools) get the same result.
void PrivacyRedactorTest::singleRulesMatchTheWholePass()
{
    const QString text = u"api_key=abcdefghijk\n"_s + pemBlock + u"\nBearer "_s + jwt
        + u"\nhttps://bob:pw@host SSN 123-45-6789 PIN 1234 "_s + anthropicKey;
    QString stepwise = text;
    QStringList matched;
    for (const PrivacyRedactor::Pattern &rule : PrivacyRedactor::patterns()) {
        if (!rule.isCredential)
            continue;
        if (rule.matchesIn(text) && !matched.contains(rule.label))
            matched.append(rule.label);
        stepwise = rule.replacingMatches(stepwise);
    }
    QCOMPARE(stepwise, PrivacyRedactor::redactCredentials(text));
    QCOMPARE(matched, PrivacyRedactor::detectedSecrets(text));
    QVERIFY(stepwise.contains(u"123-45-6789"_s));
    QVERIFY(!stepwise.contains(u"MIIEvQIBADANBgkqhkiG9w0BAQEFAASC"_s));
}

void PrivacyRedactorTest::badInputIsHandled_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QChar high(0xD800);
    const QChar low(0xDC00);
    QTest::newRow("null") << QString() << QString();
    QTest::newRow("empty") << u""_s << u""_s;
    QTest::newRow("lone surrogates around a token")
        << QString(high) + githubToken + QString(low) << QString(high) + u"[REDACTED_GITHUB_TOKEN]"_s + QString(low);
    QTest::newRow("reversed surrogate pair in a password")
        << u"password: ab"_s + QString(low) + QString(high) + u"c"_s << u"password: [REDACTED_PASSWORD]"_s;
    QTest::newRow("emoji around secrets")
        << u"🔑 PIN 9876 🔑 "_s + awsKey + u"🔑"_s << u"🔑 PIN: [REDACTED_PIN] 🔑 [REDACTED_AWS_ACCESS_KEY]🔑"_s;
    QTest::newRow("NUL characters") << u"a\0b password=xyz1\0"_s << u"a\0b password: [REDACTED_PASSWORD]"_s;

    QString longText;
    for (int i = 0; i < 20000; ++i)
        longText += u"Plain words of a long screen. "_s;
    QTest::newRow("long text with a key at the end")
        << longText + anthropicKey << longText + u"[REDACTED_ANTHROPIC_KEY]"_s;
}

void PrivacyRedactorTest::badInputIsHandled()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PrivacyRedactor::redact(input), expected);
    QCOMPARE(PrivacyRedactor::detectedSecrets(input).isEmpty(), input == expected);
}

// Inputs that make a backtracking search quadratic when written naively; they must still finish and mask
// exactly what a naive search would.
void PrivacyRedactorTest::pathologicalInputStaysCorrect_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QString blanks(200000, u' ');
    QTest::newRow("password, long blank run, short value")
        << u"password"_s + blanks + u"ab"_s << u"password"_s + blanks + u"ab"_s;
    QTest::newRow("password, long blank run, value")
        << u"password"_s + blanks + u"=abc"_s << u"password: [REDACTED_PASSWORD]"_s;
    QTest::newRow("api key, long blank run, colon, value")
        << u"api key"_s + blanks + u":"_s + blanks + u"abcdefgh"_s << u"api key: [REDACTED_SECRET]"_s;

    const QString longValue(500000, u'x');
    QTest::newRow("password with a huge value")
        << u"password="_s + longValue + u" end"_s << u"password: [REDACTED_PASSWORD] end"_s;
    QTest::newRow("key with a huge body") << u"sk-ant-"_s + longValue << u"[REDACTED_ANTHROPIC_KEY]"_s;
    QTest::newRow("digits across a long blank run") << u"1"_s + blanks + u"1"_s << u"1"_s + blanks + u"1"_s;

    const QString beginLines = u"-----BEGIN PRIVATE KEY-----\n"_s.repeated(20000);
    QTest::newRow("many unterminated key blocks") << beginLines << beginLines;
    QTest::newRow("many begin lines closed at the end")
        << beginLines + u"-----END PRIVATE KEY-----!"_s << u"[REDACTED_PRIVATE_KEY]!"_s;

    const QString hyphenRun = u"a-"_s.repeated(100000);
    QTest::newRow("long hyphenated run") << hyphenRun << hyphenRun;
    QTest::newRow("long hyphenated run ending in a URL")
        << hyphenRun + u"http://u:p@h"_s << hyphenRun + u"http://u:[REDACTED_PASSWORD]@h"_s;

    const QString spacedDigits = u"1 "_s.repeated(100000);
    // The separators are matched lazily, so a run of single digits is cut into numbers of thirteen.
    QTest::newRow("long run of spaced digits")
        << spacedDigits << u"[REDACTED_NUMBER] "_s.repeated(100000 / 13) + u"1 "_s.repeated(100000 % 13);
}

void PrivacyRedactorTest::pathologicalInputStaysCorrect()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PrivacyRedactor::redact(input), expected);
}

QTEST_GUILESS_MAIN(PrivacyRedactorTest)
#include "privacyredactortest.moc"
